/* CommandInterpreter: applies projector command requests to the output window's renderer,
 * one request (or a whole transaction) at a time, and answers each with the display status.
 * The output window's MainWin::processClientMessage and MainWin::addDisplayStatus call it; it
 * has no widget code, so tests drive it with a Display and a fake OutputHost.
 *
 * handleRequest is the whole exchange of one received message, run on the window thread
 * inside the connection thread's hand-over:
 *   - a message that is not a request (class bits other than 0x2), 525 and 531 are answered
 *     without being applied;
 *   - a command the message filter refuses is answered without effect;
 *   - anything else goes through processClientMessage; when it reports a change, the window
 *     refreshes once (so a transaction is drawn as one change with one transition);
 *   - the reply: field 1 always 0 (peers reconnect on anything else), field 2 the outcome
 *     (beamcore::RequestOutcome), field 5 the reason where the projector can say why it did
 *     not apply the request (a web page the browser engine cannot show here, a text over the
 *     limits and by how much), fields 6 and 7 what the content shown told since it was opened
 *     (ForeignContent::contentFailure, contentMessage), then the whole display status as it
 *     stands now.
 *
 * Rules beyond the plain command table, so no peer can do harm:
 *   - transactions nest at most kMaxTransactionDepth deep; deeper items are not applied;
 *   - the filter applies to the items of a transaction too, at any depth;
 *   - 257 (shutdown) acts only for a peer on this host, also inside a transaction;
 *   - region numbers outside 0..3 change nothing;
 *   - images sent whole are stored by ReceivedImages (private folder, own names, no cache
 *     that outlives them); 540 opens only an existing regular file of at most
 *     kMaxLocalImageBytes;
 *   - every 535 with a display time restarts the alert timer with its own time; an alert
 *     leaves black on (it is drawn over black);
 *   - a text, a face name or a request's alert past the limits of the protocol
 *     (beamcore::kMaxTextChars, kMaxTextLines, kMaxNameChars) is refused as a whole, so a
 *     request can neither hold the window thread with a huge layout nor make the status,
 *     which every reply carries, too large to send.
 * A refused request changes nothing, a transaction included: every item the filter lets
 * through is checked against the rules above before any item is applied, and one refused
 * item refuses the whole transaction (OUTCOME_REFUSED_UNSAFE). Items the filter holds back
 * are skipped as before, and the rest applied. An image sent whole is stored and decoded
 * before anything is applied (the transaction's images all of them, in their order): one that
 * cannot be decoded is refused with the reason (OUTCOME_REFUSED_UNSAFE), so "applied" is never
 * answered for a picture that would leave the screen blank, and a transaction with such a
 * picture changes nothing. What only applying can tell (an image that cannot be stored, a
 * missing player or viewer) is not known beforehand: such an item fails alone and the other
 * items stay applied.
 * The outcome of a transaction is the first item's outcome that is not "applied", with that
 * item's reason, else "applied".
 *
 * Trace lines (only with the command trace switch on) go to the trace sink, one per line,
 * each starting "MainWin: ".
 *
 * Threads: the window thread only. */
#ifndef PROJECTOR_COMMANDINTERPRETER_H
#define PROJECTOR_COMMANDINTERPRETER_H

#include <Projector/controllers/commandfilter.h>
#include <Projector/controllers/outputhost.h>
#include <Projector/controllers/receivedimages.h>

#include <Beamcore/projectorprotocol.h>
#include <Beamcore/projectorrequests.h>
#include <vellrt/vlmsg.h>
#include <vellrt/vlthreadowner.h>

#include <cstdint>
#include <deque>
#include <functional>
#include <string>

class Display;

namespace projector {

// Who sent a request.
struct RequestOrigin {
    // The peer is this host (loopback, or one of this host's own addresses).
    bool localHost = false;
};

class CommandInterpreter {
public:
    static constexpr int kMaxTransactionDepth = 8;
    static constexpr int64_t kMaxLocalImageBytes = int64_t(256) << 20;

    using TraceSink = std::function<void(const std::string& line)>;

    // None is owned; all must outlive the interpreter.
    CommandInterpreter(Display& display, OutputHost& host, const CommandFilter& filter, ReceivedImages& images);

