// The projector command client: connection, checked exchanges, commands, transactions, the
// filter merge of the display settings and the keep-alive thread.
#include "beamlink.h"

#include <Beamcore/projectorrequests.h>
#include <Hearth/tcpclient.h>

#include <vellrt/vlfile.h>
#include <vellrt/vlmsgcodec.h>
#include <vellrt/vlsocket.h>

#include <memory>
#include <utility>

using namespace beamcore;
using vell::VLMsg;
using vell::VLString;
using vell::VLValue;

// Drives one projector over a message socket. Commands are built as messages, held back or trimmed
// by the filter, and handed to sendAndReceiveStatus, which exchanges them at once or, between
// beginTransaction and endTransaction, collects them into one request. Each exchange runs in
// sendAndReceive under the object lock, so the keep-alive sent from run() cannot fall between a
// request and its reply. The shorter m_stateMutex guards only the socket, the connecting socket,
// host and port; closeConnection needs no other lock, which lets another thread break off a
// blocked exchange. Replies feed the status code, the last outcome and the cached display status,
// from which setDisplaySettings builds its next request.
Beamlink::Beamlink() = default;

Beamlink::Beamlink(const Beamlink& other) : VLThread(other) { copyFrom(other); }

// The old connection is closed before the new host and port come in, so getServerName never pairs
// the new address with a socket connected to the old one. Assigning a client to itself must not
// close its connection, hence the test.
Beamlink& Beamlink::operator=(const Beamlink& other)
{
    if (this != &other) {
        VLThread::operator=(other);
        closeConnection();
        copyFrom(other);
    }
    return *this;
}

// Host and port pass through locals so that the two mutexes are held one after the other, never
// together: two clients assigned to each other on two threads cannot deadlock here.
void Beamlink::copyFrom(const Beamlink& other)
{
    VLString host;
    int32_t port;
    {
        std::lock_guard guard(other.m_stateMutex);
        host = other.m_host;
        port = other.m_port;
    }
    {
        std::lock_guard guard(m_stateMutex);
        m_host = host;
        m_port = port;
    }
    m_status = other.m_status.load();
    m_cached = other.m_cached;
    m_cachedValid = other.m_cachedValid;
    m_filter = other.m_filter;
    m_connectTimeoutMs = other.m_connectTimeoutMs;
    m_replyTimeoutMs = other.m_replyTimeoutMs;
    m_sendTimeoutMs = other.m_sendTimeoutMs;
    m_peerCheck = other.m_peerCheck;
}

// Inside a destructor the virtual call resolves to Beamlink's own stop, even for a derived object,
// whose part is already gone by then.
Beamlink::~Beamlink()
{
    // run() uses this object's members: the thread must be gone before they are.
    stop(true);
    closeConnection();
}

// Stores the code and turns it into the boolean result in one step, so an error path can end with
// a single return statement: setStatus(VL_STATUS_CLOSED) yields false.
bool Beamlink::setStatus(vl_status status) noexcept
{
    m_status = status;
    return status == VL_STATUS_SUCCESS;
}

// The copy refers to the same connection, so an exchange can block on it without holding
// m_stateMutex, while closeConnection takes that mutex and shuts the connection down under it.
vell::VLMsgSocket Beamlink::currentSocket() const
{
    std::lock_guard guard(m_stateMutex);
    return m_socket;
}

void Beamlink::closeConnection()
{
    std::lock_guard guard(m_stateMutex);
    // Shutting down wakes an exchange blocked on the socket; the descriptor is closed when
    // the last holder (that exchange's copy, or this) lets go.
    if (m_socket.socket())
        m_socket.shutdown();
    m_socket.detach();
}

// ---- Connection and thread ----

bool Beamlink::connect(const VLString& host, int32_t port)
{
    // The thread that connects is the one that goes on to drive the requests.
    m_driver.adoptCurrentThread();
    return connectTo(host, port, Connector::caller);
}

