// TcpConnection: the connection thread of the server core (frames in and out, deadlines,
// hang-up detection, the bounded queue of shared frames).
#include <Hearth/tcpconnection.h>

#include "internal/framereader.h"

#include <vellrt/vllog.h>

#include <cerrno>
#include <chrono>
#include <exception>
#include <utility>

#include <poll.h>
#include <sys/socket.h>
#include <sys/eventfd.h>
#include <unistd.h>

namespace util {

using Clock = std::chrono::steady_clock;

namespace {

// Milliseconds from now until deadline, at least 0.
int32_t msUntil(Clock::time_point deadline)
{
    // The cast truncates toward zero: with 0.7 ms left the result is 0, which run() takes as the
    // deadline reached.
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    return left.count() > 0 ? static_cast<int32_t>(left.count()) : 0;
}

Clock::time_point after(int32_t ms)
{
    // A negative ms gives a moment already past, so run() tests the sign of the idle limit, and
    // receive() that of its timeout, before using the deadline.
    return Clock::now() + std::chrono::milliseconds(ms);
}

} // namespace

TcpFramePtr encodeTcpFrame(const vell::VLMsg& message, uint32_t maxFrameBytes)
{
    auto frame = std::make_shared<TcpFrame>();
    frame->id = message.id();
    if (vell::VLMsgCodec::encode(message, frame->bytes, maxFrameBytes) != VL_STATUS_SUCCESS)
        return nullptr;
    return frame;
}

// The wake descriptor is non-blocking, so neither a poster's write nor drainWake() can hang on it.
// The socket is attached in the body because that step applies m_limits, which must be set by
// then.
TcpConnection::TcpConnection(vell::VLTcpSocket* socket, bool owns,
                             const TcpConnectionLimits& limits, vell::VLLog* log)
    : m_limits(limits), m_log(log),
      m_reader(std::make_unique<detail::FrameReader>(limits.maxFrameBytes)),
      m_wakeFd(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK))
{
    attachSocket(socket, owns);
}

// One shared_ptr covers both kinds of ownership: an owned socket gets the normal deleter, a
// borrowed one a deleter that does nothing. A borrowed socket must therefore outlive the
// connection.
void TcpConnection::attachSocket(vell::VLTcpSocket* socket, bool owns)
{
    if (socket && socket == m_socket.get())
    {
        // The same socket again: only taking ownership changes anything.
        if (owns && !m_ownsSocket)
        {
            // The old control block holds the do-nothing deleter, so replacing it leaves the
            // socket alive; the new one deletes it at the end.
            m_socket.reset(socket);
            m_ownsSocket = true;
        }
        return;
    }
    if (!socket)
    {
        // A closed placeholder, so the thread never meets a null socket.
        m_socket = std::make_shared<vell::VLTcpSocket>();
        owns = true;
    }
    else if (owns)
        m_socket.reset(socket);
    else
        m_socket.reset(socket, [](vell::VLTcpSocket*) {});
    m_ownsSocket = owns;
    applySocketLimits();
    m_peerAddress = m_socket->peerAddress();
    m_localAddress = m_socket->localAddress();
}

void TcpConnection::setLimits(const TcpConnectionLimits& limits)
{
    m_limits = limits;
    // The frame cap is given to the reader when it is built, so a new cap needs a new reader.
    // Whatever the old one had buffered goes with it.
    m_reader = std::make_unique<detail::FrameReader>(limits.maxFrameBytes);
    applySocketLimits();
}

void TcpConnection::applySocketLimits()
{
    // Both attachSocket() and setLimits() come through here, so they may be called in either
    // order.
    m_socket->setSendTimeLimitMs(m_limits.sendTimeoutMs);
    if (m_limits.keepAliveIdleMs != vell::kWaitForever && m_socket->isOpen())
        m_socket->setKeepAlive(m_limits.keepAliveIdleMs, m_limits.keepAliveIntervalMs, m_limits.keepAliveProbes);
}

TcpConnection::~TcpConnection()
{
    // The thread polls m_wakeFd, so it has to be stopped before the descriptor is closed and its
    // number can be reused.
    stop(true);
    if (m_wakeFd >= 0)
        ::close(m_wakeFd);
}