    // The command trace switch with the sink its lines go to (null: none).
    void setTrace(TraceSink sink) { m_trace = std::move(sink); }
    bool traceOn() const noexcept { return static_cast<bool>(m_trace); }

    // One received message, answered: see the header comment.
    vell::VLMsg handleRequest(const vell::VLMsg& message, const RequestOrigin& origin);

    /* Applies one request; true when the displayed picture must be refreshed. A null request
     * changes nothing. The outcome goes to *outcome when given (left as it is when applied).
     * depth counts the transactions around the request (0 at the top). */
    bool processClientMessage(const vell::VLMsg* request, const RequestOrigin& origin,
                              beamcore::RequestOutcome* outcome = nullptr, int depth = 0);
    // Appends the display's whole status to a reply in its message form.
    void addDisplayStatus(vell::VLMsg& reply) const;

    // The received images' files (empty when none).
    const vell::VLString& receivedBackgroundFile() const noexcept { return m_backgroundFile; }
    const vell::VLString& receivedForegroundFile() const noexcept { return m_foregroundFile; }

private:
    struct Step {
        Step(bool changedNow = false, bool transitionAfter = false,
             beamcore::RequestOutcome outcomeOf = beamcore::OUTCOME_APPLIED)
            : changed(changedNow), transition(transitionAfter), outcome(outcomeOf)
        {
        }
        bool changed;
        bool transition; // the transition step runs after the change
        beamcore::RequestOutcome outcome;
        vell::VLString reason; // why the request was not applied, when more can be said
    };

    // processClientMessage with the whole step.
    Step apply(const vell::VLMsg* request, const RequestOrigin& origin, int depth);
    Step dispatch(const vell::VLMsg& request, uint32_t command, const RequestOrigin& origin, int depth);
    Step transaction(const vell::VLMsg& request, const RequestOrigin& origin, int depth);
    /* Outcome OUTCOME_REFUSED_UNSAFE when the request would be refused by a rule that needs
     * nothing applied to decide it (a limit, a region, a path or address, the peer, the
     * nesting), with the reason where one says more (a text over the limits, and by how much),
     * else OUTCOME_APPLIED. Changes nothing. */
    Step refusal(const vell::VLMsg& request, uint32_t command, const RequestOrigin& origin, int depth) const;
    Step setText(const vell::VLMsg& request);
    Step regionValue(const vell::VLMsg& request, uint32_t command);
    Step flag(const vell::VLMsg& request, uint32_t bit, const char* onLine, const char* offLine, bool setWhenTrue);
    // An image sent whole, stored and decoded.
    struct TakenImage {
        vell::VLString path;
        CachedImageRef image;
    };
    Step receivedImage(const vell::VLMsg& request, bool foreground);
    /* Stores and decodes the image of a request (parsed): applied, else refused with the
     * reason (no image type it takes, a picture it cannot decode) or not stored; nothing is
     * left of a picture that failed. */
    Step takeImage(const beamcore::ImageRequest& image, TakenImage& taken);
    /* Takes the images of a transaction's items that will be applied, in the order they will
     * be, into m_taken (one that could not be stored as none, to fail alone when applied); the
     * first that is refused is returned and every one taken dropped. */
    Step takeTransactionImages(const vell::VLMsg& request, int depth);
    void dropTakenImages();
    Step clearImage(bool foreground);
    Step localImage(const vell::VLMsg& request);
    Step transitionCommand(const vell::VLMsg& request);
    Step textStyle(const vell::VLMsg& request);
    Step settings(const vell::VLMsg& request);
    Step alert(const vell::VLMsg& request);
    Step foreign(const vell::VLMsg& request, uint32_t command);

    void applyTransition(const vell::VLMsg& request);
    void refreshMediaState();
    void clearBlack();
    void trace(const char* format, ...) __attribute__((format(printf, 2, 3)));

    Display& m_display;
    OutputHost& m_host;
    const CommandFilter& m_filter;
    ReceivedImages& m_images;
    TraceSink m_trace;
    vell::VLString m_backgroundFile;
    vell::VLString m_foregroundFile;
    // The images of the transaction being applied, taken before its first item was.
    std::deque<TakenImage> m_taken;
    bool m_inTransaction = false;
    vell::VLThreadOwner m_owner; // the window thread that made the interpreter
};

} // namespace projector

#endif