// Three stages: a first check under the object lock, the slow connect without it, then a second
// check under the lock before the socket is published. On failure the new socket goes with its
// unique_ptr, and m_socket, m_host and m_port stay as they were.
bool Beamlink::connectTo(const VLString& host, int32_t port, Connector connector)
{
    {
        vell::VLObjectLock guard(*this);
        if (isConnected())
            return setStatus(VL_STATUS_OPERATION_FAILED);
    }
    if (port < 1 || port > 65535)
        return setStatus(VL_STATUS_INVALID_ARGUMENT);
    if (m_peerCheck && !m_peerCheck())
        return setStatus(VL_STATUS_NOT_OWNER);

    // The suite's client helper sets the time limits: connect, send (a projector that stops
    // reading cannot hold a large image's send, the keep-alive behind it, for ever), frame.
    util::TcpClientOptions options;
    options.connectTimeoutMs = m_connectTimeoutMs;
    options.sendTimeoutMs = m_sendTimeoutMs;
    // The connect runs without the object lock, so stop() and other callers never wait for
    // its time limit; stop() reaches the socket through m_connecting to wake it.
    auto socket = std::make_unique<vell::VLTcpSocket>();
    vl_status status = socket->open();
    if (status == VL_STATUS_SUCCESS) {
        {
            // The pointer is published before runnable() is asked. A stop() that came earlier is
            // seen by that test; one that comes later finds m_connecting and shuts it down.
            std::lock_guard guard(m_stateMutex);
            m_connecting = socket.get();
        }
        // Only the keep-alive thread depends on runnable(); a caller's connect has nothing to do
        // with whether the background thread runs.
        const bool stopped = connector == Connector::keepAliveThread && !runnable();
        status = stopped ? VL_STATUS_CLOSED : util::connectTcp(*socket, host, port, options);
        // The pointer is cleared under the mutex before the socket can be moved or destroyed, so
        // stop() never calls shutdown through a dangling pointer.
        std::lock_guard guard(m_stateMutex);
        m_connecting = nullptr;
    }
    if (status != VL_STATUS_SUCCESS)
        return setStatus(status);
    // Whoever listened there may have gone while the connect ran, and another program taken
    // the port: checked again before a byte is sent, the connection reached the one checked.
    if (m_peerCheck && !m_peerCheck())
        return setStatus(VL_STATUS_NOT_OWNER);

    // Held from the second check to the end: of two callers whose connects both succeeded, the
    // first to get here attaches its socket and the other drops its own.
    vell::VLObjectLock guard(*this);
    if (isConnected()) // another caller connected meanwhile; keep that connection
        return setStatus(VL_STATUS_OPERATION_FAILED);
    {
        // Lock order: m_stateMutex is taken inside the object lock, never the other way round.
        // isConnected() locks this same non-recursive mutex, so it has to be asked before this
        // scope, not within it.
        std::lock_guard state(m_stateMutex);
        util::attachMessageSocket(std::move(socket), options, m_socket);
        m_host = host;
        m_port = port;
    }
    return setStatus(VL_STATUS_SUCCESS);
}

bool Beamlink::disconnect()
{
    closeConnection(); // first, so an exchange holding the object lock ends at once
    vell::VLObjectLock guard(*this);
    // A connectTo that finished between the first close and the object lock may have attached a
    // new connection; this second close ends that one too.
    closeConnection();
    return status() == VL_STATUS_SUCCESS;
}

bool Beamlink::isConnected() const
{
    std::lock_guard guard(m_stateMutex);
    return m_socket.isConnected();
}

void Beamlink::setConnectionParameters(const VLString& host, int32_t port)
{
    std::lock_guard guard(m_stateMutex);
    m_host = host;
    m_port = port;
}

VLString Beamlink::host() const
{
    std::lock_guard guard(m_stateMutex);
    return m_host;
}

int32_t Beamlink::port() const
{
    std::lock_guard guard(m_stateMutex);
    return m_port;
}

// The test and the formatting share one lock, so the text belongs to the connection that was
// tested. The members are read directly because host() and port() would lock the mutex a second
// time. Host "hall" and port 8000 give "hall:8000".
VLString Beamlink::getServerName() const
{
    std::lock_guard guard(m_stateMutex);
    if (!m_socket.isConnected())
        return VLString();
    return VLString::format("%s:%d", m_host.toUtf8().c_str(), int(m_port));
}