bool isLocalPeer(const vell::VLIPAddress& peer, const vell::VLIPAddress& local)
{
    const bool loopback = (peer.toUInt32() >> 24) == 127;
    // Without the isAny() test, two unset addresses would compare equal and count as local.
    return loopback || (!peer.isAny() && peer == local);
}

bool TcpConnection::isLocalPeer() const
{
    return util::isLocalPeer(m_peerAddress, m_localAddress);
}

bool TcpConnection::peerHasClosed() const
{
    // A zero timeout asks for the present state without waiting, and no input is consumed.
    // POLLRDHUP also covers a peer that shut down just its sending side.
    pollfd fd{m_socket->descriptor(), POLLRDHUP, 0};
    return ::poll(&fd, 1, 0) > 0 && (fd.revents & (POLLRDHUP | POLLHUP | POLLERR)) != 0;
}

size_t TcpConnection::queuedCount() const
{
    std::lock_guard guard(m_queueMutex);
    return m_queue.size();
}

size_t TcpConnection::queuedBytes() const
{
    std::lock_guard guard(m_queueMutex);
    return m_queuedBytes;
}

void TcpConnection::noteBufferedBytes(size_t bytes)
{
    size_t peak = m_peakBufferedBytes.load();
    // A failed exchange reloads peak. If it was 100, bytes is 300 and another thread stores 200
    // first, the loop retries against 200; had that thread stored 400, the loop would end.
    while (bytes > peak && !m_peakBufferedBytes.compare_exchange_weak(peak, bytes)) {
    }
}

namespace {

// Writes as much of the bytes as the socket takes without waiting; the count written.
size_t writeWithoutWaiting(int descriptor, const uint8_t* bytes, size_t size)
{
    size_t written = 0;
    while (written < size)
    {
        // MSG_DONTWAIT applies to this call alone, whatever mode the socket is in. MSG_NOSIGNAL
        // makes a broken connection an error return instead of a SIGPIPE, which would by default
        // end the process.
        const ssize_t n = ::send(descriptor, bytes + written, size - written, MSG_DONTWAIT | MSG_NOSIGNAL);
        if (n > 0)
            written += size_t(n);
        else if (n < 0 && errno == EINTR)
            continue;
        else
            break; // full, or broken: the connection's thread sends the rest or finds the fault
    }
    return written;
}

} // namespace

bool TcpConnection::post(const TcpFramePtr& frame)
{
    if (!frame)
        return false;
    const uint64_t one = 1;
    bool write = false;
    {
        // The lock covers the choice between writing, queueing and dropping, but not the write
        // itself, so other posters can queue frames while this one is in send().
        std::lock_guard guard(m_queueMutex);
        if (m_queueClosed)
            return false;
        // The queue must be empty or this frame would overtake those waiting. Claiming the
        // writer's place under the same lock sends a second poster to the queue branch.
        if (m_posterMayWrite && !m_writerBusy && m_queue.empty())
        {
            m_writerBusy = true;
            write = true;
        }
        else if (m_queue.size() < m_limits.queueCapacity
                 && (m_limits.queueBytesCapacity == 0
                     || m_queuedBytes + frame->bytes.size() <= m_limits.queueBytesCapacity))
        {
            // The byte bound is inclusive: with a capacity of 1000 and 900 bytes waiting, a frame
            // of 100 bytes is queued, while one of 101 drops the peer.
            m_queue.push_back(frame);
            m_queuedBytes += frame->bytes.size();
            noteBufferedBytes(m_queuedBytes);
            [[maybe_unused]] const ssize_t written = ::write(m_wakeFd, &one, sizeof one);
            return true;
        }
    }
    if (write)
    {
        const size_t sent = writeWithoutWaiting(m_socket->descriptor(), frame->bytes.data(), frame->bytes.size());
        if (sent > 0)
            m_posterSent.store(true);
        {
            std::lock_guard guard(m_queueMutex);
            m_writerBusy = false;
            if (sent < frame->bytes.size())
            {
                // Frames posted meanwhile queued behind: the rest of this one goes first.
                m_queue.push_front(frame);
                // The full size is added because whoever takes the frame subtracts the full size.
                // If 600 of 1000 bytes were written, 1000 is counted here and m_frontSent becomes
                // 600, so the connection's thread sends the last 400. Capacity is not tested, as a
                // frame begun on the stream must be completed.
                m_queuedBytes += frame->bytes.size();
                m_frontSent = sent;
            }
            // When the rest of this frame is all that waits, no other post has woken the thread,
            // so the remainder depends on this wake.
            if (!m_queue.empty())
            {
                [[maybe_unused]] const ssize_t written = ::write(m_wakeFd, &one, sizeof one);
            }
        }
        m_writerFree.notify_all();
        return true;
    }
    // Reached when the queue has no room. The lock is released by now, as it must be:
    // queuedCount(), queuedBytes() and stop() each take the same non-recursive mutex.
    if (m_log)
        m_log->warning("%s: %s is not reading (%s) - %zu frames (%zu bytes) waiting - dropping it",
                       m_logName.c_str(), isSubscribed() ? "subscriber" : "peer",
                       m_peerAddress.toString().toUtf8().c_str(), queuedCount(), queuedBytes());
    stop(false);
    return false;
}

