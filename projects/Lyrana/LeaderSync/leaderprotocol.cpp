// Builders and the checked reader of leader messages.
#include "leaderprotocol.h"

#include <limits>

namespace leadersync {

using vell::VLMsg;
using vell::VLString;
using vell::VLValue;

// Turns the leader's actions into messages and reads received ones back under checks. The builders
// append the action first, then whichever of song index, value and song text the shape carries. On
// the way in, every integer goes through readInt, so action() and isLeaderMessage() agree on what
// a usable action is, and isSelection() and supersedes() build on those two. Song texts are
// measured in UTF-8 bytes although they are held as UTF-16, because the cap applies to the encoded
// form. Nothing here keeps state.
VLMsg buildLeaderMessage(int32_t action, int32_t songIndex, int32_t value)
{
    VLMsg message(kLeaderMessageId);
    message.reserve(3);
    message.add(kFieldAction, action).add(kFieldSongIndex, songIndex).add(kFieldValue, value);
    return message;
}

VLMsg buildAddSong(const VLString& songText)
{
    VLMsg message(kLeaderMessageId);
    message.add(kFieldAction, int32_t(ACTION_ADD_SONG)).add(kFieldSongText, songText);
    return message;
}

VLMsg buildUpdateSong(int32_t songIndex, const VLString& songText)
{
    VLMsg message(kLeaderMessageId);
    message.add(kFieldAction, int32_t(ACTION_UPDATE_SONG))
        .add(kFieldSongIndex, songIndex)
        .add(kFieldSongText, songText);
    return message;
}

VLMsg buildActionOnly(int32_t action)
{
    VLMsg message(kLeaderMessageId);
    message.add(kFieldAction, action);
    return message;
}

VLMsg buildActionValue(int32_t action, int32_t value)
{
    VLMsg message(kLeaderMessageId);
    message.add(kFieldAction, action).add(kFieldValue, value);
    return message;
}

VLString noPlaceText(int32_t reason)
{
    // A reason other than NO_PLACE_HOST_SHARE, even a code this program does not know, gets the
    // general wording, so there is text for every value.
    const char* why = reason == NO_PLACE_HOST_SHARE ? "this computer holds its whole share of the places"
                                                    : "every place is taken";
    return VLString("The leader has no place for this follower: ") + VLString(why);
}

VLString leaderConnectionString(const VLString& hostName, int32_t port)
{
    return VLString("tcp:") + hostName + VLString(":") + VLString::number(port);
}

size_t utf8ByteCount(const VLString& text) noexcept
{
    size_t bytes = 0;
    const int length = text.length();
    for (int i = 0; i < length; ++i) {
        const char16_t c = text[i];
        // U+00E9 counts 2 and U+20AC counts 3. U+1F600 is held as two surrogates, which count 2 +
        // 2 = 4.
        if (c < 0x80)
            bytes += 1;
        else if (c < 0x800)
            bytes += 2;
        else
            bytes += c >= 0xD800 && c <= 0xDFFF ? 2 : 3; // a surrogate pair is 4 bytes together
    }
    return bytes;
}

bool LeaderMessageReader::readInt(const VLMsg& message, uint32_t field, int32_t& out) noexcept
{
    const VLValue* value = message.findValue(field);
    if (!value)
        return false;
    if (value->type() == VLValue::Type::Int) {
        const int64_t v = value->toInt64();
        // The range is checked at 64 bits before narrowing: 3000000000 is refused here, where the
        // cast alone would give a negative number.
        if (v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max())
            return false;
        out = static_cast<int32_t>(v);
        return true;
    }
    if (value->type() == VLValue::Type::UInt) {
        const uint64_t v = value->toUInt64();
        // Compared as unsigned, so that values above the signed 64-bit range are refused too.
        if (v > uint64_t(std::numeric_limits<int32_t>::max()))
            return false;
        out = static_cast<int32_t>(v);
        return true;
    }
    return false;
}

bool isSelection(const VLMsg& message) noexcept
{
    const LeaderMessageReader reader(message);
    if (!reader.isLeaderMessage())
        return false;
    const int32_t action = reader.action();
    return action == ACTION_SELECT_SONG || action == ACTION_SELECT_BLOCK;
}

bool supersedes(const VLMsg& later, const VLMsg& earlier) noexcept
{
    // Equal actions alone are not enough: two tempo changes may concern different songs, so both
    // must be delivered. A song selection followed by a block selection also fails, as the actions
    // differ.
    return isSelection(earlier) && isSelection(later) &&
           LeaderMessageReader(later).action() == LeaderMessageReader(earlier).action();
}

bool LeaderMessageReader::isLeaderMessage() const noexcept
{
    int32_t action = 0;
    return m_message.id() == kLeaderMessageId && readInt(m_message, kFieldAction, action);
}

int32_t LeaderMessageReader::action() const noexcept
{
    int32_t action = 0;
    // Callers that must tell a missing action from a real one can test for 0, which LeaderAction
    // does not use.
    return readInt(m_message, kFieldAction, action) ? action : 0;
}

const VLString* LeaderMessageReader::songText() const noexcept
{
    const VLValue* value = m_message.findValue(kFieldSongText);
    const VLString* text = value ? value->string() : nullptr;
    if (!text)
        return nullptr;
    // A text of more UTF-16 units than the cap has bytes is over it without counting.
    if (size_t(text->length()) > kMaxSongTextBytes || utf8ByteCount(*text) > kMaxSongTextBytes)
        return nullptr;
    return text;
}

const vell::VLBytes* LeaderMessageReader::songFileData() const noexcept
{
    const VLValue* value = m_message.findValue(kFieldSongFileData);
    const vell::VLBytes* bytes = value ? value->bytes() : nullptr;
    // A size of exactly kMaxSongFileBytes still passes.
    return bytes && bytes->size() <= kMaxSongFileBytes ? bytes : nullptr;
}

} // namespace leadersync
