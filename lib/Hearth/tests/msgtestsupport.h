// Test peers for the message client, server and notification tests: a scripted request/reply
// server on a real loopback port, a log captured in a temporary file, and a few small test utilities.
#ifndef HEARTH_TESTS_MSGTESTSUPPORT_H
#define HEARTH_TESTS_MSGTESTSUPPORT_H

#include <Hearth/appinfo.h>
#include <Hearth/msgids.h>
#include <Hearth/msgserver.h>

#include <vellrt/vllog.h>
#include <vellrt/vlsocket.h>

#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace msgtest {

using vell::VLMsg;

inline const char* const kGoodUser = "ann";
inline const char* const kGoodPassword = "s3cr3t-Pa55";
// A command the scripted server's handler throws on, as a handler tripping over bad input.
inline constexpr uint32_t kThrowingCommand = 0x1FF;
// sysmsg values the scripted server answers late, to let a reply arrive after its time limit.
inline constexpr int32_t kLateValue = 1000;
inline constexpr int32_t kLateReplyMs = 700;

inline util::VLAppInfo serverIdentity()
{
    return util::VLAppInfo(0x30, 0x31, "Stage server", 2, 4, 6, 8);
}

// How the scripted server answers; tests change it between connections.
struct ServerScript {
    std::atomic<bool> loginRequired{false};
    std::atomic<bool> omitLoginRequiredField{false};
    std::atomic<int32_t> handshakeStatus{0};
    std::atomic<int32_t> loginId{-1};          // -1: the login reply carries no field 57
    std::atomic<uint32_t> replyIdOverride{0};  // not 0: every reply carries this id
    std::atomic<bool> refuseConnections{false};
    std::atomic<int> lateRepliesSent{0};        // late replies sent (or tried) after their wait

    std::mutex mutex;
    std::vector<VLMsg> received;

    void record(const VLMsg& message)
    {
        std::lock_guard guard(mutex);
        received.push_back(message);
    }
    std::vector<VLMsg> takeReceived()
    {
        std::lock_guard guard(mutex);
        return std::exchange(received, {});
    }
};

class ScriptedClientThread : public util::VLMsgClientThread {
public:
    ScriptedClientThread(vell::VLTcpSocket* socket, ServerScript& script)
        : VLMsgClientThread(socket, false, nullptr), m_script(script)
    {
    }
    ~ScriptedClientThread() override { stop(true); }

    void processMessage(VLMsg& message) override
    {
        using namespace util::msgids;
        m_script.record(message);
        const uint32_t command = message.command();
        if (command == kThrowingCommand)
            throw std::runtime_error("handler could not read the request");
        VLMsg reply(VLMsg::replyId(command));
        bool late = false;
        switch (command)
        {
        case kCommandLoginRequired:
            if (!m_script.omitLoginRequiredField)
                reply.add(kFieldLoginRequired, m_script.loginRequired.load());
            break;
        case kCommandHandshake:
            reply.add(kFieldStatus, m_script.handshakeStatus.load());
            break;
        case kCommandLogin: {
            const bool good = message.getString(kFieldUser) == vell::VLString(kGoodUser) &&
                              message.getString(kFieldPassword) == vell::VLString(kGoodPassword);
            reply.add(kFieldStatus, good ? 0 : 5);
            if (good && m_script.loginId >= 0)
                reply.add(kFieldLoginId, m_script.loginId.load());
            break;
        }
        case kCommandSysMsg: {
            // Echoes the value, so a test can tell which request a reply belongs to.
            const int32_t value = message.getInt(kFieldSysMsgValue);
            late = value == kLateValue;
            if (late)
                std::this_thread::sleep_for(std::chrono::milliseconds(kLateReplyMs));
            reply.add(kFieldStatus, 0);
            reply.add(kFieldSysMsgValue, value);
            break;
        }
        case kCommandServerInfo:
            serverIdentity().saveToMsg(reply);
            break;
        case kCommandLogout:
        case kCommandNotify:
            reply.add(kFieldStatus, 0);
            break;
        default:
            sendStatus(0x00000100, static_cast<int32_t>(VL_STATUS_BAD_REPLY), "Invalid message ID");
            return;
        }
        if (m_script.replyIdOverride != 0)
            reply.setId(m_script.replyIdOverride);
        sendMsg(reply);
        if (late)
            ++m_script.lateRepliesSent;
    }

private:
    ServerScript& m_script;
};

class ScriptedListener : public util::VLMsgClientListener {
public:
    explicit ScriptedListener(ServerScript& script, vell::VLLog* log = nullptr, int32_t port = 0)
        : VLMsgClientListener(port, log), m_script(script)
    {
    }
    ~ScriptedListener() override { stop(true); }

    util::VLMsgClientThread* createClient(vell::VLTcpSocket* socket) override
    {
        if (m_script.refuseConnections)
            return nullptr;
        return new ScriptedClientThread(socket, m_script);
    }

    // Starts and returns the port it listens on (0 when it did not come up).
    uint16_t startListening()
    {
        EXPECT_EQ(start(), VL_STATUS_SUCCESS);
        return waitForListeningPort(5000);
    }

    using VLMsgClientListener::shutdownListeningSocket;

private:
    ServerScript& m_script;
};

// Polls until done() holds or timeoutMs passes; returns done().
inline bool waitFor(const std::function<bool()>& done, int32_t timeoutMs = 5000)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!done() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return done();
}

// A log written to a file of its own in a temporary folder, read back whole.
class CapturedLog {
public:
    CapturedLog()
    {
        static std::atomic<int> counter{0};
        m_path = std::filesystem::temp_directory_path() /
                 ("hearth-msg-log-" + std::to_string(::getpid()) + "-" +
                  std::to_string(counter++) + ".log");
        std::filesystem::remove(m_path);
        EXPECT_EQ(log.setHandler(vell::VLString("file:" + m_path.string())), VL_STATUS_SUCCESS);
        log.setAutoFlush(true);
    }
    ~CapturedLog()
    {
        log.removeHandlers();
        std::error_code ignored;
        std::filesystem::remove(m_path, ignored);
    }
    std::string text()
    {
        log.flush();
        std::ifstream file(m_path);
        std::stringstream content;
        content << file.rdbuf();
        return content.str();
    }

    vell::VLLog log{"test"};

private:
    std::filesystem::path m_path;
};

} // namespace msgtest

#endif
