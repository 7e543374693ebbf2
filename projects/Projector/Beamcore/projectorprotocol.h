/* The projector command protocol: ports, message ids, command numbers, fields, the reply
 * form, the message filter bits and the request outcomes. One request message goes out, the
 * projector answers it with exactly one reply, then the next request may go; every message
 * is a VLMsg in the core library's byte form (vellrt/vlmsgcodec.h).
 *
 * Ids: request 0x20000000 | command; reply 0x10000000 | command of the request; an item
 * inside a transaction carries the bare command number. Receivers take the command from the
 * low 28 bits.
 *
 * Reply, in this order:
 *   field 1 (FLD_RESULT, int)   always 0. Peers treat any other value as a failed send and
 *                               reconnect and resend, so the outcome never travels here.
 *   field 2 (FLD_OUTCOME, int)  what the projector did with the request (RequestOutcome);
 *                               no projector message uses field 2 otherwise; absent = applied.
 *   field 5 (FLD_OUTCOME_REASON, text)  optional: why the projector did not apply the request,
 *                               in its own words for the operator ("the browser engine needs
 *                               OpenGL, which this display does not offer"); only with an
 *                               outcome other than applied, and only where the projector can
 *                               say more than the outcome does. Added after the first release:
 *                               older projectors never send it, and older peers skip it (they
 *                               read replies by field number), so a peer that finds none words
 *                               the outcome itself. A peer reads at most kMaxReasonChars UTF-16
 *                               code units of it, control characters as blanks (readOutcomeReason).
 *   field 6 (FLD_CONTENT_FAILURE, text)  optional: why the medium or web page the projector
 *                               opened last does not show, found after its request was applied
 *                               ("not a medium the display can play", "the page could not be
 *                               loaded: ..."); the screen shows what is around it instead.
 *   field 7 (FLD_CONTENT_MESSAGE, text)  optional: what the web page shown said or asked,
 *                               answered by the projector itself, or did that the audience
 *                               cannot see (a download, a refused address, a slow load): each
 *                               thing once, oldest first, joined by "; " ("the page said: one;
 *                               the page asked for the camera (refused)"), the newest that fit
 *                               in kMaxReasonChars after "..." for older ones. Older projectors
 *                               send the last thing alone; a peer shows it as it comes.
 *                               Fields 6 and 7 go with every reply, a status query's too, for as
 *                               long as they hold (until that content closes or other content
 *                               opens), whatever the request's outcome. Added after field 5, in
 *                               the same way: older projectors never send them, older peers skip
 *                               them, and a peer reads them as it reads field 5
 *                               (readContentFailure, readContentMessage).
 *   the projector's whole display status in its 69-field message form (displaystatus.cpp),
 *   as it stands after the request.
 * Every received message gets this reply: unknown commands, refused requests and messages
 * whose id is not a request too.
 *
 * Request fields of each command, in the order senders keep:
 *
 *   cmd  name                          fields
 *   256  CMD_GET_VERSION               -            (reply may carry 3 and 4: version texts)
 *   257  CMD_SHUTDOWN                  -            (taken from the local host only)
 *   269  CMD_TRANSACTION               45 per carried request (a nested message)
 *   512  CMD_SET_TEXT                  pairs 163 region, 20 text, [T]
 *   513  CMD_SET_TEXT_COLOR            163, 14 colour (int), [T]
 *   514  CMD_SET_BACKGROUND_COLOR      14 colour (uint), [T]
 *   515  CMD_SET_HALIGN                163, 14 (0 left, 1 centre, 2 right), [T]
 *   516  CMD_SET_VALIGN                163, 14 (0 top, 1 middle, 2 bottom), [T]
 *   517  CMD_SET_ACTIVE                14 (int, not 0 = active)
 *   520  CMD_SET_BACKGROUND_IMAGE      21 path, 22 byte count (uint64), 23 bytes, 172 mode, [T]
 *   521  CMD_CLEAR_BACKGROUND_IMAGE    -
 *   522  CMD_SET_FREEZE                14 (int, not 0 = frozen)
 *   523  CMD_SET_TRANSITION            39 type, 40 duration, 17 (0 new default, 1 next only)
 *   524  CMD_SET_TEXT_STYLE            163, 24 face, 25 style, 26 first size, 27 size, [T]
 *   525  CMD_GET_STATUS                -
 *   526  CMD_MEDIA_OPEN                14 path or URL (text)
 *   527..529 CMD_MEDIA_PLAY/PAUSE/STOP -
 *   530  CMD_SET_SETTINGS              a whole display status (its 39, 40 also act as [T])
 *   531  CMD_GET_SETTINGS              -
 *   532  CMD_SET_FOREGROUND_IMAGE      as 520
 *   533  CMD_CLEAR_FOREGROUND_IMAGE    -
 *   534  CMD_SET_BLACK                 14 (int, not 0 = black), [T]
 *   535  CMD_SHOW_ALERT                20 text, 164 display time in ms, [T]
 *   540  CMD_SET_LOCAL_BACKGROUND_IMAGE 21 path, [T], 172 mode optional
 *   544  CMD_MEDIA_VOLUME              14 volume (int)
 *   550  CMD_MEDIA_COMMAND             13 subcommand, 14 value (int)
 *   551  CMD_PPT_COMMAND               13 subcommand, 14 value optional (any type)
 *   552  CMD_BROWSER_COMMAND           13 subcommand, 14 value optional (any type)
 *
 * Black (534 with a value not 0) ends when a request that shows something new is applied: a
 * text (512, also an empty one), a picture (520, 532) or a picture the projector opens itself
 * (540) (endsBlack below). 530 sets every flag of the status it carries, black included, so a
 * sender that puts 530 after such a request in one transaction sends the black flag as that
 * request left it.
 *
 * [T], the optional transition: fields 39 (type) and 40 (duration in ms) at the end of a
 * request; a type of 0 or more draws this change once with that transition (duration 0 when
 * field 40 is missing or negative). Limits on values from the network: region 0..3, a
 * transaction's items decoded within the frame's own caps (size, nesting, field count), and
 * what one request may put on screen (below).
 *
 * What one request may put on screen:
 *   a text (a region's text of 512, the text of 535)  at most kMaxTextChars UTF-16 code
 *                                                      units and kMaxTextLines lines
 *   a face name (24 of 524, the faces of 530)          at most kMaxNameChars UTF-16 code units
 * The longest real slide or bible chapter holds some tens of thousands of characters on a few
 * hundred lines, far below. A request that passes a limit is refused as a whole (outcome
 * OUTCOME_REFUSED_UNSAFE, nothing applied): laying out such a text would hold the projector
 * for seconds, and every reply carries the body text and the faces, so a reply always stays
 * far below the frame cap. */
