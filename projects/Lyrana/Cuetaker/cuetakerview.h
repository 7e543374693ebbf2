/* CuetakerView: what the musicians' screen's controller asks of its windows. The main window
 * implements it; tests record it. Window thread only. */
#ifndef CUETAKER_CUETAKERVIEW_H
#define CUETAKER_CUETAKERVIEW_H

#include <FollowerCore/followercontroller.h>

#include <Cantica/song.h>
#include <vellrt/vlstring.h>

namespace cuetaker {

class CuetakerView : public followercore::FollowerView {
public:

    // The song window's song (whole).
    virtual void setSong(const cantica::Song* song) = 0;
    virtual void highlightBlock(int block) = 0;
    // The metronome: bpm 0 stops it.
    virtual void setMetronome(int bpm, int beats) = 0;
    // The song list.
    virtual void refreshSongList() = 0;
    virtual void selectSongInList(int index) = 0;
    virtual void updateSongButton(int index) = 0;
    virtual void setStatus(const vell::VLString& text, bool redraw) = 0;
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
