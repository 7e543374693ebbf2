/* Beamlink: one connection to one projector over the projector command protocol
 * (Beamcore/projectorprotocol.h). One method per command, the projector's last reported
 * display status, transactions that carry many commands as one request, a message filter
 * whose set bits suppress kinds of commands, and an optional background thread that connects
 * by itself and sends a keep-alive about every 50 s.
 *
 * Every operation reports through its boolean and leaves its code in status():
 * VL_STATUS_OPERATION_FAILED not connected or already connected, VL_STATUS_BAD_REPLY a reply
 * with another id or without field 1, VL_STATUS_NOT_FOUND an image file missing or
 * unreadable, VL_STATUS_TOO_LARGE an image too large for one frame (nothing sent), else the
 * socket's status or the projector's result. A filtered command sends nothing, returns true
 * and leaves the status. A failed send, a failed or timed-out receive and a reply with
 * another id close the connection, so a late reply is never read as the answer to a later
 * request.
 *
 * Connections are made by the suite's TCP client helper (Hearth/tcpclient.h) with a connect,
 * a send and a frame time limit. A projector that stops reading ends a send at its limit: the
 * command returns false with status() VL_STATUS_TIMEOUT and isConnected() false (the
 * keep-alive thread, when running, connects again); VL_STATUS_CLOSED when the projector
 * went away mid-send.
 *
 * Threads: one thread drives a client's requests and transactions: the thread that made it,
 * then the last one to call connect() or adoptDriverThread() (debug builds check it). The
 * background thread's
 * keep-alive is serialised with them by the object lock, which every exchange holds.
 * connect, disconnect, stop, isConnected and status may be called from any thread; stop and
 * disconnect wake an exchange or a connect in progress, so they never wait for a time-out.
 * The thread sleeps and connects without holding the object lock. */
#ifndef BEAMLINK_BEAMLINK_H
#define BEAMLINK_BEAMLINK_H

#include <Beamcore/displaystatus.h>
#include <Beamcore/projectorprotocol.h>
#include <Beamcore/projectorrequests.h>

#include <Basalt/vl_status.h>
#include <vellrt/vlmsg.h>
#include <vellrt/vlmsgsocket.h>
#include <vellrt/vlstring.h>
#include <vellrt/vlthread.h>
#include <vellrt/vlthreadowner.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>

class Beamlink : public vell::VLThread {
public:
    static constexpr int32_t kDefaultConnectTimeoutMs = 10000;
    static constexpr int32_t kDefaultReplyTimeoutMs = 10000;
    // A whole request's send: a 16 MiB frame takes about 1.3 s on a 100 Mbit/s network.
    static constexpr int32_t kDefaultSendTimeoutMs = 10000;
    // Background thread: a pass a second, a keep-alive every 50 passes, 4 s more between
    // connection attempts.
    static constexpr int32_t kPassMs = 1000;
    static constexpr int kKeepAlivePasses = 50;
    static constexpr int32_t kRetryMs = 4000;
    // Room kept in a frame for the image request's other fields.
    static constexpr uint32_t kImageFrameReserve = 64u * 1024u;

    // Not connected, empty host, port 0, filter 0, cleared status not valid.
    Beamlink();
    // Copies host, port, time limits, peer check, status code, cached status and filter; never the
    // connection, the thread or an open transaction. An assigned client's own connection
    // is closed (its host and port are replaced).
    Beamlink(const Beamlink& other);
    Beamlink& operator=(const Beamlink& other);
    // Stops and joins the thread, then closes the connection.
    ~Beamlink() override;

    // Asks the thread to stop, wakes its sleep, connect or exchange, disconnects and joins
    // it (unless called from the thread itself), whatever wait says. Returns promptly. Any thread.
    vl_status stop(bool wait = false) override;
    int32_t run() override;

    // Connects to host:port. VL_STATUS_OPERATION_FAILED when already connected (the first
    // connection stays), VL_STATUS_INVALID_ARGUMENT for a port outside 1..65535.
    virtual bool connect(const vell::VLString& host, int32_t port);
    /* The calling thread drives the client from now on: the hand-over to a thread that did
     * not connect it. */
    void adoptDriverThread() noexcept { m_driver.adoptCurrentThread(); }
    // Closes the connection; true when the last status is 0 (the status is not changed).
    virtual bool disconnect();
    // Request 256; the text holds fields 3 and 4 of the reply joined by one blank.
    virtual bool getVersionInfo(vell::VLString& text);
    // Request 257 (the projector program ends); the result is field 1 of the reply.
    virtual bool shutdown();