#ifndef BEAMCORE_PROJECTORPROTOCOL_H
#define BEAMCORE_PROJECTORPROTOCOL_H

#include <vellrt/vlstring.h>

#include <cstdint>

namespace beamcore {

// Ports: the first projector on a machine listens on 12000, each further instance one more;
// the projectors that the Presenter starts for itself listen from 13000 up.
inline constexpr int kProjectorPort = 12000;
inline constexpr int kPresenterProjectorPort = 13000;

inline constexpr uint32_t kRequestIdBase = 0x20000000u;
inline constexpr uint32_t kReplyIdBase = 0x10000000u;
inline constexpr uint32_t kCommandMask = 0x0FFFFFFFu;

constexpr uint32_t requestId(uint32_t command) noexcept { return kRequestIdBase | (command & kCommandMask); }
constexpr uint32_t replyId(uint32_t command) noexcept { return kReplyIdBase | (command & kCommandMask); }
constexpr uint32_t commandOf(uint32_t id) noexcept { return id & kCommandMask; }
constexpr bool isRequestId(uint32_t id) noexcept { return (id >> 28) == 0x2; }
// A reply id (0x10000000..0x1FFFFFFF) whose command is the given one.
constexpr bool isReplyIdFor(uint32_t id, uint32_t command) noexcept
{
    return (id >> 28) == 0x1 && commandOf(id) == (command & kCommandMask);
}

// What one request may put on screen (see the header comment).
inline constexpr int kMaxTextChars = 128 * 1024;
inline constexpr int kMaxTextLines = 4096;
inline constexpr int kMaxNameChars = 256;
// What a peer reads of a refusal's reason (reply field 5) and of fields 6 and 7.
inline constexpr int kMaxReasonChars = 512;

// Commands.
inline constexpr uint32_t CMD_GET_VERSION = 256;
inline constexpr uint32_t CMD_SHUTDOWN = 257;
inline constexpr uint32_t CMD_TRANSACTION = 269;
inline constexpr uint32_t CMD_SET_TEXT = 512;
inline constexpr uint32_t CMD_SET_TEXT_COLOR = 513;
inline constexpr uint32_t CMD_SET_BACKGROUND_COLOR = 514;
inline constexpr uint32_t CMD_SET_HALIGN = 515;
inline constexpr uint32_t CMD_SET_VALIGN = 516;
inline constexpr uint32_t CMD_SET_ACTIVE = 517;
inline constexpr uint32_t CMD_SET_BACKGROUND_IMAGE = 520;
inline constexpr uint32_t CMD_CLEAR_BACKGROUND_IMAGE = 521;
inline constexpr uint32_t CMD_SET_FREEZE = 522;
inline constexpr uint32_t CMD_SET_TRANSITION = 523;
inline constexpr uint32_t CMD_SET_TEXT_STYLE = 524;
inline constexpr uint32_t CMD_GET_STATUS = 525;
inline constexpr uint32_t CMD_MEDIA_OPEN = 526;
inline constexpr uint32_t CMD_MEDIA_PLAY = 527;
inline constexpr uint32_t CMD_MEDIA_PAUSE = 528;
inline constexpr uint32_t CMD_MEDIA_STOP = 529;
inline constexpr uint32_t CMD_SET_SETTINGS = 530;
inline constexpr uint32_t CMD_GET_SETTINGS = 531;
inline constexpr uint32_t CMD_SET_FOREGROUND_IMAGE = 532;
inline constexpr uint32_t CMD_CLEAR_FOREGROUND_IMAGE = 533;
inline constexpr uint32_t CMD_SET_BLACK = 534;
inline constexpr uint32_t CMD_SHOW_ALERT = 535;
inline constexpr uint32_t CMD_SET_LOCAL_BACKGROUND_IMAGE = 540;
inline constexpr uint32_t CMD_MEDIA_VOLUME = 544;
inline constexpr uint32_t CMD_MEDIA_COMMAND = 550;
inline constexpr uint32_t CMD_PPT_COMMAND = 551;
inline constexpr uint32_t CMD_BROWSER_COMMAND = 552;

// Fields of requests and replies.
inline constexpr uint32_t FLD_RESULT = 1;
inline constexpr uint32_t FLD_OUTCOME = 2;
inline constexpr uint32_t FLD_VERSION_TEXT_1 = 3;
inline constexpr uint32_t FLD_VERSION_TEXT_2 = 4;
inline constexpr uint32_t FLD_OUTCOME_REASON = 5;
inline constexpr uint32_t FLD_CONTENT_FAILURE = 6;
inline constexpr uint32_t FLD_CONTENT_MESSAGE = 7;
inline constexpr uint32_t FLD_SUBCOMMAND = 13;
inline constexpr uint32_t FLD_VALUE = 14;
inline constexpr uint32_t FLD_TYPE = 17;
inline constexpr uint32_t FLD_TEXT = 20;
inline constexpr uint32_t FLD_IMAGE_PATH = 21;
inline constexpr uint32_t FLD_IMAGE_SIZE = 22;
inline constexpr uint32_t FLD_IMAGE_DATA = 23;
inline constexpr uint32_t FLD_FONT_NAME = 24;
inline constexpr uint32_t FLD_TEXT_STYLE = 25;
inline constexpr uint32_t FLD_MIN_SIZE = 26;
inline constexpr uint32_t FLD_SIZE = 27;
inline constexpr uint32_t FLD_TRANSITION_TYPE = 39;
inline constexpr uint32_t FLD_TRANSITION_DURATION = 40;
inline constexpr uint32_t FLD_TRANSACTION_ITEM = 45;
inline constexpr uint32_t FLD_REGION = 163;
inline constexpr uint32_t FLD_DURATION = 164;
inline constexpr uint32_t FLD_IMAGE_MODE = 172;

// Field 17 of 523.
inline constexpr int32_t TRANSITION_KIND_DEFAULT = 0;
inline constexpr int32_t TRANSITION_KIND_NEXT = 1;

// Image modes (fields 172).
inline constexpr int32_t IMAGE_STRETCH = 0;
inline constexpr int32_t IMAGE_FIT = 1;
inline constexpr int32_t IMAGE_TILE = 2;

// Subcommands of 550 (value: volume 0..100 for MEDIA_VOLUME, milliseconds from the start of the
// medium for MEDIA_SEEK; a projector that does not know a subcommand does nothing with it).
inline constexpr int32_t MEDIA_PLAY = 1;
inline constexpr int32_t MEDIA_PAUSE = 2;
inline constexpr int32_t MEDIA_STOP = 3;
inline constexpr int32_t MEDIA_FAST_FORWARD = 4;
inline constexpr int32_t MEDIA_FAST_REVERSE = 5;
inline constexpr int32_t MEDIA_NEXT = 6;
inline constexpr int32_t MEDIA_PREVIOUS = 7;
inline constexpr int32_t MEDIA_VOLUME = 8;
// Moves the medium opened to a position, in the state it is in (a caught-up display's medium
// goes on where the others are).
inline constexpr int32_t MEDIA_SEEK = 9;
// Subcommands of 551 (a slide show over the output window; PPT_OPEN's value: the file).
inline constexpr int32_t PPT_OPEN = 1;
inline constexpr int32_t PPT_CLOSE = 2;
inline constexpr int32_t PPT_NEXT = 3;
inline constexpr int32_t PPT_PREVIOUS = 4;
// Subcommands of 552 (a web page over the output window; BROWSER_OPEN's value: the URL).
inline constexpr int32_t BROWSER_OPEN = 1;
inline constexpr int32_t BROWSER_CLOSE = 2;

/* The message filter: 10 bits of command kinds. In a client's filter a set bit suppresses
 * sending that kind; a projector may keep one with the same bits for the kinds it accepts
 * (applied to 513, 514, 515, 516, 520, 521, 523 and 524). */
inline constexpr int32_t FILTER_TEXT_STYLES = 0x1;        // 515, 516, 524; fonts and flags of 530
inline constexpr int32_t FILTER_TEXT_COLORS = 0x2;        // 513; region colours of 530
inline constexpr int32_t FILTER_BACKGROUND_COLORS = 0x4;  // 514; page colour of 530
inline constexpr int32_t FILTER_BACKGROUND_IMAGES = 0x8;  // 520, 521, 540
inline constexpr int32_t FILTER_TRANSITIONS = 0x10;       // 523, every [T], transition of 530
inline constexpr int32_t FILTER_IMAGES = 0x20;            // 532, 533
inline constexpr int32_t FILTER_MEDIA = 0x40;             // 526, 550, 551, 552
inline constexpr int32_t FILTER_HEADERS = 0x80;           // the header text of 512
inline constexpr int32_t FILTER_FOOTERS = 0x100;          // the footer text of 512
inline constexpr int32_t FILTER_ALERTS = 0x200;           // the fields of 535
inline constexpr int32_t FILTER_ALL = 0x3FF;
// The name users choose a kind by ("Text Styles", ...); empty for anything but one bit.
vell::VLString filterKindName(int32_t bit);
// Whether a projector's filter (a set bit accepts) lets the command through.
bool isCommandAccepted(uint32_t command, int32_t acceptFilter) noexcept;
// Whether the command, once applied, ends black (see above).
bool endsBlack(uint32_t command) noexcept;

/* What a projector did with a request, in reply field 2 (field 1 stays 0, see above). */
enum RequestOutcome : int32_t {
    OUTCOME_APPLIED = 0,           // applied (also: a query, or nothing to change)
    OUTCOME_FILTERED = 1,          // the projector's message filter refused the kind
    OUTCOME_REFUSED_UNSAFE = 2,    // refused: a value out of range, a text over its limit, a path
                                   // or peer not allowed
    OUTCOME_NOT_STORED = 3,        // an image could not be stored
    OUTCOME_COMPONENT_MISSING = 4, // the media player, slide show viewer or web page is missing
    OUTCOME_IGNORED = 5,           // not a request, an unknown command, or fields missing
};

// The status codes of the client (Basalt/vl_status.h): VL_STATUS_OPERATION_FAILED
// (0xC1001011) not connected or already connected, VL_STATUS_BAD_REPLY (0xC1001015) a reply
// with another id or no field 1, VL_STATUS_NOT_FOUND (0xC1001007) an image file missing or
// unreadable, VL_STATUS_TOO_LARGE an image larger than a frame can carry (nothing is sent).

} // namespace beamcore

#endif