bool TcpConnection::postMessage(const vell::VLMsg& message)
{
    return post(encodeTcpFrame(message));
}

vl_status TcpConnection::stop(bool wait)
{
    {
        std::lock_guard guard(m_queueMutex);
        // Closed before the shutdown, so a post that begins after this point is refused rather
        // than queued on a dying connection.
        m_queueClosed = true;
    }
    // Shut down, never closed: the connection's thread may be inside a poll or send on it.
    if (m_socket->isOpen())
        m_socket->shutdown();
    const uint64_t one = 1;
    [[maybe_unused]] const ssize_t written = ::write(m_wakeFd, &one, sizeof one);
    return vell::VLThread::stop(wait);
}

void TcpConnection::logError(const char* what, vl_status status)
{
    if (m_log)
        m_log->info("%s: connection from %s: %s (0x%x) - closing", m_logName.c_str(),
                    m_peerAddress.toString().toUtf8().c_str(), what, status);
}

void TcpConnection::takeWriter()
{
    std::unique_lock lock(m_queueMutex);
    // The other possible holder is a poster, which writes without waiting, so this wait is short.
    // The place is not recursive: a second take by the thread that holds it would block forever.
    m_writerFree.wait(lock, [this] { return !m_writerBusy; });
    m_writerBusy = true;
}

void TcpConnection::releaseWriter()
{
    {
        std::lock_guard guard(m_queueMutex);
        m_writerBusy = false;
    }
    m_writerFree.notify_all();
}

void TcpConnection::allowPosterWrites(bool allowed)
{
    std::lock_guard guard(m_queueMutex);
    // Every change of state recomputes the whole condition, so lifting a hold cannot enable poster
    // writes that the limits forbid.
    m_posterMayWrite = allowed && m_limits.posterWrites && !m_queueHeld;
}

void TcpConnection::holdQueue(bool held)
{
    m_queueHeld = held;
    // Passing m_serving keeps posters off the socket when a hold is lifted before or during
    // onOpen(); run() enables them afterwards. A poster that already has the writer's place still
    // finishes its write.
    allowPosterWrites(m_serving);
}

bool TcpConnection::sendFrame(const TcpFrame& frame)
{
    takeWriter();
    // The order matters: a frame a poster left half written is completed first, and if that fails
    // this one is not tried. Whole frames still queued are not sent first, so an answer overtakes
    // them.
    const bool sent = finishStartedFrame() && writeFrame(frame, 0);
    releaseWriter();
    return sent;
}

bool TcpConnection::finishStartedFrame()
{
    TcpFramePtr started;
    size_t offset = 0;
    {
        std::lock_guard guard(m_queueMutex);
        // Zero means no poster left a frame partly written, so the stream stands between two
        // frames.
        if (m_frontSent == 0)
            return true;
        started = std::move(m_queue.front());
        m_queue.pop_front();
        m_queuedBytes -= started->bytes.size();
        offset = std::exchange(m_frontSent, 0);
    }
    return writeFrame(*started, offset);
}