    bool isConnected() const;
    // Host and port for the background thread.
    void setConnectionParameters(const vell::VLString& host, int32_t port);
    vell::VLString host() const;
    int32_t port() const;
    vl_status status() const noexcept { return m_status.load(); }
    int32_t getFilter() const noexcept { return m_filter; }
    void setFilter(int32_t bits) noexcept { m_filter = bits; }
    // "host:port" while connected, else empty.
    vell::VLString getServerName() const;
    // What the projector did with the last command (reply field 2, beamcore::RequestOutcome);
    // OUTCOME_APPLIED when the reply did not say.
    int32_t lastOutcome() const noexcept { return m_lastOutcome; }
    // Why the projector did not apply the last command, in its own words (reply field 5, read
    // by beamcore::readOutcomeReason); empty when it did not say, as older projectors never do.
    // The driving thread only.
    const vell::VLString& lastOutcomeReason() const noexcept { return m_lastOutcomeReason; }
    // What the content the projector shows told, as the last reply said (reply fields 6 and 7,
    // read by beamcore::readContentNotes): empty when it said nothing, as older projectors never
    // do. The driving thread only.
    const beamcore::ContentNotes& lastContentNotes() const noexcept { return m_lastContentNotes; }
    void setConnectTimeoutMs(int32_t ms) noexcept { m_connectTimeoutMs = ms; }
    void setReplyTimeoutMs(int32_t ms) noexcept { m_replyTimeoutMs = ms; }
    // For connections made after the call.
    void setSendTimeoutMs(int32_t ms) noexcept { m_sendTimeoutMs = ms; }
    /* Set before the first connect: a connection is made only while check() holds, and kept
     * only when it still holds once the connect has succeeded, before anything is sent; else
     * connect fails with VL_STATUS_NOT_OWNER. For a projector that a program started for
     * itself: what else listens on its port (the port taken while it started, or once it ended)
     * is never spoken to. check runs on the connecting thread. */
    void setPeerCheck(std::function<bool()> check) { m_peerCheck = std::move(check); }

    // Status and queries (never collected into a transaction).
    // Request 525: on success the cached status is replaced and valid; returns the validity.
    bool updateDisplayStatus();
    // Request 531: as updateDisplayStatus, then copies the cached status out.
    bool getDisplaySettings(DisplayStatus& status);
    // Refreshes when asked or when no valid status is cached, then copies it out; returns
    // the validity.
    bool getDisplayStatus(DisplayStatus& status, bool refresh);
    const DisplayStatus& displayStatus() const noexcept { return m_cached; }
    DisplayStatus& displayStatus() noexcept { return m_cached; }
    bool isDisplayStatusValid() const noexcept { return m_cachedValid; }
    // From the cached status, fetched first when not valid; false for a region outside 0..3.
    bool getDisplayFont(int region, DisplayFont& font);
    bool getDisplayTransition(DisplayTransition& transition);
    bool getBackgroundColor(beamcore::Color& color);
    bool getHAlign(int region, int& value);
    bool getVAlign(int region, int& value);
    bool mediaGetVolume(int& value);