vl_status Beamlink::stop(bool /*wait*/)
{
    VLThread::stop(false); // runnable() turns false and the thread's sleep wakes
    // Wake a connect or an exchange until the thread has ended: a connect that began just
    // after a wake is caught by the next one.
    for (;;) {
        {
            std::lock_guard guard(m_stateMutex);
            if (m_connecting)
                m_connecting->shutdown();
        }
        disconnect();
        // A timeout means the thread still runs after 50 ms, so the loop shuts down whatever it
        // may have begun since the last round. Any other answer ends the loop.
        const vl_status waited = waitUntilStopped(50);
        if (waited != VL_STATUS_TIMEOUT)
            break;
    }
    return VLThread::stop(true);
}

// While connected, pass counts 1, 2, up to 49 and then 0, so the keep-alive goes out on the
// fiftieth connected pass, not on the first. Passes without a connection leave the counter alone.
int32_t Beamlink::run()
{
    int pass = 0;
    while (runnable()) {
        if (isConnected()) {
            pass = (pass + 1) % kKeepAlivePasses;
            VLString version;
            if (pass == 0 && !getVersionInfo(version))
                disconnect();
        } else {
            // An empty host or port 0 means there is no target yet: the thread idles one pass at a
            // time until connect or setConnectionParameters supplies one.
            const VLString target = host();
            const int32_t targetPort = port();
            if (!target.isEmpty() && targetPort != 0) {
                connectTo(target, targetPort, Connector::keepAliveThread);
                // A failed attempt waits here and again at the end of the pass: 4000 + 1000 ms, so
                // 5 s lie between the end of one attempt and the start of the next.
                if (!isConnected() && !sleepUnlessStopped(kRetryMs))
                    break;
            }
        }
        if (!sleepUnlessStopped(kPassMs))
            break;
    }
    return 0;
}

// ---- Exchanges ----

bool Beamlink::sendAndReceive(VLMsg& message, uint32_t command)
{
    // Held until the reply is in. Two requests interleaved on one stream could each pick up the
    // other's reply, which would fail the id check and cost the connection.
    vell::VLObjectLock guard(*this);
    vell::VLMsgSocket socket = currentSocket();
    if (!socket.isConnected())
        return setStatus(VL_STATUS_OPERATION_FAILED);
    message.setId(requestId(command));
    vl_status status = socket.send(message);
    if (status != VL_STATUS_SUCCESS) {
        // A frame over the cap is refused before a byte goes out: the stream is still in step.
        if (status != VL_STATUS_TOO_LARGE)
            closeConnection();
        return setStatus(status);
    }
    status = socket.receive(message, m_replyTimeoutMs);
    if (status == VL_STATUS_SUCCESS && !isReplyIdFor(message.id(), command))
        status = VL_STATUS_BAD_REPLY;
    // No reply, a broken one or one for something else: a reply may still be in flight and
    // would answer the next request, so only a new connection is safe.
    if (status != VL_STATUS_SUCCESS)
        closeConnection();
    return setStatus(status);
}

bool Beamlink::readResult(const VLMsg& reply)
{
    // The result field is required, the others fall back to defaults. When it is missing the
    // method returns before touching the last outcome, reason and notes, which then still describe
    // an earlier reply; the connection stays open, as the exchange itself was in step.
    const VLValue* result = reply.findValue(FLD_RESULT);
    if (!result)
        return setStatus(VL_STATUS_BAD_REPLY);
    m_lastOutcome = reply.getInt(FLD_OUTCOME, OUTCOME_APPLIED);
    m_lastOutcomeReason = readOutcomeReason(reply);
    m_lastContentNotes = readContentNotes(reply);
    return setStatus(result->toUInt());
}

bool Beamlink::sendAndReceiveStatus(VLMsg& message, uint32_t command)
{
    VL_ASSERT_OWNING_THREAD(m_driver);
    // Asked before the transaction test, so a command given without a connection fails at once
    // instead of being collected.
    if (!isConnected())
        return setStatus(VL_STATUS_OPERATION_FAILED);
    if (m_inTransaction)
        return collect(message, command);
    if (!sendAndReceive(message, command))
        return false;
    const bool ok = readResult(message);
    // Only a reply with all three of these fields is taken as carrying the display status; any
    // other leaves the cache alone. The update does not depend on the result, so a refused command
    // that still reports the status refreshes the cache too.
    if (message.hasField(FLD_TYPE) && message.hasField(37) && message.hasField(38))
        m_cached.updateFromMsg(message);
    return ok;
}

// With a frame cap of 16 MiB this is 16,777,216 - 65,536 = 16,711,680 bytes.
uint64_t Beamlink::maxTransactionBytes() const { return currentSocket().maxFrameBytes() - kImageFrameReserve; }

