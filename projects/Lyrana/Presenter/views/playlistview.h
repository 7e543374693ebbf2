// PlaylistView: the operator's playlist over the application's playlist model: one header row
// per item, the selection, the row of the song a followed leader shows, the file name and the
// file commands, the autosave file, and the changes a followed leader requests. The selected
// and leader rows follow their items through every removal, move and leader change (or become
// -1 when their item left). Widgets and model: the window thread.
#ifndef PRESENTER_VIEWS_PLAYLISTVIEW_H
#define PRESENTER_VIEWS_PLAYLISTVIEW_H

#include <Presenter/models/noticeboard.h>
#include <Presenter/viewcontracts.h>
#include <Presenter/views/viewbase.h>

#include <Cantica/songdbfileentry.h>
#include <vellrt/vlstring.h>

#include <functional>
#include <vector>

namespace presenter {

class PlaylistModel;

// One message naming every row of playlist whose song, passage, picture or file is missing, in
// the message box's HTML subset; empty when no row misses its source.
vell::VLString missingSourcesMessage(const PlaylistModel& playlist);
// The same rows for a notice, each with its source named in full and why it cannot be shown
// where the file is there ("picture /a/huge.png is too large").
std::vector<NoticeRow> missingSourceRows(const PlaylistModel& playlist);
// What a notice of those rows at start-up says of them.
inline constexpr const char* kMissingAtStart =
    "These rows of the playlist miss their song, passage, picture or file (a drive, the song database or a bible "
    "may not be there). They stay in the playlist and are saved as they are. Once its source is back, a row shows "
    "it again when it goes live or the playlist is opened again.";

// Component ids of the playlist pane's buttons and commands.
enum PlaylistCommand {
    kPlaylistNew = 1,
    kPlaylistOpen = 2,
    kPlaylistSave = 3,
    kPlaylistSaveAs = 4,
    kPlaylistRemove = 6,
    kPlaylistGoLive = 8,
    kPlaylistAddText = 11,
    kPlaylistAddUrl = 13,
    kPlaylistUp = 14,
    kPlaylistDown = 15,
    kPlaylistSelectLeader = 16,
};

class PlaylistView : public PresenterViewWidget, public IPlaylistView {
public:
    // Registers with the application; the model belongs to the application and outlives the
    // view. The autosave file is not read here (loadAutosave).
    PlaylistView(IPresenter& app, PlaylistModel& model, QWidget* parent);
    ~PlaylistView() override;

    // IPlaylistView
    void updateControls() override;
    PlaylistItemRef selectedItem() const override;
    PlaylistItemRef contextItem() const override;
    void clearSelection() override;
    void select(int index, GoLive goLive) override;
    void goLive(LeaderRow leaderRow) override;
    void markLeaderItem(const cantica::SongRef& song, LeaderRefresh refresh) override;
    void addSong(const cantica::SongRef& song, AddedRow row) override;
    void addItem(PlaylistItemRef item, AddedRow row) override;
    void addCopy(const PlaylistItem& item, AddedRow row) override;
    void autosave() override;
    void addLeaderSong(const cantica::SongRef& song, LeaderRefresh refresh) override;
    void removeLeaderSong(const cantica::SongRef& song, LeaderRefresh refresh) override;
    void replaceLeaderSong(const cantica::SongRef& song, LeaderRefresh refresh) override;
    void syncLeaderItems(LeaderRefresh refresh) override;
    void runCommand(int id) override;
    void repaint() override;

    // The file commands (playlistfiles.cpp).
    void newPlaylist();
    void open();
    // False when nothing was written (cancelled, or the write failed and the operator was told).
    // Save writes over the playlist file only while it is the one opened or last saved here, or
    // the version the operator chose to replace: one another program changed is asked about
    // (replace, save under another name, or cancel), again when it changes during the question.
    bool save();
    bool saveAs();
    // True when the list may be dropped: not modified, or Yes (saved) or No to the question.
    bool confirmDiscard(bool withCancel);
    // Reads the autosave file and marks the list modified (a restored list is unsaved).
    void loadAutosave();
    // Reads a playlist file into the model (songs and passages missing from the song database
    // and bibles read at start-up are looked for again), then autosave, not modified, row 0
    // selected, and tells the operator in one message which rows miss their source.
    bool readPlaylist(const vell::VLString& path);
    // Rows that miss their song, passage, picture or file are looked for again, the song
    // database (songs) and the bibles (passages) read again first. True when a row found its
    // source.
    bool findMissingSources(bool songs, bool passages);
    bool writePlaylist(const vell::VLString& path);

    void removeSelected();
    void moveSelected(int step);
    void addText();
    void addUrl();

    int selectedIndex() const noexcept { return m_selected; }
    int leaderIndex() const noexcept { return m_leader; }
    const vell::VLString& fileName() const noexcept { return m_fileName; }
    // "New List" or the file name without its folders, then "*" when modified, then why the last
    // auto-save failed while auto-saves fail.
    vell::VLString titleText() const;
    // Why the last auto-save failed; empty when it worked.
    const vell::VLString& autosaveFailure() const noexcept { return m_autosaveFailure; }
    bool modified() const;
    PlaylistModel& model() const noexcept { return m_model; }
    int scrollPosition() const noexcept { return m_scroll; }
    int page() const noexcept { return m_page; }

    // The folder of "Presenter/CurrentPlaylist.xml" and "playlist.txt" (the user data folder).
    void setDataFolder(const vell::VLString& folder) { m_dataFolder = folder; }
    vell::VLString dataFolder() const;
    vell::VLString autosavePath() const;
    // "Lyrana" of the user's documents folder, where the Presenter keeps its auto-saved playlist
    // unless a folder was set; and the auto-saved playlist in a data folder.
    static vell::VLString defaultDataFolder();
    static vell::VLString autosavePathIn(const vell::VLString& dataFolder);

    // The file choosers (the platform's dialogs; tests replace them): the chosen path, empty
    // on cancel.
    std::function<vell::VLString(QWidget*)> chooseOpenPath;
    std::function<vell::VLString(QWidget*)> chooseSavePath;
    // The address dialog of Add URL: true and the address on OK.
    std::function<bool(QWidget*, vell::VLString&)> enterUrl;

    // Scrolling (one row; a page; the ends; the thumb), each with a repaint.
    void scrollUp() override;
    void scrollDown() override;
    void scrollPageUp();
    void scrollPageDown();
    void scrollHome();
    void scrollEnd();
    void scrollTo(int position);

    // The mouse, in client coordinates: action 1 press, 2 double click.
    void leftButton(int action, const QPoint& point);
    // The context menu of the row under point; false when no row has one.
    bool rightButton(const QPoint& point);
    // The first visible row whose header (or, with sampleBox, its sample box too) holds point.
    int rowAt(const QPoint& point, bool sampleBox) const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    // Puts the selected and leader rows back on their items after the list changed.
    void follow(const PlaylistItemRef& selected, const cantica::SongRef& leaderSong, const PlaylistItemRef& leader);
    void changed(bool save);
    void updateButtons();
    void appendItem(PlaylistItemRef item, AddedRow row);
    bool writeOrTell(const vell::VLString& path);

    PlaylistModel& m_model;
    int m_selected = -1;
    int m_leader = -1;
    vell::VLString m_fileName;
    cantica::SongFileStamp m_fileStamp; // m_fileName as read or last written here
    vell::VLString m_dataFolder;
    vell::VLString m_autosaveFailure;
    int m_scroll = 0;
    int m_page = 0;
    PlaylistItemRef m_contextItem;
};

} // namespace presenter

#endif
