// The shared request builders and parsers, and the reply form.
#include "projectorrequests.h"

#include "displayregion.h"
#include "displaystatus.h"

#include <vellrt/vlmsgcodec.h>

#include <algorithm>
#include <string>

namespace beamcore {

using vell::VLMsg;
using vell::VLString;
using vell::VLValue;

void appendTransition(VLMsg& request, const DisplayTransition& transition)
{
    request.add(FLD_TRANSITION_TYPE, transition.type());
    request.add(FLD_TRANSITION_DURATION, transition.duration());
}

// Each text gets its own region field, even when several in a row share a region, so parseSetText
// finds the right region for each. An empty list adds no fields, and parseSetText answers false to
// a request without any.
void buildSetText(VLMsg& request, const std::vector<RegionText>& texts)
{
    for (const RegionText& t : texts) {
        request.add(FLD_REGION, t.region);
        request.add(FLD_TEXT, t.text);
    }
}

void buildRegionValue(VLMsg& request, int32_t region, int32_t value)
{
    request.add(FLD_REGION, region);
    request.add(FLD_VALUE, value);
}

void buildValue(VLMsg& request, const VLValue& value) { request.add(FLD_VALUE, value); }

void buildImage(VLMsg& request, const VLString& path, vell::VLBytes bytes, int32_t mode)
{
    request.add(FLD_IMAGE_PATH, path);
    // The size must be read before the next step moves the bytes away. parseImage later uses this
    // count as an upper bound on the data it keeps.
    request.add(FLD_IMAGE_SIZE, uint64_t(bytes.size()));
    request.add(FLD_IMAGE_DATA, VLValue(std::move(bytes)));
    request.add(FLD_IMAGE_MODE, mode);
}

void buildLocalImage(VLMsg& request, const VLString& path) { request.add(FLD_IMAGE_PATH, path); }

void buildSetTransition(VLMsg& request, const DisplayTransition& transition, int32_t kind)
{
    appendTransition(request, transition);
    request.add(FLD_TYPE, kind);
}

void buildTextStyle(VLMsg& request, int32_t region, const VLString& face, uint32_t style, double firstSize,
                    double size)
{
    request.add(FLD_REGION, region);
    request.add(FLD_FONT_NAME, face);
    // The style bits travel in a signed integer, so a set top bit goes out as a negative number.
    // parseTextStyle reads the field back as unsigned.
    request.add(FLD_TEXT_STYLE, int32_t(style));
    request.add(FLD_MIN_SIZE, firstSize);
    request.add(FLD_SIZE, size);
}

void buildAlert(VLMsg& request, const VLString& text, int32_t displayMs)
{
    request.add(FLD_TEXT, text);
    request.add(FLD_DURATION, displayMs);
}

void buildSubcommand(VLMsg& request, int32_t subcommand, const std::optional<VLValue>& value)
{
    request.add(FLD_SUBCOMMAND, subcommand);
    // Without a value the field is left out altogether, and parseSubcommand then hands its caller
    // a default VLValue.
    if (value)
        request.add(FLD_VALUE, *value);
}

void appendTransactionItem(VLMsg& transaction, VLMsg request, uint32_t command)
{
    // The request is a by-value parameter, so the id is set on this function's own object. It has
    // to be set before the move into the item field.
    request.setId(command & kCommandMask);
    transaction.add(FLD_TRANSACTION_ITEM, VLValue(std::move(request)));
}

VLMsg buildReply(uint32_t requestIdOfRequest, const DisplayStatus& status, RequestOutcome outcome,
                 const VLString& reason, const ContentNotes& notes)
{
    VLMsg reply(replyId(commandOf(requestIdOfRequest)));
    // Room for the five fields that may precede the status: result, outcome, reason, failure and
    // message.
    reply.reserve(5 + DisplayStatus::kMessageFieldCount);
    reply.add(FLD_RESULT, int32_t(0));
    reply.add(FLD_OUTCOME, int32_t(outcome));
    // A reason passed along with OUTCOME_APPLIED is dropped. The content notes below do not depend
    // on the outcome, since content can fail to show after its request was applied.
    if (outcome != OUTCOME_APPLIED && !reason.isEmpty())
        reply.add(FLD_OUTCOME_REASON, reason);
    if (!notes.failure.isEmpty())
        reply.add(FLD_CONTENT_FAILURE, notes.failure);
    if (!notes.message.isEmpty())
        reply.add(FLD_CONTENT_MESSAGE, notes.message);
    status.writeToMsg(reply);
    return reply;
}

// Lines are line feeds plus one, so an empty text is one line and "a\n" is two. The cheap length
// test runs first, and the count stops at the first line too many instead of scanning the rest.
bool isTextWithinLimits(const VLString& text) noexcept
{
    if (text.length() > kMaxTextChars)
        return false;
    int lines = 1;
    for (int at = text.find(u'\n'); at >= 0; at = text.find(u'\n', at + 1)) {
        if (++lines > kMaxTextLines)
            return false;
    }
    return true;
}

namespace {

// 131072 as "131,072".
std::string withThousands(long long number)
{
    std::string digits = std::to_string(number);
    // Commas go in from the right, so the positions still to come stay valid. For 1234567 the
    // first goes in at 4, giving "1234,567", the second at 1, giving "1,234,567". The loop ends
    // before 0, so 131072 gets no leading comma.
    for (int at = int(digits.size()) - 3; at > 0; at -= 3)
        digits.insert(size_t(at), 1, ',');
    return digits;
}

} // namespace

VLString textOverLimits(const VLString& text)
{
    if (isTextWithinLimits(text))
        return VLString();
    // Counts again from the start, because isTextWithinLimits stops early and the message needs
    // the full number of lines.
    long long lines = 1;
    for (int at = text.find(u'\n'); at >= 0; at = text.find(u'\n', at + 1))
        ++lines;
    const std::string told = lines > kMaxTextLines
                                 ? withThousands(lines) + " lines, at most " + withThousands(kMaxTextLines)
                                 : withThousands(text.length()) + " characters, at most " + withThousands(kMaxTextChars);
    return VLString("too long for the display: " + told);
}

bool isNameWithinLimits(const VLString& name) noexcept { return name.length() <= kMaxNameChars; }

bool areFaceNamesWithinLimits(const DisplayStatus& status) noexcept
{
    for (int region = 0; region < REGION_COUNT; ++region) {
        if (!isNameWithinLimits(status.displayFont(region).name()))
            return false;
    }
    return true;
}

std::optional<DisplayTransition> readTransition(const VLMsg& request)
{
    const VLValue* type = request.findValue(FLD_TRANSITION_TYPE);
    // A missing or negative type means the request asks for no transition. A negative duration
    // does not: type 1 with duration -5 becomes a transition of type 1 lasting 0.
    if (!type || type->toInt() < 0)
        return std::nullopt;
    const VLValue* duration = request.findValue(FLD_TRANSITION_DURATION);
    const int32_t ms = duration ? duration->toInt() : 0;
    return DisplayTransition(type->toInt(), ms < 0 ? 0 : ms);
}

// Walks the fields in order, because one region field governs the texts after it until the next.
// Regions 2, "a", "b", 9, "c" give {2,"a"} and {2,"b"}, and "c" is dropped with outOfRange set. A
// bad region with no text after it leaves the flag false. The result can be true with no texts at
// all, so callers that need one must look at the list.
bool parseSetText(const VLMsg& request, std::vector<RegionText>& texts, bool* outOfRange)
{
    texts.clear();
    if (outOfRange)
        *outOfRange = false;
    if (request.getFieldCount() == 0)
        return false;
    int32_t region = REGION_BODY;
    for (const vell::VLMsgField& field : request) {
        if (field.number == FLD_REGION) {
            region = field.value.toInt();
        } else if (field.number == FLD_TEXT) {
            if (DisplayRegion::isValid(region))
                texts.push_back({region, field.value.toString()});
            else if (outOfRange)
                *outOfRange = true;
        }
    }
    return true;
}

bool parseRegionValue(const VLMsg& request, int32_t& region, int32_t& value)
{
    const VLValue* r = request.findValue(FLD_REGION);
    const VLValue* v = request.findValue(FLD_VALUE);
    // Both fields are checked before either output is written, so on false the caller's variables
    // keep their values.
    if (!r || !v || !DisplayRegion::isValid(r->toInt()))
        return false;
    region = r->toInt();
    value = v->toInt();
    return true;
}

bool parseValue(const VLMsg& request, VLValue& value)
{
    const VLValue* v = request.findValue(FLD_VALUE);
    if (!v)
        return false;
    value = *v;
    return true;
}

bool parseImage(const VLMsg& request, ImageRequest& image)
{
    const VLValue* path = request.findValue(FLD_IMAGE_PATH);
    const VLValue* size = request.findValue(FLD_IMAGE_SIZE);
    const VLValue* data = request.findValue(FLD_IMAGE_DATA);
    if (!path || !size || !data)
        return false;
    image.path = path->toString();
    image.bytes = data->toBytes();
    // Never more than the byte count says, never more than the field holds.
    const uint64_t declared = size->toUInt64();
    // The declared count can only shorten the data: 10 bytes with a count of 4 are cut to 4, while
    // a count of 100 leaves 10. The comparison keeps a huge count from growing the buffer, and the
    // cast to size_t cannot lose bits because the value is below size().
    if (declared < image.bytes.size())
        image.bytes.resize(size_t(declared));
    image.mode = request.getInt(FLD_IMAGE_MODE, IMAGE_STRETCH);
    return true;
}

bool parseLocalImage(const VLMsg& request, ImageRequest& image)
{
    const VLValue* path = request.findValue(FLD_IMAGE_PATH);
    if (!path)
        return false;
    image.path = path->toString();
    // Drops data left from an earlier use of the same ImageRequest, as a local image carries only
    // a path.
    image.bytes.clear();
    image.mode = request.getInt(FLD_IMAGE_MODE, IMAGE_STRETCH);
    return true;
}

bool parseSetTransition(const VLMsg& request, DisplayTransition& transition, int32_t& kind)
{
    if (request.getFieldCount() < 2)
        return false;
    kind = request.getInt(FLD_TYPE, 0);
    transition = DisplayTransition(request.getInt(FLD_TRANSITION_TYPE, 0), request.getInt(FLD_TRANSITION_DURATION, 0));
    return true;
}

bool parseTextStyle(const VLMsg& request, TextStyleRequest& style)
{
    const VLValue* region = request.findValue(FLD_REGION);
    const VLValue* face = request.findValue(FLD_FONT_NAME);
    const VLValue* bits = request.findValue(FLD_TEXT_STYLE);
    const VLValue* size = request.findValue(FLD_SIZE);
    if (!region || !face || !bits || !size || !DisplayRegion::isValid(region->toInt()))
        return false;
    style.region = region->toInt();
    style.face = face->toString();
    style.style = bits->toUInt();
    // The first size is the one optional field here and reads as 0.0 when absent. The others were
    // checked above, before the first write to style.
    style.firstSize = request.getDouble(FLD_MIN_SIZE, 0.0);
    style.size = size->toDouble();
    return true;
}

bool parseAlert(const VLMsg& request, AlertRequest& alert)
{
    if (request.getFieldCount() == 0)
        return false;
    // Reset first so that a reused AlertRequest does not keep an old text. An unset text means the
    // field was absent, which differs from a text that is present but empty.
    alert.text.reset();
    if (const VLValue* text = request.findValue(FLD_TEXT))
        alert.text = text->toString();
    alert.displayMs = request.getInt(FLD_DURATION, 0);
    return true;
}

bool parseSubcommand(const VLMsg& request, int32_t& subcommand, VLValue& value)
{
    if (request.getFieldCount() == 0)
        return false;
    subcommand = request.getInt(FLD_SUBCOMMAND, 0);
    const VLValue* v = request.findValue(FLD_VALUE);
    // Always assigned, so a value from an earlier call cannot be taken for this request's.
    value = v ? *v : VLValue();
    return true;
}

namespace {

// A text of a reply for one line of the peer's screen (readOutcomeReason).
VLString readReplyText(const VLMsg& reply, uint32_t field)
{
    const VLValue* value = reply.findValue(field);
    // Only a real string counts: a number in this field gives an empty result instead of its
    // digits.
    if (!value || value->type() != VLValue::Type::String)
        return VLString();
    // The peer shows it on one line: no line breaks or other controls from the network.
    std::u16string text = value->toString().left(kMaxReasonChars).utf16();
    // The cut counts UTF-16 units and can fall between the two halves of a surrogate pair. A high
    // half left at the end (0xD800 to 0xDBFF) has no partner, so it goes, and the result is one
    // unit shorter than the limit.
    if (!text.empty() && text.back() >= 0xD800 && text.back() < 0xDC00)
        text.pop_back(); // half of a character cut at the limit
    // Covers the C0 controls, DEL and the C1 controls. Each becomes one blank, so the length stays
    // within the limit.
    std::replace_if(text.begin(), text.end(), [](char16_t c) { return c < 0x20 || (c >= 0x7F && c < 0xA0); }, u' ');
    return VLString(std::move(text));
}

} // namespace

VLString readOutcomeReason(const VLMsg& reply) { return readReplyText(reply, FLD_OUTCOME_REASON); }

ContentNotes readContentNotes(const VLMsg& reply)
{
    return ContentNotes{readReplyText(reply, FLD_CONTENT_FAILURE), readReplyText(reply, FLD_CONTENT_MESSAGE)};
}

// Accepts both forms of an item: a message nested as such, which is copied out of the request, and
// bytes that must be decoded first. Fields are judged by what they hold, not by their number. An
// item that fails to decode is left out without a sign to the caller, so the result can be shorter
// than the field count.
std::vector<VLMsg> parseTransaction(const VLMsg& request)
{
    std::vector<VLMsg> items;
    for (const vell::VLMsgField& field : request) {
        if (const VLMsg* nested = field.value.message()) {
            items.push_back(*nested);
        } else if (const vell::VLBytes* bytes = field.value.bytes()) {
            VLMsg decoded;
            if (vell::VLMsgCodec::decode(*bytes, decoded) == VL_STATUS_SUCCESS)
                items.push_back(std::move(decoded));
        }
    }
    return items;
}

} // namespace beamcore