bool Beamlink::collect(VLMsg& request, uint32_t command)
{
    // Measured alone, an item counts its own frame header, which is more than it takes nested:
    // the sum never falls short of the request's real size.
    const uint64_t itemBytes = vell::VLMsgCodec::frameBytes(request);
    // The field count lets the first item in whatever its size, since sending an empty request
    // ahead of it would gain no room. With a limit of 16,711,680 bytes, a second item of 9,000,000
    // after a first of the same size makes 18,000,000, so the first goes out alone.
    if (m_pending.getFieldCount() > 0 && m_pendingBytes + itemBytes > maxTransactionBytes()) {
        // A picture and its background picture each fit one message but not both: each goes
        // in a request of its own, in their order, rather than one that no projector takes.
        if (!sendPending())
            m_pendingSendFailed = true;
        // The item is dropped when the connection is gone. Even if the keep-alive thread connects
        // again before the end, m_pendingSendFailed still makes endTransaction return false.
        if (!isConnected())
            return false;
        // Both are tested because a projector can answer with a success status and yet an outcome
        // other than applied. Once set, m_refusedPart is not overwritten, so the first refusal
        // stays.
        if (!m_refusedPart && (status() != VL_STATUS_SUCCESS || m_lastOutcome != OUTCOME_APPLIED))
            m_refusedPart = PartAnswer{status(), m_lastOutcome, m_lastOutcomeReason};
    }
    // This moves the request's content into m_pending, so its size has to be measured before this
    // point.
    appendTransactionItem(m_pending, std::move(request), command);
    m_pendingBytes += itemBytes;
    // The projector applies the items in order: a 530 collected after a text or picture
    // must not carry the black that item ends.
    if (endsBlack(command))
        m_cached.clearFlag(DS_BLACK);
    return true; // queued
}

bool Beamlink::sendPending()
{
    // m_pending is emptied before the send, so a part that fails on the way is not sent a second
    // time by endTransaction.
    VLMsg request = std::exchange(m_pending, VLMsg());
    m_pendingBytes = vell::VLMsgCodec::kHeaderBytes;
    // The black state the collected items leave is the projector's once they went: the
    // cached status before them no longer says what it shows.
    const DisplayStatus collected = m_cached;
    if (!sendAndReceive(request, CMD_TRANSACTION))
        return false;
    const bool ok = readResult(request);
    if (request.hasField(FLD_TYPE) && request.hasField(37) && request.hasField(38))
        m_cached.updateFromMsg(request);
    else
        m_cached = collected;
    // This part can no longer be taken back, so the state after it becomes the one that a cancel
    // or a failed end restores.
    m_beforeTransaction = m_cached;
    return ok;
}

// ---- Status and queries ----

bool Beamlink::getVersionInfo(VLString& text)
{
    text.clear();
    VLMsg message;
    // Goes straight to sendAndReceive, past the driving-thread check and the transaction, which is
    // what allows run() to use it as the keep-alive from the background thread.
    if (!sendAndReceive(message, CMD_GET_VERSION))
        return false;
    // The blank is added only between two non-empty pieces: "Projector" and "2.1" give "Projector
    // 2.1", while an empty first piece gives just "2.1".
    for (uint32_t field : {FLD_VERSION_TEXT_1, FLD_VERSION_TEXT_2}) {
        const VLString piece = message.getString(field);
        if (!text.isEmpty() && !piece.isEmpty())
            text += u' ';
        text += piece;
    }
    return true;
}

bool Beamlink::shutdown()
{
    VLMsg message;
    return sendAndReceive(message, CMD_SHUTDOWN) && readResult(message);
}

bool Beamlink::updateDisplayStatus()
{
    VL_ASSERT_OWNING_THREAD(m_driver);
    // Cleared before asking, so a failed query leaves the old values in m_cached but marks them as
    // not valid. The query is sent at once even in an open transaction, ahead of the commands
    // still waiting in it.
    m_cachedValid = false;
    VLMsg message;
    if (sendAndReceive(message, CMD_GET_STATUS) && readResult(message)) {
        m_cached.readFromMsg(message);
        m_cachedValid = true;
    }
    return m_cachedValid;
}

