// Cantica: the song library's module object (the global theBaseApp) with the services that do
// not belong to one song: the string tables every text shown to users is looked up in, note
// names, chord lines, enumeration names, small text helpers, the song file dialogs, starting
// the song editor and viewer on a song file, and the about and chord dialogs.
#ifndef CANTICA_CANTICA_H
#define CANTICA_CANTICA_H

#include <Cantica/songchord.h>

#include <vellrt/vlarray.h>
#include <vellrt/vlinifile.h>
#include <vellrt/vlstring.h>
#include <vellrt/vlstringarray.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <shared_mutex>
#include <vector>

class QWidget;

namespace cantica {

class Song;
class SongDBFileEntry;

/* Any thread may call the members down to encloseXml: the string tables are guarded by a
 * reader/writer lock, and those services keep no state. The song file and program services
 * below them belong to the window thread.
 *
 * The members that need a window (the file dialogs, editSong and viewSong with their process
 * launcher, dlgAbout and dlgEditChord) are defined by the CanticaUi library: a program that
 * calls them links CanticaUi. */
class Cantica {
public:
    // Starts program with arguments (each one argument, whatever blanks or quotes it holds).
    // With wait it returns once the program has ended; without, at once. True when the
    // program started.
    using SongProgramLauncher =
        std::function<bool(const vell::VLString& program, const vell::VLStringArray& arguments, bool wait)>;

    Cantica();
    Cantica(const Cantica&) = delete;
    Cantica& operator=(const Cantica&) = delete;
    // Deletes every string table.
    ~Cantica();

    // Adds the INI file at path to the string tables: at the end of the search order when
    // append is true, at its front when false. A path that is no existing file (the empty
    // path included) adds nothing.
    void addStringTable(const vell::VLString& path, bool append);
    // The text of key in section from the first table, front to back, that has both (an empty
    // value counts as found); defaultText when none has.
    vell::VLString loadString(const vell::VLString& section, const vell::VLString& key,
                              const vell::VLString& defaultText) const;
    int stringTableCount() const;

    // The note of the name at the start of text (C C# Db D D# Eb E F F# Gb G G# Ab A A# Bb B,
    // case counts), -1 when there is none; rest receives the text after the name, or the
    // whole text.
    int getNoteNumber(const vell::VLString& text, vell::VLString& rest) const;
    int getNoteNumber(const vell::VLString& text) const;
    // Whether the line reads as a line of chords rather than lyrics.
    bool isChords(const vell::VLString& line) const;
    // Appends the chords of a chord line at the columns where they start.
    void convertToChords(const vell::VLString& line, vell::VLArray<SongChord>& chords) const;

    // Enumeration names (see enumnames.h for the tables).
    int getSingerType(const vell::VLString& name) const;
    vell::VLString getSingerTypeAsString(int code) const;
    int getSectionTypeFromString(const vell::VLString& name) const;
    vell::VLString getSectionTypeAsString(int type) const;
    int getTargetFromString(const vell::VLString& text) const;
    vell::VLString getTargetAsString(int bits, const vell::VLString& separator) const;
    vell::VLString getTextStyleAsString(int style) const;
    int getTextStyle(const vell::VLString& name) const;

    // a, b and c joined.
    vell::VLString enclose(const vell::VLString& a, const vell::VLString& b, const vell::VLString& c) const;
    // before + "<tag attributes>" + content + "</tag>" + after; no blank after the tag when
    // attributes is empty. Nothing is encoded: callers pass encoded text.
    vell::VLString encloseXml(const vell::VLString& tag, const vell::VLString& content,
                              const vell::VLString& attributes, const vell::VLString& before,
                              const vell::VLString& after) const;

    // Song files: true when the path ends with ".song" or ".txt", in any case.
    bool isSongFile(const vell::VLString& path) const;
    // The title of the song in the file; the file's name without folder and extension when
    // the song has none or the file does not read as a song.
    vell::VLString getSongTitle(const vell::VLString& path) const;
    // The value name under "Software/Lyrana/Settings" of the machine hive; defaultValue when
    // it is missing.
    vell::VLString getSettingsString(const vell::VLString& name, const vell::VLString& defaultValue) const;
    // The module keeps no song list: nothing, 0 and null.
    void buildSongList() {}
    int getSongCount() const { return 0; }
    Song* getSong(int) const { return nullptr; }
    // Where a song is written after the save dialog: the chosen path's folder and base name
    // with the extension of the file type that the chosen filter position (1 ".song", 2 ".txt",
    // 3 ".sng") names, so a typed extension gives way to the filter's. Any other position
    // writes ".song". fileType (when not null) receives the type.
    static vell::VLString getSaveSongPath(const vell::VLString& chosenPath, int filterPosition, int* fileType);

    // Window thread (CanticaUi). The open dialog over every song file form, starting in folder
    // (the dialog's own choice when empty); the chosen path, or empty when cancelled.
    vell::VLString selectSongFile(const vell::VLString& folder, QWidget* parent = nullptr);
    // A new song read from the file chosen in selectSongFile; null when cancelled or when the
    // file does not read as a song (a notice says so). The caller owns the song.
    Song* loadSongFile(const vell::VLString& folder, QWidget* parent = nullptr);
    // The save dialog starting with the song's title in folder; writes the song in the form of
    // the chosen filter (getSaveSongPath) and returns the written path. Empty when cancelled
    // and when writing failed (a notice names the file and the reason; nothing is replaced).
    vell::VLString saveSongFile(Song* song, const vell::VLString& folder, QWidget* parent = nullptr);

    // The song programs, found beside the running program's executable.
    static vell::VLString getSongProgramPath(const vell::VLString& programName);
    // Replaces how the song programs are started (tests); an empty function restores the
    // default, which starts a process and, when waiting, runs a local event loop in which
    // windows repaint but take no user input.
    void setSongProgramLauncher(SongProgramLauncher launcher);
    // Window thread (CanticaUi). Runs the song editor on the file ("--exclusive" and the path)
    // and waits until it ends; true when the file's modification time (or existence) changed,
    // which means the song was saved. False when the editor did not start.
    bool editSong(const vell::VLString& path);
    // The same on the entry's file in the Song Files folder; when that is true the song
    // database reloads the entry. False for null.
    bool editSong(SongDBFileEntry* entry);
    // Starts the song viewer on the file without waiting; true when it started.
    bool viewSong(const vell::VLString& path);
    bool viewSong(SongDBFileEntry* entry);

    // Window thread (CanticaUi). The about box over parent, modal; the dialog's result. The
    // flag is not used.
    int64_t dlgAbout(bool* flag, QWidget* parent);
    // The chord dialog over parent, modal: 1 (OK) when confirmed, the chord then parsed again
    // from the edited text (its offset kept); 2 (Cancel) leaves the chord as it was.
    int64_t dlgEditChord(SongChord& chord, QWidget* parent);

private:
    mutable std::shared_mutex m_tablesLock;
    std::vector<std::unique_ptr<vell::VLIniFile>> m_stringTables;
    SongProgramLauncher m_songProgramLauncher; // empty: CanticaUi's process launcher
};

// The library's one module object, alive for the life of the process (defined with the
// library's other globals in globals.cpp, which fixes their order).
extern Cantica theBaseApp;

} // namespace cantica

#endif
