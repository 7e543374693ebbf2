// The save-loss list of the editor's song.
#include "savelosses.h"

#include "editorsong.h"

#include <Cantica/song.h>
#include <Cantica/songfile.h>

#include <vellrt/vluuid.h>

namespace versewright {

vell::VLStringArray describeSaveLosses(const EditorSong& song, int fileType)
{
    // The complete form carries everything the editor keeps; read back, it is the song the
    // model's loss list knows how to judge.
    cantica::SongInfo info = song.info;
    info.sequence(song.autoSequence ? vell::VLString(u"auto") : song.sequence);
    const vell::VLString uuid = song.uuid.isEmpty() ? vell::VLUUID::generate().toString() : song.uuid;
    cantica::Song model;
    model.loadFromText(song.composeText(1, info, uuid, vell::VLLocalTime::now()));
    return cantica::describeSaveLosses(model, fileType == 0 ? 1 : fileType);
}

} // namespace versewright