bool Beamlink::getDisplaySettings(DisplayStatus& status)
{
    VL_ASSERT_OWNING_THREAD(m_driver);
    m_cachedValid = false;
    VLMsg message;
    if (sendAndReceive(message, CMD_GET_SETTINGS) && readResult(message)) {
        m_cached.readFromMsg(message);
        m_cachedValid = true;
        // The caller's object is written only on success, unlike in getDisplayStatus, which copies
        // the cached values out even when the refresh failed.
        status = m_cached;
    }
    return m_cachedValid;
}

bool Beamlink::getDisplayStatus(DisplayStatus& status, bool refresh)
{
    if (refresh || !m_cachedValid)
        updateDisplayStatus();
    status = m_cached;
    return m_cachedValid;
}

// Makes at most one query. A failed one does not stop the getters: they answer from whatever
// m_cached holds, and isDisplayStatusValid() tells whether that is current.
bool Beamlink::ensureStatus()
{
    if (!m_cachedValid)
        updateDisplayStatus();
    return true;
}

bool Beamlink::getDisplayFont(int region, DisplayFont& font)
{
    ensureStatus();
    return m_cached.getDisplayFont(region, font);
}

bool Beamlink::getDisplayTransition(DisplayTransition& transition)
{
    ensureStatus();
    m_cached.getDisplayTransition(transition);
    return true;
}

bool Beamlink::getBackgroundColor(Color& color)
{
    ensureStatus();
    color = m_cached.colorPageBackground();
    return true;
}

bool Beamlink::getHAlign(int region, int& value)
{
    ensureStatus();
    value = m_cached.displayFont(region).hAlign();
    return DisplayRegion::isValid(region);
}

bool Beamlink::getVAlign(int region, int& value)
{
    ensureStatus();
    value = m_cached.displayFont(region).vAlign();
    return DisplayRegion::isValid(region);
}

bool Beamlink::mediaGetVolume(int& value)
{
    ensureStatus();
    value = m_cached.getMediaVolume();
    return true;
}

// ---- Commands ----

void Beamlink::appendTransition(VLMsg& request, const DisplayTransition* transition) const
{
    // The filter drops only the transition; the command it would ride on still goes.
    if (transition && !filtered(FILTER_TRANSITIONS))
        beamcore::appendTransition(request, *transition);
}

bool Beamlink::setText(const VLString& body, const VLString& header, const VLString& footer,
                       const DisplayTransition* transition)
{
    // A filtered header or footer is left out of the list rather than sent as an empty text, so
    // the request says nothing about that region. The body is always included.
    std::vector<RegionText> texts{{REGION_BODY, body}};
    if (!filtered(FILTER_HEADERS))
        texts.push_back({REGION_HEADER, header});
    if (!filtered(FILTER_FOOTERS))
        texts.push_back({REGION_FOOTER, footer});
    VLMsg request;
    buildSetText(request, texts);
    appendTransition(request, transition);
    return sendCommand(std::move(request), CMD_SET_TEXT);
}

bool Beamlink::setText(const VLString& text, int region, const DisplayTransition* transition)
{
    VLMsg request;
    buildSetText(request, {{region, text}});
    appendTransition(request, transition);
    return sendCommand(std::move(request), CMD_SET_TEXT);
}

bool Beamlink::showAlert(const VLString& text, int32_t displayMs, const DisplayTransition* transition)
{
    VLMsg request;
    if (!filtered(FILTER_ALERTS)) {
        buildAlert(request, text, displayMs);
        appendTransition(request, transition);
    }
    return sendCommand(std::move(request), CMD_SHOW_ALERT);
}

// The caller names the filter bit that governs its command. A filtered call returns before
// anything is built, so the status of the previous command stays.
bool Beamlink::sendRegionValue(int32_t filterBit, uint32_t command, int region, int32_t value,
                               const DisplayTransition* transition)
{
    if (filtered(filterBit))
        return true;
    VLMsg request;
    buildRegionValue(request, region, value);
    appendTransition(request, transition);
    return sendCommand(std::move(request), command);
}

bool Beamlink::setHAlign(int region, int alignment, const DisplayTransition* transition)
{
    return sendRegionValue(FILTER_TEXT_STYLES, CMD_SET_HALIGN, region, alignment, transition);
}

