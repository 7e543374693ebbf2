/* What the leader's controller asks of the windows and of the dialogs. The windows (song list,
 * song window, beat window, control bar, title, panes) and the dialogs (save question, song
 * set and song file dialogs, database picker, profile chooser, song editor, error messages)
 * implement these; the tests record the calls.
 *
 * Threads: the window thread only, like the controller. */
#ifndef CUECALLER_LEADERPORTS_H
#define CUECALLER_LEADERPORTS_H

#include <Cantica/songref.h>
#include <Cantica/songtextstyle.h>

#include <vellrt/vlstring.h>

#include <cstdint>
#include <vector>

namespace cuecaller {

// The control bar's buttons whose captions and colours follow a switch.
enum class SwitchButton { Updates, Mode, Sequence };

// How a switch button looks with its switch on (live updates, block mode, editing the
// sequence) or off: its caption key in the string-table section "buttons" and its fill
// (0x00BBGGRR).
struct SwitchLook {
    const char* captionKey;
    uint32_t fill;
};
SwitchLook switchLook(SwitchButton button, bool on);

class LeaderWindows {
public:
    virtual ~LeaderWindows() = default;

    // Song list: rebuild every button; select one (-1 none); renew one caption; enable all.
    virtual void refreshSongList() = 0;
    virtual void selectSongButton(int index) = 0;
    virtual void updateSongButton(int index) = 0;
    virtual void enableSongList(bool enabled) = 0;

    // Song window: the song shown (null for none) with its settings, laid out again.
    virtual void showSong(const cantica::SongRef& song, const cantica::SongDisplaySettings& settings) = 0;
    virtual void highlightBlock(int block, int sequencePosition) = 0;
    virtual void enableHighlightFade(bool enabled) = 0;
    // Index of the laid-out block holding the section with that id, -1 when none.
    virtual int findBlockIndexById(const vell::VLString& sectionId) const = 0;
    virtual void setProfileName(const vell::VLString& name) = 0;

    // Beat window.
    virtual void setTimeSignature(int bpm, int beatsPerBar) = 0;
    virtual int beatTempo() const = 0;

    // Control bar: its components' ids in order, their enabled states, switch buttons.
    virtual std::vector<int> controlIds() const = 0;
    virtual bool isControlEnabled(int id) const = 0;
    virtual void enableControl(int id, bool enabled) = 0;
    virtual void setSwitchButton(SwitchButton button, const vell::VLString& caption, uint32_t fill) = 0;

    // Main window.
    virtual void setTitle(const vell::VLString& title) = 0;
    virtual void hidePanes() = 0;
    virtual void showPanes() = 0;
    virtual void toggleFullScreen() = 0;
};

enum class SaveAnswer { Yes, No, Cancel };

// The save question's entry in the string-table section "prompts": text in the HTML subset of
// the message box, like the song library's own messages.
inline constexpr const char* kSongSetNotSavedKey = "SongSetNotSaved";

// The modal dialogs and the services of the song windows library (file dialogs, editor).
class LeaderDialogs {
public:
    virtual ~LeaderDialogs() = default;

    virtual SaveAnswer askSave(const vell::VLString& question) = 0;
    // The set's file was changed or removed by another program since it was read or saved
    // here: Yes, the set replaces it; No, the set is saved under another name and the other
    // version stays; Cancel, nothing is saved.
    virtual SaveAnswer askReplaceChangedFile(const vell::VLString& path) = 0;
    // Empty when cancelled.
    virtual vell::VLString chooseSongSetToOpen(const vell::VLString& folder) = 0;
    virtual vell::VLString chooseSongSetToSave(const vell::VLString& folder) = 0;
    // Lets the user pick a song file in folder and loads it; no song when cancelled.
    virtual cantica::SongRef loadSongFile(const vell::VLString& folder) = 0;
    // The song database picker: the chosen song (database owned), none when cancelled.
    virtual cantica::SongRef pickDatabaseSong() = 0;
    // Profile index chosen, -1 when cancelled.
    virtual int chooseProfile(int current) = 0;
    // Runs the song editor on the file and waits; true when it changed the file.
    virtual bool editSongFile(const vell::VLString& path) = 0;
    virtual void showError(const vell::VLString& message) = 0;
};

} // namespace cuecaller

#endif