    // Commands. transition, when given and "Transitions" (0x10) is clear, rides along as
    // fields 39 and 40.
    bool setText(const vell::VLString& body, const vell::VLString& header, const vell::VLString& footer,
                 const DisplayTransition* transition = nullptr);
    bool setText(const vell::VLString& text, int region, const DisplayTransition* transition = nullptr);
    bool showAlert(const vell::VLString& text, int32_t displayMs, const DisplayTransition* transition = nullptr);
    bool setHAlign(int region, int alignment, const DisplayTransition* transition = nullptr);
    bool setVAlign(int region, int alignment, const DisplayTransition* transition = nullptr);
    bool setTextColor(int region, beamcore::Color color, const DisplayTransition* transition = nullptr);
    bool setTextStyle(int region, const vell::VLString& face, uint32_t style, double firstSize, double size,
                      const DisplayTransition* transition = nullptr);
    bool setBackgroundColor(beamcore::Color color, const DisplayTransition* transition = nullptr);
    bool setDisplayActive(bool active);
    bool setDisplayBlack(bool black, const DisplayTransition* transition = nullptr);
    bool setDisplayFreeze(bool frozen);
    // The new default transition (523 with 17 = 0). The name is the protocol's.
    bool setTransistion(int32_t type, int32_t durationMs);
    // The transition of the next change only (523 with 17 = 1).
    bool setNextDisplayTransition(const DisplayTransition& transition);
    // An empty path or "none" clears the image; an existing file is sent whole.
    bool setBackgroundImage(const vell::VLString& path, int32_t mode, const DisplayTransition* transition = nullptr);
    // The projector opens the path itself (no bytes sent).
    bool setLocalBackgroundImage(const vell::VLString& path, const DisplayTransition* transition = nullptr);
    bool setForegroundImage(const vell::VLString& path, int32_t mode, const DisplayTransition* transition = nullptr);
    // The picture's bytes given, named by path (the projector takes the kind from the name):
    // nothing is read, so a picture whose file went since it was read is sent all the same.
    bool setBackgroundImage(const vell::VLString& path, const vell::VLBytes& bytes, int32_t mode,
                            const DisplayTransition* transition = nullptr);
    bool setForegroundImage(const vell::VLString& path, const vell::VLBytes& bytes, int32_t mode,
                            const DisplayTransition* transition = nullptr);
    bool mediaOpen(const vell::VLString& pathOrUrl);
    bool mediaCommand(int32_t subcommand, int32_t value);
    bool mediaPlay() { return mediaCommand(beamcore::MEDIA_PLAY, 0); }
    bool mediaPause() { return mediaCommand(beamcore::MEDIA_PAUSE, 0); }
    bool mediaStop() { return mediaCommand(beamcore::MEDIA_STOP, 0); }
    bool mediaSetVolume(int32_t volume) { return mediaCommand(beamcore::MEDIA_VOLUME, volume); }
    bool mediaSeek(int32_t positionMs) { return mediaCommand(beamcore::MEDIA_SEEK, positionMs); }
    bool pptCommand(int32_t subcommand) { return sendSubcommand(beamcore::CMD_PPT_COMMAND, subcommand, std::nullopt); }
    bool pptCommand(int32_t subcommand, const vell::VLValue& value)
    {
        return sendSubcommand(beamcore::CMD_PPT_COMMAND, subcommand, value);
    }
    bool pptOpen(const vell::VLString& path) { return pptCommand(beamcore::PPT_OPEN, vell::VLValue(path)); }
    bool pptClose() { return pptCommand(beamcore::PPT_CLOSE); }
    bool browserCommand(int32_t subcommand)
    {
        return sendSubcommand(beamcore::CMD_BROWSER_COMMAND, subcommand, std::nullopt);
    }
    bool browserCommand(int32_t subcommand, const vell::VLValue& value)
    {
        return sendSubcommand(beamcore::CMD_BROWSER_COMMAND, subcommand, value);
    }
    bool browserOpen(const vell::VLString& url) { return browserCommand(beamcore::BROWSER_OPEN, vell::VLValue(url)); }
    bool browserClose() { return browserCommand(beamcore::BROWSER_CLOSE); }
    // 530 with the cached status, parts of status merged in as the filter allows; the
    // cached status's validity becomes the result.
    bool setDisplaySettings(const DisplayStatus& status);
    // 531, then 530 with the region font ("Text Styles" clear) or the default transition replaced.
    bool setDisplayFont(int region, const DisplayFont& font);
    bool setDisplayTransition(const DisplayTransition& transition);

