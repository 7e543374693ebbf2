/* CuetakerView: what the musicians' screen's controller asks of its windows. The main window
 * implements it; tests record it. Window thread only. */
#ifndef CUETAKER_CUETAKERVIEW_H
#define CUETAKER_CUETAKERVIEW_H

#include <Cantica/song.h>
#include <Cantica/songdisplayprofile.h>
#include <Cantica/songtextstyle.h>
#include <vellrt/vlstring.h>

namespace cuetaker {

class CuetakerView {
public:
    virtual ~CuetakerView() = default;

    // The song window: its settings (filled before a refresh), its song (whole), its profile.
    virtual cantica::SongDisplaySettings& songSettings() = 0;
    virtual void setSong(const cantica::Song* song) = 0;
    virtual void setSongProfile(cantica::SongDisplayProfile* profile) = 0;
    virtual void refreshSong() = 0;
    virtual void highlightBlock(int block) = 0;
    // The metronome: bpm 0 stops it.
    virtual void setMetronome(int bpm, int beats) = 0;
    // The song list.
    virtual void refreshSongList() = 0;
    virtual void selectSongInList(int index) = 0;
    virtual void updateSongButton(int index) = 0;
    virtual void setStatus(const vell::VLString& text, bool redraw) = 0;
    // Hides (on) or shows the panes and repaints.
    virtual void showBlackout(bool on) = 0;
    // The update-mode button's caption and fill.
    virtual void showUpdateMode(bool followLeader) = 0;
    virtual void enableSelectLeader(bool on) = 0;
    // The choosers: the chosen profile's list index (anything else for none), and the leader
    // chooser of the known-leader list.
    virtual int chooseProfile(const cantica::SongDisplayProfile* current) = 0;
    virtual void chooseLeader() = 0;
};

} // namespace cuetaker

#endif
