// The monitor's trace texts, one table for the leader messages.
#include <Cuewatch/tracetext.h>

#include <Hearth/advert.h>
#include <LeaderSync/leaderprotocol.h>

namespace cuewatch {

using leadersync::LeaderMessageReader;
using vell::VLString;

// Reads the action first, then index and value once for all cases, and lets each case decide which
// of them it needs. A case that would be meaningless without its number adds no line, so callers
// must accept an empty result.
std::vector<VLString> leaderMessageLines(const vell::VLMsg& message)
{
    const LeaderMessageReader reader(message);
    // Read on its own before the rest, because a message lacking the action still deserves a line,
    // whatever other fields it carries.
    int32_t action = 0;
    if (!LeaderMessageReader::readInt(message, leadersync::kFieldAction, action))
        return {VLString("Got message without action code")};
    // Index and value start at -1 so that the cases which print without checking show -1 for a
    // missing field. The has flags are still needed, since a sent value can itself be negative, as
    // in a transposition by -3.
    int32_t index = -1;
    const bool hasIndex = reader.songIndex(index);
    int32_t value = -1;
    const bool hasValue = reader.value(value);
    const bool hasBoth = hasIndex && hasValue;

    std::vector<VLString> lines;
    switch (action) {
    case leadersync::ACTION_ADD_SONG:
        // Text wins if a message carries both text and file data.
        if (message.hasField(leadersync::kFieldSongText))
            lines.emplace_back("Adding song from text");
        else if (message.hasField(leadersync::kFieldSongFileData))
            lines.emplace_back("Adding song from file");
        else
            lines.emplace_back("Adding song (other)");
        // Independent of where the song came from, so an added song can give two lines: text with
        // value 2 gives "Adding song from text" and "Transposing added song by 2".
        if (hasValue)
            lines.push_back(VLString::format("Transposing added song by %d", value));
        break;
    case leadersync::ACTION_REMOVE_SONG:
        lines.push_back(VLString::format("Removing song at index %d", index));
        break;
    // The selected song's index travels in the value field; the index field is ignored here.
    case leadersync::ACTION_SELECT_SONG:
        if (hasValue)
            lines.push_back(VLString::format("Selecting song at index %d", value));
        break;
    case leadersync::ACTION_TRANSPOSE_SONG:
        if (hasBoth)
            lines.push_back(VLString::format("Transposing song at index %d by %d", index, value));
        break;
    case leadersync::ACTION_CLEAR_SONGS:
        lines.emplace_back("Clear song set");
        break;
    case leadersync::ACTION_SELECT_BLOCK:
        if (hasValue)
            lines.push_back(VLString::format("Selecting song block %d", value));
        break;
    case leadersync::ACTION_LOADING_BEGINS:
        lines.emplace_back("Loading song set...");
        break;
    case leadersync::ACTION_LOADING_FINISHED:
        lines.emplace_back("Finished loading song set...");
        break;
    case leadersync::ACTION_HEARTBEAT:
        lines.emplace_back("Got heartbeat");
        break;
    // Printed even when incomplete: index 3 without a value reads "Moving song from 3 to -1".
    case leadersync::ACTION_MOVE_SONG:
        lines.push_back(VLString::format("Moving song from %d to %d", index, value));
        break;
    case leadersync::ACTION_BLACKOUT:
        // Any nonzero value counts as set.
        if (hasValue)
            lines.push_back(VLString::format("Blackout: %s", value != 0 ? "SET" : "CLEAR"));
        break;
    case leadersync::ACTION_BLOCK_MODE:
        if (hasValue)
            lines.push_back(VLString::format("Leader mode: %d", value));
        break;
    case leadersync::ACTION_UPDATE_SONG:
        lines.push_back(VLString::format("Updating song at index %d", index));
        break;
    case leadersync::ACTION_SONG_TEMPO:
        if (hasBoth)
            lines.push_back(VLString::format("Setting song tempo at index %d to %d", index, value));
        break;
    // Codes without a case of their own still leave a trace, with their number.
    default:
        lines.push_back(VLString::format("Got other message with ID %d", action));
        break;
    }
    return lines;
}

namespace {

// The toUtf8 results are temporaries that live until the end of the full expression, so their
// c_str pointers hold only within this one format call. Don't move them into pointer variables
// first.
VLString serviceLine(const char* kind, const util::VLAdvert& advert)
{
    return VLString::format("%s: %s on %s port %d", kind, advert.title().toUtf8().c_str(),
                            advert.hostname().toUtf8().c_str(), advert.port());
}

} // namespace

VLString serviceAddedLine(const util::VLAdvert& advert)
{
    return serviceLine("MSG_SERVICE_ADDED", advert);
}

VLString serviceRemovedLine(const util::VLAdvert& advert)
{
    return serviceLine("MSG_SERVICE_REMOVED", advert);
}

VLString listenerLine(const VLString& step)
{
    return VLString("CuecallerListener - ") + step;
}

// The cast makes the argument match %llu on platforms where uint64_t is a different integer type.
VLString leaderDroppedLine(uint64_t count)
{
    return VLString::format("(%llu leader messages and listener steps dropped: the monitor fell behind)",
                            static_cast<unsigned long long>(count));
}

} // namespace cuewatch