bool Beamlink::setVAlign(int region, int alignment, const DisplayTransition* transition)
{
    return sendRegionValue(FILTER_TEXT_STYLES, CMD_SET_VALIGN, region, alignment, transition);
}

bool Beamlink::setTextColor(int region, Color color, const DisplayTransition* transition)
{
    return sendRegionValue(FILTER_TEXT_COLORS, CMD_SET_TEXT_COLOR, region, static_cast<int32_t>(color), transition);
}

bool Beamlink::setTextStyle(int region, const VLString& face, uint32_t style, double firstSize, double size,
                            const DisplayTransition* transition)
{
    if (filtered(FILTER_TEXT_STYLES))
        return true;
    VLMsg request;
    buildTextStyle(request, region, face, style, firstSize, size);
    appendTransition(request, transition);
    return sendCommand(std::move(request), CMD_SET_TEXT_STYLE);
}

bool Beamlink::sendValue(uint32_t command, const VLValue& value, const DisplayTransition* transition)
{
    VLMsg request;
    buildValue(request, value);
    appendTransition(request, transition);
    return sendCommand(std::move(request), command);
}

bool Beamlink::setBackgroundColor(Color color, const DisplayTransition* transition)
{
    return filtered(FILTER_BACKGROUND_COLORS)
           || sendValue(CMD_SET_BACKGROUND_COLOR, VLValue(static_cast<uint32_t>(color)), transition);
}

bool Beamlink::setDisplayActive(bool active)
{
    return sendValue(CMD_SET_ACTIVE, VLValue(int32_t(active ? 1 : 0)), nullptr);
}

bool Beamlink::setDisplayBlack(bool black, const DisplayTransition* transition)
{
    return sendValue(CMD_SET_BLACK, VLValue(int32_t(black ? 1 : 0)), transition);
}

bool Beamlink::setDisplayFreeze(bool frozen)
{
    return sendValue(CMD_SET_FREEZE, VLValue(int32_t(frozen ? 1 : 0)), nullptr);
}

bool Beamlink::setTransistion(int32_t type, int32_t durationMs)
{
    if (filtered(FILTER_TRANSITIONS))
        return true;
    VLMsg request;
    buildSetTransition(request, DisplayTransition(type, durationMs), TRANSITION_KIND_DEFAULT);
    return sendCommand(std::move(request), CMD_SET_TRANSITION);
}

bool Beamlink::setNextDisplayTransition(const DisplayTransition& transition)
{
    if (filtered(FILTER_TRANSITIONS))
        return true;
    VLMsg request;
    buildSetTransition(request, transition, TRANSITION_KIND_NEXT);
    return sendCommand(std::move(request), CMD_SET_TRANSITION);
}

uint32_t Beamlink::maxImageBytes() const { return currentSocket().maxFrameBytes() - kImageFrameReserve; }

bool Beamlink::sendImage(const VLString& path, int32_t mode, const DisplayTransition* transition,
                         uint32_t setCommand, uint32_t clearCommand)
{
    if (!isConnected()) // before reading a file that could not be sent anyway
        return setStatus(VL_STATUS_OPERATION_FAILED);
    VLMsg request;
    if (path.isEmpty() || path == VLString("none"))
        return sendCommand(std::move(request), clearCommand);
    vell::VLBytes bytes;
    // Passing the limit makes an oversized file come back as VL_STATUS_TOO_LARGE, which is
    // reported as such; other read failures end as VL_STATUS_NOT_FOUND below.
    const vl_status read = vell::VLFile::readAll(path, bytes, maxImageBytes());
    if (read == VL_STATUS_TOO_LARGE)
        return setStatus(VL_STATUS_TOO_LARGE);
    if (read != VL_STATUS_SUCCESS || !vell::VLFileInfo::isFile(path))
        return setStatus(VL_STATUS_NOT_FOUND);
    return sendImageBytes(path, std::move(bytes), mode, transition, setCommand, clearCommand);
}

bool Beamlink::sendImageBytes(const VLString& path, vell::VLBytes bytes, int32_t mode,
                              const DisplayTransition* transition, uint32_t setCommand, uint32_t clearCommand)
{
    if (!isConnected())
        return setStatus(VL_STATUS_OPERATION_FAILED);
    VLMsg request;
    // The path decides, not the bytes: an empty path or "none" clears the image even when bytes
    // were given.
    if (path.isEmpty() || path == VLString("none"))
        return sendCommand(std::move(request), clearCommand);
    // The image travels in one frame; a larger one is refused here, before anything is sent,
    // instead of breaking the connection.
    if (bytes.size() > maxImageBytes())
        return setStatus(VL_STATUS_TOO_LARGE);
    buildImage(request, path, std::move(bytes), mode);
    appendTransition(request, transition);
    return sendCommand(std::move(request), setCommand);
}

