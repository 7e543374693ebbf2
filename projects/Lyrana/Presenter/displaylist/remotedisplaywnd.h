// RemoteDisplayWnd, the display list: one row per active projector display with its name, a
// preview of what it shows (with a notice over its foot when the display refused the last item)
// and the buttons that act on it alone. A row's place never depends on its notice or on whether
// its display is connected. It paints from each display's published row snapshot and never
// waits for a display thread; the display threads ask it to repaint with the application message
// 0x8000. Rows that do not fit are scrolled to (a scroll bar at the right edge and the mouse
// wheel), so every display's row can be reached. Widgets: the window thread.
#ifndef PRESENTER_DISPLAYLIST_REMOTEDISPLAYWND_H
#define PRESENTER_DISPLAYLIST_REMOTEDISPLAYWND_H

#include <Presenter/displaylist/displayrowactions.h>

#include <desktop/appmessage.h>
#include <desktop/windowregistry.h>

#include <QWidget>

class QScrollBar;

namespace presenter {

class IPresenter;
class LocalProjectors;
class RemoteDisplayManager;

inline constexpr UINT kDisplayListMessage = 0x8000;

class RemoteDisplayWnd : public QWidget, public desktop::AppMessageReceiver {
public:
    // localProjectors remove the rows of local projectors (they hold the same displays).
    RemoteDisplayWnd(IPresenter& app, RemoteDisplayManager& displays, LocalProjectors& localProjectors,
                     QWidget* parent);

    // Where the display threads' notifications are posted (kDisplayListMessage).
    desktop::WindowId windowId() const noexcept { return m_registration.id(); }
    // 0x8000 repaints the whole window; other messages are ignored.
    void onAppMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

    // Lays the rows out and stores each display's row and button rectangles (paint does the
    // same and draws).
    void layoutRows();
    // A left-button release at point: offered to each display's row in list order until one
    // handles it.
    RowClickResult click(const QPoint& point);
    int displaysAtLastPaint() const noexcept { return m_displayCount; }
    // The rows' scrolling: how far down they are scrolled and the furthest it can go.
    int scrollPosition() const;
    int maxScrollPosition() const;
    void scrollTo(int position);

    // The dialogs of the row buttons (tests replace them).
    DisplayRowDialogs dialogs;

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // Lays out (and with dc, draws) every row in a column width wide, moved up by offset;
    // with place, stores each display's row and button rectangles and its preview size.
    // Returns the height the rows take.
    int rows(XDC* dc, int width, int offset, bool place);
    // Lays the rows out, shows the scroll bar when they do not fit, and draws them with dc.
    void layoutAndDraw(XDC* dc);

    IPresenter& m_app;
    RemoteDisplayManager& m_displays;
    LocalProjectors& m_localProjectors;
    desktop::WindowRegistration m_registration;
    QScrollBar* m_scrollBar;
    int m_displayCount = 0;
};

// The id of a display list window made by createDisplayListWindow (none for other widgets).
desktop::WindowId displayListWindowId(QWidget* window);

} // namespace presenter

#endif