bool TcpConnection::writeFrame(const TcpFrame& frame, size_t offset)
{
    const vl_status status = m_socket->send(frame.bytes.data() + offset, frame.bytes.size() - offset);
    if (status == VL_STATUS_SUCCESS)
    {
        // Set after the frame is fully handed over, so the send-idle time counts from the end of
        // the write.
        m_lastSend = Clock::now();
        return true;
    }
    if (m_log)
        m_log->error("%s: Failed to send message 0x%08x to %s - error 0x%x - closing socket",
                     m_logName.c_str(), frame.id, m_peerAddress.toString().toUtf8().c_str(), status);
    // A send cut short leaves the stream out of step: nothing more goes on it.
    m_socket->shutdown();
    m_closing = true;
    return false;
}

bool TcpConnection::send(const vell::VLMsg& message)
{
    TcpFrame frame;
    frame.id = message.id();
    // An encoding failure costs just this message: nothing has reached the stream, so the
    // connection goes on. A failed write in sendFrame() ends it.
    const vl_status status = vell::VLMsgCodec::encode(message, frame.bytes);
    if (status != VL_STATUS_SUCCESS)
    {
        if (m_log)
            m_log->error("Message 0x%08x cannot be encoded (0x%x) - not sent", message.id(), status);
        return false;
    }
    return sendFrame(frame);
}

bool TcpConnection::sendQueued()
{
    // Tested before each frame. While held, frames stay queued and the result is still true, so
    // run() carries on; once a handler lifts the hold, run() comes back here without needing a
    // wake.
    while (!m_queueHeld)
    {
        TcpFramePtr frame;
        size_t offset = 0;
        {
            std::unique_lock lock(m_queueMutex);
            m_writerFree.wait(lock, [this] { return !m_writerBusy; });
            if (m_queue.empty())
                return true;
            frame = std::move(m_queue.front());
            m_queue.pop_front();
            m_queuedBytes -= frame->bytes.size();
            offset = std::exchange(m_frontSent, 0);
            // Claimed under the same lock that removed the frame. Otherwise a poster could find
            // the queue empty and the place free, and write a newer frame ahead of this one.
            m_writerBusy = true;
        }
        const bool sent = writeFrame(*frame, offset);
        releaseWriter();
        if (!sent)
            return false;
    }
    return true;
}

void TcpConnection::drainWake()
{
    uint64_t count = 0;
    // One read takes the whole count and resets it to 0, so three posts need a single read. Left
    // unread, the count would make each later poll return at once.
    [[maybe_unused]] const ssize_t got = ::read(m_wakeFd, &count, sizeof count);
}

vl_status TcpConnection::waitForEvent(int32_t timeoutMs, bool& woken)
{
    woken = false;
    pollfd fds[2] = {{m_socket->descriptor(), POLLIN | POLLRDHUP, 0}, {m_wakeFd, POLLIN, 0}};
    for (;;)
    {
        const int result = ::poll(fds, 2, timeoutMs);
        if (result > 0)
        {
            // Reported even when the socket has an event too, so the caller knows to drain the
            // count.
            woken = fds[1].revents != 0;
            if (fds[0].revents == 0)
                return woken ? VL_STATUS_SUCCESS : VL_STATUS_TIMEOUT;
            return VL_STATUS_SUCCESS; // input, or the peer's end: the read tells which
        }
        if (result == 0)
            return VL_STATUS_TIMEOUT;
        if (errno != EINTR)
            return static_cast<vl_status>(errno);
    }
}

