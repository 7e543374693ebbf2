/* Request builders and parsers of the projector command protocol, shared by the command
 * client and the projectors' server so both ends agree on every field. Builders append a
 * command's fields in the order the protocol fixes (projectorprotocol.h); the sender sets
 * the id. Parsers read a request by field number (a sender that keeps the protocol's order
 * is read the same as by position) and check every value that indexes or sizes anything;
 * they return false when the request lacks what the command needs. Any thread; no state. */
#ifndef BEAMCORE_PROJECTORREQUESTS_H
#define BEAMCORE_PROJECTORREQUESTS_H

#include <Beamcore/displaytransition.h>
#include <Beamcore/projectorprotocol.h>

#include <vellrt/vlmsg.h>
#include <vellrt/vlstring.h>

#include <cstdint>
#include <optional>
#include <vector>

class DisplayStatus;

namespace beamcore {

struct RegionText {
    int32_t region = 0;
    vell::VLString text;
    bool operator==(const RegionText&) const = default;
};

// ---- Builders ----

// [T]: fields 39 and 40.
void appendTransition(vell::VLMsg& request, const DisplayTransition& transition);
// 512: one pair of 163 and 20 per text.
void buildSetText(vell::VLMsg& request, const std::vector<RegionText>& texts);
// 513, 515, 516: 163 region, 14 value (integer).
void buildRegionValue(vell::VLMsg& request, int32_t region, int32_t value);
// 514, 517, 522, 526, 534, 544: 14 value (the type the command wants: see the table).
void buildValue(vell::VLMsg& request, const vell::VLValue& value);
// 520, 532: 21 path, 22 byte count, 23 bytes, 172 mode.
void buildImage(vell::VLMsg& request, const vell::VLString& path, vell::VLBytes bytes, int32_t mode);
// 540: 21 path.
void buildLocalImage(vell::VLMsg& request, const vell::VLString& path);
// 523: 39, 40, 17 kind.
void buildSetTransition(vell::VLMsg& request, const DisplayTransition& transition, int32_t kind);
// 524: 163, 24 face, 25 style, 26 first size, 27 size.
void buildTextStyle(vell::VLMsg& request, int32_t region, const vell::VLString& face, uint32_t style,
                    double firstSize, double size);
// 535: 20 text, 164 display time.
void buildAlert(vell::VLMsg& request, const vell::VLString& text, int32_t displayMs);
// 550, 551, 552: 13 subcommand, 14 value when given.
void buildSubcommand(vell::VLMsg& request, int32_t subcommand, const std::optional<vell::VLValue>& value);
// Appends request (whose id becomes the bare command) to a pending transaction as field 45.
void appendTransactionItem(vell::VLMsg& transaction, vell::VLMsg request, uint32_t command);

// What the content a projector shows told after its request was applied (reply fields 6, 7).
struct ContentNotes {
    vell::VLString failure; // field 6: why it does not show
    vell::VLString message; // field 7: what its page said or asked, each thing once
};

// The reply to a request with this id: reply id, 1 = 0, 2 = outcome, 5 = reason when the
// request was not applied and a reason is given, 6 and 7 when the notes hold them, then the
// status.
vell::VLMsg buildReply(uint32_t requestId, const DisplayStatus& status, RequestOutcome outcome,
                       const vell::VLString& reason = vell::VLString(), const ContentNotes& notes = {});

// ---- Limits (projectorprotocol.h: what one request may put on screen) ----

// At most kMaxTextChars code units on at most kMaxTextLines lines (line feeds + 1).
bool isTextWithinLimits(const vell::VLString& text) noexcept;
// Empty when isTextWithinLimits, else why not, for the operator: "too long for the display:
// 5,000 lines, at most 4,096" (the lines when there are too many, else the characters).
vell::VLString textOverLimits(const vell::VLString& text);
// At most kMaxNameChars code units.
bool isNameWithinLimits(const vell::VLString& name) noexcept;
// Every region's face name of a status within isNameWithinLimits.
bool areFaceNamesWithinLimits(const DisplayStatus& status) noexcept;

// ---- Parsers ----

// [T] when field 39 is 0 or more (duration from 40 when 0 or more, else 0).
std::optional<DisplayTransition> readTransition(const vell::VLMsg& request);
// 512: the texts in order, each for the region of the last 163 before it (0 before any).
// A 163 outside 0..3 selects no region: the texts after it, up to the next 163, are dropped
// and outOfRange is set. False for a request without fields.
bool parseSetText(const vell::VLMsg& request, std::vector<RegionText>& texts, bool* outOfRange = nullptr);
// 513, 515, 516: 163 and 14. False when either is missing or the region is outside 0..3.
bool parseRegionValue(const vell::VLMsg& request, int32_t& region, int32_t& value);
// 514, 517, 522, 534, 544, 526: field 14. False when it is missing.
bool parseValue(const vell::VLMsg& request, vell::VLValue& value);

struct ImageRequest {
    vell::VLString path;   // the sender's path: only its extension may be used
    vell::VLBytes bytes;   // at most the byte count of field 22 and never more than field 23 holds
    int32_t mode = IMAGE_STRETCH;
};
// 520, 532: needs 21, 22 and 23; 172 optional (0). 540: needs 21 only (bytes empty).
bool parseImage(const vell::VLMsg& request, ImageRequest& image);
bool parseLocalImage(const vell::VLMsg& request, ImageRequest& image);

// 523: at least two fields; 17, 39, 40 each 0 when missing.
bool parseSetTransition(const vell::VLMsg& request, DisplayTransition& transition, int32_t& kind);

struct TextStyleRequest {
    int32_t region = 0;
    vell::VLString face;
    uint32_t style = 0;
    double firstSize = 0.0;
    double size = 0.0;
};
// 524: needs 163, 24, 25 and 27 and a region in 0..3 (26 optional).
bool parseTextStyle(const vell::VLMsg& request, TextStyleRequest& style);

struct AlertRequest {
    std::optional<vell::VLString> text;
    int32_t displayMs = 0;
};
// 535: false for a request without fields (nothing to apply).
bool parseAlert(const vell::VLMsg& request, AlertRequest& alert);

// 550, 551, 552: false without fields; 13 (0 when missing), 14 as given (empty when missing).
bool parseSubcommand(const vell::VLMsg& request, int32_t& subcommand, vell::VLValue& value);

// Reply field 5, the projector's reason for not applying a request: at most kMaxReasonChars
// code units, control characters (line breaks included) as blanks; empty when the reply has
// none (an older projector) or it is no text.
vell::VLString readOutcomeReason(const vell::VLMsg& reply);
// Reply fields 6 and 7, read as field 5 is.
ContentNotes readContentNotes(const vell::VLMsg& reply);

// 269: the carried requests in order. A field that holds no message (a nested message, or
// bytes that decode as one within the frame caps) is skipped.
std::vector<vell::VLMsg> parseTransaction(const vell::VLMsg& request);

} // namespace beamcore

#endif
