// Checks shared by the song fuzz targets: a song that was read can be written in every
// writable form, and what is written reads back into a song that writes the same text again.
#ifndef CANTICA_FUZZ_SONGROUNDTRIP_H
#define CANTICA_FUZZ_SONGROUNDTRIP_H

#include <Cantica/song.h>
#include <Cantica/songfile.h>

#include <vellrt/vlstring.h>

#include <cstdio>
#include <cstdlib>

namespace fuzzsupport {

using namespace cantica;

[[noreturn]] inline void failRoundTrip(const char* what, int type, const vell::VLString& first,
                                       const vell::VLString& second)
{
    std::fprintf(stderr, "%s (form %d)\n--- first\n%s\n--- second\n%s\n", what, type, first.toUtf8().c_str(),
                 second.toUtf8().c_str());
    std::abort();
}

// Reads a written song text back as a received song text; false when it is too long for that.
inline bool readBack(const vell::VLString& text, int type, Song& out)
{
    const vl_status status = out.loadFromText(text);
    if (status == VL_STATUS_TOO_LARGE)
        return false; // a long song may pass the network limit once written out
    if (status != VL_STATUS_SUCCESS)
        failRoundTrip("written song does not read back", type, text, {});
    return true;
}

// Writes the song in form type, reads the text back and compares what the copy writes. The
// suite's own form keeps everything, so its first copy already writes the same text. The
// other forms may drop what they cannot hold on the way (blank padding that only placed
// chords, empty lines); after that one loss the text must stay as it is.
inline void checkTextRoundTrip(Song& song, int type)
{
    const vell::VLString first = song.saveToText(type, XmlProlog::write);
    Song again;
    if (!readBack(first, type, again))
        return;
    const vell::VLString second = again.saveToText(type, XmlProlog::write);
    if (type == cantica::kSongFileSong) {
        if (second != first && cantica::describeSaveLosses(song, type).size() == 0)
            failRoundTrip("written song changes when read again", type, first, second);
        return;
    }
    Song third;
    if (!readBack(second, type, third))
        return;
    const vell::VLString thirdText = third.saveToText(type, XmlProlog::write);
    if (thirdText != second)
        failRoundTrip("written song keeps changing when read again", type, second, thirdText);
}

// The same through a file, in the form the song was read from when it can be written.
inline void checkFileRoundTrip(Song& song, const vell::VLString& path)
{
    int type = song.loadedFileType();
    if (type != cantica::kSongFileText && type != cantica::kSongFileSng)
        type = cantica::kSongFileSong;
    if (song.saveToFile(path, type) != VL_STATUS_SUCCESS)
        std::abort();
    Song again;
    if (again.loadFromFile(path) != VL_STATUS_SUCCESS)
        failRoundTrip("saved song file does not load", type, song.saveToText(type, XmlProlog::write), {});
    const vell::VLString first = song.saveToText(type, XmlProlog::write);
    const vell::VLString second = again.saveToText(type, XmlProlog::write);
    if (type == cantica::kSongFileSong && second != first && cantica::describeSaveLosses(song, type).size() == 0)
        failRoundTrip("saved song file changes when loaded", type, first, second);
}

inline void checkRoundTrips(Song& song, const vell::VLString& scratchPath)
{
    for (int type : {cantica::kSongFileSong, cantica::kSongFileText, cantica::kSongFileSng})
        checkTextRoundTrip(song, type);
    checkFileRoundTrip(song, scratchPath);
}

} // namespace fuzzsupport

#endif