TcpConnection::Input TcpConnection::readInput(vell::VLMsg& message, vl_status& status)
{
    size_t got = 0;
    if (!m_limits.readsMessages)
    {
        // Unwanted bytes must still be read, since input left in the socket would end each poll at
        // once and keep the thread spinning.
        uint8_t discard[4096];
        status = m_socket->receive(discard, sizeof discard, got, 0);
        return status == VL_STATUS_SUCCESS || status == VL_STATUS_TIMEOUT ? Input::Nothing
                                                                           : Input::Ended;
    }
    // The reader takes a frame's header alone, then its body. The body has nearly always come
    // with the header, so a second read follows at once instead of another poll; after that
    // the caller's poll decides, as it also watches the send queue.
    for (int pass = 0; pass < 2; ++pass)
    {
        size_t room = 0;
        uint8_t* space = m_reader->space(room);
        status = m_socket->receive(space, room, got, 0);
        // With a time limit of 0 this just means that no input is there yet, not that a deadline
        // passed.
        if (status == VL_STATUS_TIMEOUT)
            return Input::Nothing;
        if (status != VL_STATUS_SUCCESS)
            return Input::Ended;
        status = m_reader->received(got);
        noteBufferedBytes(m_reader->capacityBytes());
        if (status != VL_STATUS_SUCCESS)
        {
            logError("bad frame header", status);
            return Input::Ended;
        }
        // True says that a frame was taken, not that it is good; status tells whether it decoded.
        if (m_reader->takeFrame(message, status))
        {
            if (status != VL_STATUS_SUCCESS)
            {
                logError("bad frame", status);
                return Input::Ended;
            }
            return Input::Frame;
        }
        // If there was room for 500 bytes and 200 came, another read now would most likely find
        // nothing, so the poll waits for the rest.
        if (got < room)
            break; // the socket had no more
    }
    return Input::Nothing;
}

// While this waits, the connection's thread does not work through its queue: frames queued by
// other threads stay there until the handler returns to run().
vl_status TcpConnection::receive(vell::VLMsg& message, int32_t timeoutMs)
{
    const auto firstByteDeadline = after(timeoutMs);
    // Set when a frame begins within this call. The call must therefore start between frames, as
    // the initial value counts as long past.
    Clock::time_point frameDeadline{};
    for (;;)
    {
        const bool inFrame = m_reader->inFrame();
        int32_t waitMs = inFrame ? msUntil(frameDeadline)
                                 : (timeoutMs < 0 ? vell::kWaitForever : msUntil(firstByteDeadline));
        vl_status status = m_socket->waitForInput(waitMs);
        // Silence between frames is harmless. A timeout inside a frame falls through to the
        // failure below, because the stream is left in the middle of it.
        if (status == VL_STATUS_TIMEOUT && !inFrame)
            return status;
        if (status != VL_STATUS_SUCCESS)
        {
            logError(inFrame ? "frame not completed in time" : "wait failed", status);
            m_closing = true;
            return status;
        }
        switch (readInput(message, status))
        {
        case Input::Frame:
            return VL_STATUS_SUCCESS;
        case Input::Ended:
            m_closing = true;
            // An end can come with a success status; it is changed here so the caller does not
            // take it for a received message.
            return status == VL_STATUS_SUCCESS ? VL_STATUS_CLOSED : status;
        case Input::Nothing:
            if (!inFrame && m_reader->inFrame())
                frameDeadline = after(m_limits.frameTimeoutMs);
            break;
        }
    }
}

