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

[[noreturn]] inline void failRoundTrip(const char* what, int type, const vell::VLString& first,
                                       const vell::VLString& second)
{
    std::fprintf(stderr, "%s (form %d)\n--- first\n%s\n--- second\n%s\n", what, type, first.toUtf8().c_str(),
                 second.toUtf8().c_str());
    std::abort();
}

// Writes the song in form type, reads the text back as a received song text and compares what
// the copy writes. The first write may lose what the form cannot hold; the second must not
// lose anything more.
inline void checkTextRoundTrip(Song& song, int type)
{
    const vell::VLString first = song.saveToText(type, true);
    Song again;
    const vl_status status = again.loadFromText(first);
    if (status == VL_STATUS_TOO_LARGE)
        return; // a long song may pass the network limit once written out
    if (status != VL_STATUS_SUCCESS)
        failRoundTrip("written song does not read back", type, first, {});
    const vell::VLString second = again.saveToText(type, true);
    if (second != first)
        failRoundTrip("written song changes when read again", type, first, second);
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
        failRoundTrip("saved song file does not load", type, song.saveToText(type, true), {});
    const vell::VLString first = song.saveToText(type, true);
    const vell::VLString second = again.saveToText(type, true);
    if (second != first)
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
