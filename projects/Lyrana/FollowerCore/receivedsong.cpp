// Received song text and song file bytes, read in memory.
#include "receivedsong.h"

#include <LeaderSync/leaderprotocol.h>

#include <Cantica/songfile.h>
#include <Markloom/xmlencoding.h>

#include <string_view>

namespace followercore {

// Turns the song in a leader message into a parsed song and a status. Song text goes straight to
// the parser; only without it are the file bytes taken, which pass a size check, decoding and
// trimming before the same parser sees them. The caller gets a song reference on success alone,
// while presence and byte count stay filled in when loading fails.
vl_status loadSongFromBytes(cantica::Song& song, const vell::VLBytes& bytes)
{
    song.clear();
    if (bytes.size() > cantica::kMaxSongBytes)
        return VL_STATUS_TOO_LARGE;
    std::u16string text;
    const std::string_view view(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    const vl_status status = xml::decodeXmlBytes(view, text);
    if (status != VL_STATUS_SUCCESS)
        return status;
    // A file may have blank lines before its XML declaration; the text reader would take it
    // for lyrics.
    const size_t start = text.find_first_not_of(u" \t\r\n");
    // "\n\n<?xml" gives start 2 and loses two characters; lyrics that begin with blank lines keep
    // them.
    if (start != std::u16string::npos && start > 0 && std::u16string_view(text).substr(start).starts_with(u"<?xml"))
        text.erase(0, start);
    return song.loadFromText(vell::VLString(std::move(text)));
}

ReceivedSong loadReceivedSong(const vell::VLMsg& message)
{
    ReceivedSong received;
    const leadersync::LeaderMessageReader reader(message);
    cantica::Song song;
    if (const vell::VLString* text = reader.songText()) {
        received.present = true;
        received.bytes = leadersync::utf8ByteCount(*text);
        received.status = song.loadFromText(*text);
    } else if (const vell::VLBytes* data = reader.songFileData()) {
        received.present = true;
        received.bytes = data->size();
        received.status = loadSongFromBytes(song, *data);
    } else {
        // With present still false, a caller can tell this from a song that came but failed to
        // load.
        received.status = VL_STATUS_NOT_FOUND;
        return received;
    }
    if (received.status == VL_STATUS_SUCCESS)
        received.song = cantica::SongRef(std::move(song));
    return received;
}

} // namespace followercore
