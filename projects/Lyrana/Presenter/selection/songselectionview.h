// SongSelectionView: the song database's titles, first lines and index texts in one sorted list
// with a typed filter, and the database commands (create, import, edit, remove a song). The
// song editor runs as its own process without blocking the window thread; the view is disabled
// until it ends. An editor outlives the view (and the Presenter): it holds the user's song.
#ifndef PRESENTER_SELECTION_SONGSELECTIONVIEW_H
#define PRESENTER_SELECTION_SONGSELECTIONVIEW_H

#include <Presenter/selection/selectionwidget.h>
#include <Presenter/selection/songlist.h>

#include <vellrt/vlstring.h>

#include <QRect>

#include <vector>

namespace presenter {

// Window thread only.
class SongSelectionView : public SelectionWidget {
public:
    // Filled from theSongDB, which must be open.
    SongSelectionView(IPresenter& app, QWidget* parent);
    ~SongSelectionView() override;

    // SelectionView.
    void clear() override;
    void selectItem(int index, GoLive goLive, OpenNode openNode) override;
    void deselect() override;
    int selectedIndex() const override { return m_selected; }
    void addSelectedToPlaylist(AddedRow row) override;
    void goLiveSelected() override;
    // 30028 import, 30029 edit, 30030 remove, 30034 create; others are ignored.
    void onMenuCommand(int id) override;
    // The database's entries were made anew: the list is too (no filter, no selection).
    void songsReadAgain() override { refreshAfterImport(); }

    void onKey(int key) override;
    void onChar(int code) override;
    // Empties a filter that holds text; false when it was empty.
    bool onEscape() override;
    bool typesText() const override { return !m_list.filter().isEmpty(); }

    // The full list made anew from the database; the filter is emptied.
    void reload();
    const SongList& list() const noexcept { return m_list; }
    // The editor program to start instead of the one beside the running program (tests).
    void setEditorProgram(const vell::VLString& program) { m_editor = program; }
    // True while the song editor runs (the view is disabled meanwhile).
    bool editing() const noexcept { return m_editing; }
    // The new song's file of a Create in progress (in the database's New Songs folder); empty
    // otherwise.
    const vell::VLString& pendingFile() const noexcept { return m_pendingFile; }
    // Where the last paint drew a shown row; empty when it was not drawn.
    QRect rowRect(int row) const;
    QRect filterLabelRect() const noexcept { return m_filterLabel; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    void createSong();
    void importSongs();
    void editSelected();
    void removeSelected();
    // After create and import: the list from the database, no filter, no selection.
    void refreshAfterImport();
    void filterChanged();
    void ensureSelectedVisible(bool forward);
    // The visible row under point, -1 when none.
    int rowAt(QPoint point) const;
    int measureLineHeight() const;

    SongList m_list;
    int m_selected = -1;
    int m_lineHeight = 0;
    QRect m_filterLabel;
    int m_listTop = 0;
    std::vector<std::pair<int, QRect>> m_drawnRows; // (shown index, rectangle) of the last paint
    vell::VLString m_editor;
    vell::VLString m_pendingFile;
    bool m_editing = false;
};

} // namespace presenter

#endif