    // Transactions: between begin and end, commands are collected (each reports true) and
    // end sends them as one request 269, optionally with the transition of the whole change.
    // Commands that together pass one message's size (a picture and its background picture)
    // go as several requests 269 in their order, each within the cap: what was collected
    // before a command that would not fit is sent first, and only the last carries the
    // transition. A collected command that already went cannot be cancelled, and a request
    // that failed on the way makes end report failure. The first of those requests that was
    // not applied answers for the whole, as the projector's first item not applied answers for
    // one request: end leaves its status, lastOutcome and lastOutcomeReason, whatever the
    // later ones answered.
    // While they are collected, the cached status's black flag follows them as the projector
    // will apply them: a collected command that ends black (beamcore::endsBlack) clears it, so
    // a 530 built from the cached status after it brings no black back. Cancel, and an end
    // that never reached the projector, put the cached status back as it was at begin.
    bool beginTransaction();
    bool cancelTransaction();
    bool endTransaction(const DisplayTransition* transition = nullptr);
    bool isInTransaction() const noexcept { return m_inTransaction; }

protected:
    // One exchange: the id becomes the request id of command; the reply replaces message.
    bool sendAndReceive(vell::VLMsg& message, uint32_t command);
    // A command: collected while a transaction is open, else exchanged; the status becomes
    // reply field 1 and a reply carrying the status updates the cached one.
    bool sendAndReceiveStatus(vell::VLMsg& message, uint32_t command);

private:
    bool setStatus(vl_status status) noexcept;
    bool filtered(int32_t bit) const noexcept { return (m_filter & bit) != 0; }
    void appendTransition(vell::VLMsg& request, const DisplayTransition* transition) const;
    bool sendCommand(vell::VLMsg request, uint32_t command) { return sendAndReceiveStatus(request, command); }
    bool sendValue(uint32_t command, const vell::VLValue& value, const DisplayTransition* transition);
    bool sendRegionValue(int32_t filterBit, uint32_t command, int region, int32_t value,
                         const DisplayTransition* transition);
    bool sendSubcommand(uint32_t command, int32_t subcommand, const std::optional<vell::VLValue>& value);
    bool sendImage(const vell::VLString& path, int32_t mode, const DisplayTransition* transition,
                   uint32_t setCommand, uint32_t clearCommand);
    bool sendImageBytes(const vell::VLString& path, vell::VLBytes bytes, int32_t mode,
                        const DisplayTransition* transition, uint32_t setCommand, uint32_t clearCommand);
    // The most bytes an image may have: it travels in one frame with the request's other fields.
    uint32_t maxImageBytes() const;
    bool readResult(const vell::VLMsg& reply);
    // Collects request into the open transaction; what was collected goes first when the two
    // would not fit one message together.
    bool collect(vell::VLMsg& request, uint32_t command);
    // Sends what the open transaction collected as one request 269, transaction left open.
    bool sendPending();
    // The most bytes a request 269 may have: room stays for the transition end adds.
    uint64_t maxTransactionBytes() const;
    bool ensureStatus();
    // Who connects: a caller, or the keep-alive thread (which gives up once it is stopped).
    enum class Connector { caller, keepAliveThread };
    bool connectTo(const vell::VLString& host, int32_t port, Connector connector);
    // Wakes and lets go of the connection; an exchange in progress fails at once.
    void closeConnection();
    vell::VLMsgSocket currentSocket() const;
    void copyFrom(const Beamlink& other);

    mutable std::mutex m_stateMutex; // guards m_socket, m_connecting, m_host, m_port
    vell::VLMsgSocket m_socket;
    vell::VLTcpSocket* m_connecting = nullptr; // a connect in progress, woken by stop()
    std::atomic<vl_status> m_status{VL_STATUS_SUCCESS};
    vell::VLString m_host;
    int32_t m_port = 0;
    DisplayStatus m_cached;
    DisplayStatus m_beforeTransaction; // the cached status when the open transaction began
    bool m_cachedValid = false;
    vell::VLMsg m_pending;
    uint64_t m_pendingBytes = 0;   // the frame bytes of m_pending, as measured item by item
    bool m_pendingSendFailed = false; // a part of the open transaction went and failed
    // The answer of the first part of the open transaction that went and was not applied.
    struct PartAnswer {
        vl_status status = VL_STATUS_SUCCESS;
        int32_t outcome = beamcore::OUTCOME_APPLIED;
        vell::VLString reason;
    };
    std::optional<PartAnswer> m_refusedPart;
    bool m_inTransaction = false;
    int32_t m_filter = 0;
    std::atomic<int32_t> m_lastOutcome{beamcore::OUTCOME_APPLIED};
    vell::VLString m_lastOutcomeReason;
    beamcore::ContentNotes m_lastContentNotes;
    std::function<bool()> m_peerCheck; // empty: every peer on the port
    int32_t m_connectTimeoutMs = kDefaultConnectTimeoutMs;
    int32_t m_replyTimeoutMs = kDefaultReplyTimeoutMs;
    int32_t m_sendTimeoutMs = kDefaultSendTimeoutMs;
    vell::VLThreadOwner m_driver; // the thread that drives requests and transactions
};

#endif
