// NoticeArea: the notices of a NoticeBoard over the Live Item pane, and a Recent button whose
// menu lists the notices kept, closed ones included.
//
// It never crowds out the Live Item pane: it takes what its notices need, at most a share of
// its column's height (kShareOfColumn), and scrolls beyond that; a notice is never squeezed,
// each shows its whole text wrapped at the area's width, a file's name in full. The newest
// kNoticesShown open notices are shown, newest first, with "and N more" for the others (the
// Recent menu lists them); a notice about many rows names the last kRowsNamed told (the
// Recent menu names them all).
//
// The keyboard reaches it only when the operator moves there: the close buttons (and the
// Recent button) take the focus from Tab, never from a click, so that the live keys (F9, Space,
// Black) act on the live item whatever the area shows. A close button closes its notice with
// Space or Enter; the focus then goes to the next notice's close button, or, with none left,
// back where it was before it came into the area. closeKeys() close the newest notice from
// anywhere in the window without moving the focus. It is hidden while the board holds nothing.
// Widgets: the window thread.
#ifndef PRESENTER_VIEWS_NOTICEAREA_H
#define PRESENTER_VIEWS_NOTICEAREA_H

#include <Presenter/models/noticeboard.h>

#include <QKeySequence>
#include <QPointer>
#include <QWidget>

class QLabel;
class QScrollArea;
class QToolButton;
class QVBoxLayout;

namespace presenter {

class NoticeArea : public QWidget {
public:
    // Its object name, by which the main window's area is found.
    static constexpr const char* kObjectName = "noticeArea";
    // Open notices shown at once; the rest are counted and listed by the Recent menu.
    static constexpr int kNoticesShown = 3;
    // Rows a notice about rows names in the area.
    static constexpr size_t kRowsNamed = 4;
    // The most of its column's height the area takes, in percent: the Live Item pane below it
    // keeps the rest.
    static constexpr int kShareOfColumn = 30;
    // The keys that close the newest open notice.
    static QKeySequence closeKeys();

    // board outlives the area; the area takes the board's changed hook. Its height is bounded
    // by parent's (its column's).
    NoticeArea(NoticeBoard& board, QWidget* parent);
    ~NoticeArea() override;

    // Shows the board as it is now (the board's changed hook calls it).
    void refresh();

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    // Tests: the shown notices' texts and their close buttons, newest first; the count of the
    // others; the Recent button.
    std::vector<QLabel*> noticeLabels() const;
    std::vector<QToolButton*> closeButtons() const;
    QLabel* moreLabel() const noexcept { return m_more; }
    QToolButton* recentButton() const noexcept { return m_recent; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void boundHeight();
    void closeNotice(uint64_t id, bool fromKeyboard, int index);
    void fillRecentMenu();

    NoticeBoard& m_board;
    QScrollArea* m_scroll = nullptr;
    QWidget* m_list = nullptr;
    QVBoxLayout* m_rows = nullptr;
    QLabel* m_more = nullptr;
    QToolButton* m_recent = nullptr;
    // Where the keyboard was before it came into the area: it goes back there.
    QPointer<QWidget> m_focusBefore;
};

} // namespace presenter

#endif
