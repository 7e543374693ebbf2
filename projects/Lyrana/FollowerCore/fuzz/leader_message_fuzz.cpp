// libFuzzer target for what a follower reads from its leader: any bytes decode as a frame or
// give a status; a decoded message is read through the checked reader, and the song it carries
// (field 20 or 42) is read in memory within the protocol's caps.
#include <FollowerCore/receivedsong.h>
#include <LeaderSync/leaderprotocol.h>

#include <Cantica/song.h>

#include <vellrt/vlmsgcodec.h>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    vell::VLMsg message;
    if (vell::VLMsgCodec::decode(data, size, message, leadersync::kMaxFrameBytes) != VL_STATUS_SUCCESS)
        return 0;
    const leadersync::LeaderMessageReader reader(message);
    reader.isLeaderMessage();
    reader.action();
    int32_t value = 0;
    reader.songIndex(value);
    reader.value(value);
    if (const vell::VLString* text = reader.songText(); text && leadersync::utf8ByteCount(*text) >
                                                                  leadersync::kMaxSongTextBytes)
        std::abort();
    if (const vell::VLBytes* bytes = reader.songFileData(); bytes && bytes->size() > leadersync::kMaxSongFileBytes)
        std::abort();
    const followercore::ReceivedSong received = followercore::loadReceivedSong(message);
    if (received.song && received.status != VL_STATUS_SUCCESS)
        std::abort(); // a song is handed on only when it loaded
    if (received.song)
        received.song->getSectionCount();
    return 0;
}