bool Beamlink::setBackgroundImage(const VLString& path, int32_t mode, const DisplayTransition* transition)
{
    if (filtered(FILTER_BACKGROUND_IMAGES))
        return true;
    return sendImage(path, mode, transition, CMD_SET_BACKGROUND_IMAGE, CMD_CLEAR_BACKGROUND_IMAGE);
}

bool Beamlink::setForegroundImage(const VLString& path, int32_t mode, const DisplayTransition* transition)
{
    if (filtered(FILTER_IMAGES))
        return true;
    return sendImage(path, mode, transition, CMD_SET_FOREGROUND_IMAGE, CMD_CLEAR_FOREGROUND_IMAGE);
}

bool Beamlink::setBackgroundImage(const VLString& path, const vell::VLBytes& bytes, int32_t mode,
                                  const DisplayTransition* transition)
{
    if (filtered(FILTER_BACKGROUND_IMAGES))
        return true;
    // The by-value parameter takes its own copy, which the request then consumes; the caller's
    // bytes stay as they are.
    return sendImageBytes(path, bytes, mode, transition, CMD_SET_BACKGROUND_IMAGE, CMD_CLEAR_BACKGROUND_IMAGE);
}

bool Beamlink::setForegroundImage(const VLString& path, const vell::VLBytes& bytes, int32_t mode,
                                  const DisplayTransition* transition)
{
    if (filtered(FILTER_IMAGES))
        return true;
    return sendImageBytes(path, bytes, mode, transition, CMD_SET_FOREGROUND_IMAGE, CMD_CLEAR_FOREGROUND_IMAGE);
}

bool Beamlink::setLocalBackgroundImage(const VLString& path, const DisplayTransition* transition)
{
    if (filtered(FILTER_BACKGROUND_IMAGES))
        return true;
    VLMsg request;
    if (path.isEmpty() || path == VLString("none"))
        return sendCommand(std::move(request), CMD_CLEAR_BACKGROUND_IMAGE);
    // The test runs on this machine although the projector opens the path itself, so the path has
    // to name a file here too; one that exists only on the projector's side is refused before
    // anything is sent.
    if (!vell::VLFileInfo::isFile(path))
        return setStatus(VL_STATUS_NOT_FOUND);
    buildLocalImage(request, path);
    appendTransition(request, transition);
    return sendCommand(std::move(request), CMD_SET_LOCAL_BACKGROUND_IMAGE);
}

bool Beamlink::mediaOpen(const VLString& pathOrUrl)
{
    return filtered(FILTER_MEDIA) || sendValue(CMD_MEDIA_OPEN, VLValue(pathOrUrl), nullptr);
}

bool Beamlink::mediaCommand(int32_t subcommand, int32_t value)
{
    return sendSubcommand(CMD_MEDIA_COMMAND, subcommand, VLValue(value));
}

// pptCommand and browserCommand come through here as well, so FILTER_MEDIA suppresses them
// together with the media commands.
bool Beamlink::sendSubcommand(uint32_t command, int32_t subcommand, const std::optional<VLValue>& value)
{
    if (filtered(FILTER_MEDIA))
        return true;
    VLMsg request;
    buildSubcommand(request, subcommand, value);
    return sendCommand(std::move(request), command);
}

