/* SongListView: the song database's list window: one row per searchable text of the song
 * database, the typed filter, and the commands Edit, View, Create, Remove, Import Song Files
 * and Import Folder. The song editor and viewer are started through the song library's
 * launcher, which this view wraps so that it knows whether a program started; the launcher
 * and the message box can be replaced (tests). Window thread. */
#ifndef HYMNARIUM_SONGLISTVIEW_H
#define HYMNARIUM_SONGLISTVIEW_H

#include <functional>
#include <memory>

#include <Cantica/cantica.h>
#include <ListWindow/childview.h>

#include "songentry.h"

namespace cantica {
class SongDBFileEntry;
}

inline constexpr int ID_SONG_EDIT = 40001;
inline constexpr int ID_SONG_REMOVE = 40002;
inline constexpr int ID_SONG_PROPERTIES = 40004;
inline constexpr int ID_IMPORT_FILES = 40005;
inline constexpr int ID_IMPORT_FOLDER = 40006;
inline constexpr int ID_SONG_VIEW = 40007;
inline constexpr int ID_SONG_CREATE = 40008;

class SongListView : public ChildView {
public:
    /* Shows a message box (HTML subset, MB_ style): the button pressed. */
    using MessageBox = std::function<int(const vell::VLString& text, UINT style)>;

    /* Installs its launcher in the song library for as long as it lives. */
    SongListView(ListDisplayConfig& config, const util::VLAppConfig* appConfig);
    ~SongListView() override;

    bool handleCommand(int id) override;
    void onSongEdit();
    void onSongRemove();
    void onSongView();
    void onSongCreate();
    void onImportFiles();
    void onImportFolder();
    /* After an import or Create: the rows afresh, the filter emptied, nothing selected, the
     * top row 0, measured and repainted. */
    void reloadList();

    /* How the song programs start (empty: the song library's process launcher). */
    void setLauncher(cantica::Cantica::SongProgramLauncher launcher) { m_launcher = std::move(launcher); }
    void setMessageBox(MessageBox box) { m_messageBox = std::move(box); }
    /* The pattern the last-change column is formatted with (strftime conversions). */
    void setTimePattern(const vell::VLString& pattern);

protected:
    std::vector<std::unique_ptr<ListRow>> makeRows() override;
    int columnCount() const override { return SongEntry::kColumnCount; }
    vell::VLString columnTitle(int column) const override { return SongEntry::getColumnTitle(column); }
    int openCommandId() const override { return ID_SONG_VIEW; }

private:
    /* The rows of the texts in order; a text equal (case included) to the one before it of
     * the same song makes no row. */
    template <class Texts>
    std::vector<std::unique_ptr<ListRow>> rowsOf(Texts texts) const;
    cantica::SongDBFileEntry* selectedSong() const;
    /* The list after the rows changed: filtered and sorted, nothing selected, repainted. */
    void showChangedRows();
    bool launch(const vell::VLString& program, const vell::VLStringArray& arguments, bool wait);
    void reportNotStarted(const char* what);
    /* Create's end: import the new song, or say where it stays. */
    void importCreatedSong(const vell::VLString& path);

    cantica::Cantica::SongProgramLauncher m_launcher;
    MessageBox m_messageBox;
    std::shared_ptr<SongEntryFormat> m_format;
    bool m_lastStarted = false;
    vell::VLString m_lastProgram;
};

#endif
