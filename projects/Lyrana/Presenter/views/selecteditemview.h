// SelectedItemView: the sections of the item selected in the playlist, or a preview of a
// selection view's entry. It holds an owning reference to its item, so an item the playlist
// removes or a leader change replaces stays valid here until the view lets it go. It keeps no
// sections of its own: each paint lists the item's sections as they are, and a row's double
// click and menu act on the section now in that row, so an edit that replaces the sections
// (Convert to Text) leaves no stale row behind. Widgets: the window thread.
#ifndef PRESENTER_VIEWS_SELECTEDITEMVIEW_H
#define PRESENTER_VIEWS_SELECTEDITEMVIEW_H

#include <Presenter/models/displayobject.h>
#include <Presenter/viewcontracts.h>
#include <Presenter/views/viewbase.h>

#include <vector>

namespace presenter {

class SelectedItemView : public PresenterViewWidget, public ISelectedItemView {
public:
    SelectedItemView(IPresenter& app, QWidget* parent);
    ~SelectedItemView() override;

    void setItem(PlaylistItemRef item, int source) override;
    void clear() override;
    PlaylistItemRef shownItem() const override { return m_item; }
    DisplayObject* contextObject() const override;
    void repaint() override;

    // The mouse in client coordinates: action 1 press, 2 double click.
    void leftButton(int action, const QPoint& point);
    // The menu scope a right press at point sets (38 or 39); 0 when it opens nothing.
    int rightButton(const QPoint& point);

    const PlaylistItemRef& item() const noexcept { return m_item; }
    int source() const noexcept { return m_source; }
    int highlighted() const noexcept { return m_highlighted; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    // The item's sections now; none without an item.
    const std::vector<DisplayObjectRef>& sections() const;
    int objectAt(const QPoint& point) const;

    PlaylistItemRef m_item;
    int m_source = 1;
    int m_highlighted = -1;
    int m_context = -1;
};

} // namespace presenter

#endif