bool Beamlink::setDisplaySettings(const DisplayStatus& status)
{
    // Starting from the cached status means that a group the filter holds back is sent with its
    // last known values instead of being missing from the request.
    DisplayStatus merged = m_cached;
    if (!filtered(FILTER_TEXT_STYLES)) {
        merged.flags(status.flags());
        for (int r = 0; r < REGION_COUNT; ++r) {
            DisplayFont font = status.displayFont(r);
            // A font brings its region's colours along. With colours filtered but styles not, the
            // cached colours are put back first, or the new font would carry the filtered colours
            // in.
            if (filtered(FILTER_TEXT_COLORS)) {
                font.colorText(m_cached.colorText(r));
                font.colorBackground(m_cached.colorBackground(r));
            }
            merged.setDisplayFont(r, font);
        }
    }
    // Needed when styles are filtered but colours are not: the fonts then stay as cached and only
    // their colours change.
    if (!filtered(FILTER_TEXT_COLORS)) {
        for (int r = 0; r < REGION_COUNT; ++r) {
            merged.colorText(r, status.colorText(r));
            merged.colorBackground(r, status.colorBackground(r));
        }
    }
    if (!filtered(FILTER_BACKGROUND_COLORS))
        merged.colorPageBackground(status.colorPageBackground());
    if (!filtered(FILTER_TRANSITIONS)) {
        DisplayTransition transition;
        status.getDisplayTransition(transition);
        merged.setDisplayTransition(transition);
    }
    VLMsg request;
    merged.writeToMsg(request);
    // A failure marks the cache as not valid, so the next getter that relies on it asks the
    // projector again.
    m_cachedValid = sendCommand(std::move(request), CMD_SET_SETTINGS);
    return m_cachedValid;
}

bool Beamlink::setDisplayFont(int region, const DisplayFont& font)
{
    ensureStatus();
    DisplayStatus settings;
    // The settings are fetched afresh because the request sends the whole set: replacing one
    // region's font in an outdated copy would undo changes made since.
    if (!getDisplaySettings(settings))
        return false;
    // With text styles filtered, the fetched settings go back without the new font.
    if (!filtered(FILTER_TEXT_STYLES))
        settings.setDisplayFont(region, font);
    return setDisplaySettings(settings);
}

bool Beamlink::setDisplayTransition(const DisplayTransition& transition)
{
    ensureStatus();
    DisplayStatus settings;
    if (!getDisplaySettings(settings))
        return false;
    // No filter test is needed here: setDisplaySettings leaves the new transition out when
    // transitions are filtered.
    settings.setDisplayTransition(transition);
    return setDisplaySettings(settings);
}

// ---- Transactions ----

bool Beamlink::beginTransaction()
{
    VL_ASSERT_OWNING_THREAD(m_driver);
    // Transactions do not nest: a second begin discards what was collected so far and starts again
    // from the present cached status.
    m_pending = VLMsg();
    m_pendingBytes = vell::VLMsgCodec::kHeaderBytes;
    m_pendingSendFailed = false;
    m_refusedPart.reset();
    m_beforeTransaction = m_cached;
    m_inTransaction = true;
    return true;
}

bool Beamlink::cancelTransaction()
{
    VL_ASSERT_OWNING_THREAD(m_driver);
    m_inTransaction = false;
    m_pending = VLMsg();
    // If parts already went out, sendPending has moved this snapshot forward, so the cache returns
    // to the state after the last part sent, not to the one at begin.
    m_cached = m_beforeTransaction;
    return true;
}

bool Beamlink::endTransaction(const DisplayTransition* transition)
{
    // Has to run while m_inTransaction is still set, so that the transition is collected with the
    // other commands instead of being sent as a request of its own.
    if (transition && !filtered(FILTER_TRANSITIONS))
        setNextDisplayTransition(*transition);
    // Cleared before the send; otherwise sendAndReceiveStatus would collect the finished request
    // into a new pending one and nothing would go out.
    m_inTransaction = false;
    // Nothing tests for an empty transaction: begin followed directly by end still exchanges a
    // request with no items.
    VLMsg request = std::move(m_pending);
    const bool ok = sendAndReceiveStatus(request, CMD_TRANSACTION);
    m_pending = std::move(request);
    // A request that never reached the projector changed nothing there.
    if (!ok && !isConnected())
        m_cached = m_beforeTransaction;
    // A part refused before the last tells the outcome: the projector lacks what it carried.
    if (const std::optional<PartAnswer> refused = std::exchange(m_refusedPart, std::nullopt); refused && ok) {
        m_lastOutcome = refused->outcome;
        m_lastOutcomeReason = refused->reason;
        setStatus(refused->status);
    }
    // An earlier part answered with a success status but an outcome other than applied does not
    // set the flag, so the call returns true and lastOutcome() tells the difference. When ok is
    // false the flag is not reset here; the next beginTransaction does that.
    return ok && !std::exchange(m_pendingSendFailed, false);
}
