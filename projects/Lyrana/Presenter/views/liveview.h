// CurrentItemView, the "Live Item" pane: its own copy of the item that went live, the section
// on the displays and the section a followed leader shows; choosing a section sends it to the
// displays. A note under the header tells what the displays said of the live item: why none
// shows the section sent (the pane then shows again what the screens kept, and names the row
// that was not shown), or what its content told, wrapped at the pane's width. Above it, the row taken live that waits for its picture is named until it
// goes live or is forgotten. Widgets: the window thread.
#ifndef PRESENTER_VIEWS_LIVEVIEW_H
#define PRESENTER_VIEWS_LIVEVIEW_H

#include <Presenter/viewcontracts.h>
#include <Presenter/views/viewbase.h>

#include <desktop/wintypes.h>

namespace presenter {

// The list states of the live view's rows: 0 plain, 1 live, 3 the leader's, 4 live and the
// leader's (2, a leader's item, is the playlist's).
int liveRowState(int index, int liveSection, int leaderSection) noexcept;
// The font style of a state: bold for the live and the leader's rows, state 4 included.
int liveRowStyle(int state) noexcept;

class CurrentItemView : public PresenterViewWidget, public ICurrentItemView {
public:
    CurrentItemView(IPresenter& app, QWidget* parent);
    ~CurrentItemView() override;

    void setItem(const PlaylistItem& item) override;
    void selectSection(int index, RemoteDisplay* display) override;
    void nextSection(RemoteDisplay* display) override;
    void previousSection(RemoteDisplay* display) override;
    cantica::SongRef liveSong() const override;
    void markLeaderSection(int songSection) override;
    void repaint() override;
    void notShown(const PlaylistItem& owner, const DisplayObject* source, const vell::VLString& why) override;
    bool showNote(const vell::VLString& note) override;
    void preparing(const PlaylistItem* item) override;

    // A press at point (client coordinates): the object drawn there is offered the click.
    void leftButton(const QPoint& point);

    const PlaylistItemRef& item() const noexcept { return m_item; }
    int liveSection() const noexcept { return m_live; }
    int leaderSection() const noexcept { return m_leaderSection; }
    // What the pane tells under the item's header (empty: nothing), and where it was drawn last
    // (as wide as the pane, empty without a note).
    const vell::VLString& note() const noexcept { return m_note; }
    // What the pane tells above the live item of a row that waits for its picture to go live
    // (empty: none waits).
    const vell::VLString& preparingNote() const noexcept { return m_preparing; }
    const CRect& noteRect() const noexcept { return m_noteRect; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    PlaylistItemRef m_item;
    int m_live = -1;
    int m_leaderSection = -1;
    vell::VLString m_note;
    CRect m_noteRect;
    vell::VLString m_preparing;
    // The item and section the screens showed before the last section sent from the pane, which
    // they keep when every display refuses it.
    PlaylistItemRef m_shownBefore;
    int m_shownBeforeSection = -1;
};

} // namespace presenter

#endif