int32_t TcpConnection::run()
{
    bool open = false;
    try
    {
        open = onOpen();
    }
    catch (const std::exception& error)
    {
        if (m_log)
            m_log->error("%s: connection from %s: start failed (%s) - closing",
                         m_logName.c_str(), m_peerAddress.toString().toUtf8().c_str(), error.what());
    }
    if (open)
    {
        // Posters may write directly from here on. Frames posted during onOpen() wait in the
        // queue, so a greeting sent there goes out first.
        m_serving = true;
        allowPosterWrites(true);
    }
    // Started after onOpen(), so the time that handler takes is not counted as the peer's silence.
    auto idleDeadline = after(m_limits.idleTimeoutMs);
    Clock::time_point frameDeadline{};
    m_lastSend = Clock::now();
    // The same object is reused for every frame and passed by reference, so a handler must not
    // keep a reference to it after returning.
    vell::VLMsg message;
    // Each pass sends the queue, checks the deadlines, then waits and reads at most one frame. As
    // m_closing is tested before sendQueued(), frames still queued when a handler calls close()
    // are discarded, not sent.
    while (open && !m_closing && runnable() && sendQueued() && !m_closing)
    {
        int32_t sendIdleLeftMs = vell::kWaitForever;
        if (m_posterSent.exchange(false))
            m_lastSend = Clock::now(); // a poster's write counts as a send, seen once awake
        if (m_limits.sendIdleMs >= 0)
        {
            sendIdleLeftMs = msUntil(m_lastSend + std::chrono::milliseconds(m_limits.sendIdleMs));
            if (sendIdleLeftMs == 0)
            {
                onSendIdle();
                m_lastSend = Clock::now(); // also when the handler sent nothing: no busy loop
                continue;
            }
        }
        int32_t waitMs = vell::kWaitForever;
        if (m_reader->inFrame())
        {
            // Inside a frame this deadline replaces the idle limit, which applies again once the
            // frame has been handled.
            if ((waitMs = msUntil(frameDeadline)) == 0)
            {
                logError("frame not completed in time", VL_STATUS_TIMEOUT);
                break;
            }
        }
        else if (m_limits.readsMessages && m_limits.idleTimeoutMs >= 0)
        {
            if ((waitMs = msUntil(idleDeadline)) == 0)
            {
                logError("idle too long", VL_STATUS_TIMEOUT);
                break;
            }
        }
        // The nearer limit wins, and a negative value means none: with 300000 ms of idle time left
        // and 1800 ms until onSendIdle() is due, the wait is 1800 ms.
        if (sendIdleLeftMs >= 0 && (waitMs < 0 || sendIdleLeftMs < waitMs))
            waitMs = sendIdleLeftMs;
        bool woken = false;
        vl_status status = waitForEvent(waitMs, woken);
        // Drained before the queue is looked at again. A post landing in between raises the count
        // anew and ends the next poll at once, so its frame is not overlooked.
        if (woken)
            drainWake();
        // If input came together with a wake, it stays in the socket and the next poll reports it
        // again, after the queue has been sent.
        if (status == VL_STATUS_TIMEOUT || woken)
            continue; // deadlines and the queue are looked at on the next pass
        if (status != VL_STATUS_SUCCESS)
        {
            logError("wait failed", status);
            break;
        }
        const bool wasInFrame = m_reader->inFrame();
        const Input input = readInput(message, status);
        if (input == Input::Ended)
            break;
        if (input == Input::Nothing)
        {
            // Set once, when the frame begins, and not moved by later bytes. With a limit of 10000
            // ms, a peer sending one byte a second is cut off after 10 s.
            if (!wasInFrame && m_reader->inFrame())
                frameDeadline = after(m_limits.frameTimeoutMs);
            continue;
        }
        try
        {
            onMessage(message);
        }
        catch (const std::exception& error)
        {
            // A handler that trips over a peer's odd message costs that peer its connection,
            // never the server.
            if (m_log)
                m_log->error("%s: handler failed on msg id 0x%08x (%s) - closing socket",
                             m_logName.c_str(), message.id(), error.what());
            break;
        }
        // Restarted after the handler returns, so a slow handler does not use up the peer's idle
        // time.
        idleDeadline = after(m_limits.idleTimeoutMs);
    }
    m_serving = false;
    allowPosterWrites(false);
    // New direct writes are barred first, then the one in progress is awaited, and the queue is
    // cleared last. A poster puts the unsent rest of its frame in the queue before giving up its
    // place, so clearing earlier would leave that frame behind.
    takeWriter(); // a poster's write ends before the connection does
    {
        std::lock_guard guard(m_queueMutex);
        m_queueClosed = true;
        m_queue.clear();
        m_queuedBytes = 0;
        m_writerBusy = false;
    }
    // Runs even when onOpen() returned false or threw, so an override must cope with a start that
    // was not completed.
    onClose();
    // The peer sees the end now; the descriptor closes when the connection object goes.
    m_socket->shutdown();
    return 0;
}

} // namespace util
