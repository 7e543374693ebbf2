/* StateTrace: "--trace-state FILE" of the followers. One line per applied leader message: the
 * message's action, index and value, then the follower's state after it (the song set's
 * describe() and what the program adds); one line per connection change, and per refusal by
 * the leader, with the state after it. Control characters and backslashes in the state are written as escapes
 * (util::escapeForLog). Each line is flushed at once, so a test (or a user chasing a fault)
 * reads the file while the program runs. Window thread only. */
#ifndef FOLLOWERCORE_STATETRACE_H
#define FOLLOWERCORE_STATETRACE_H

#include <Basalt/vl_status.h>
#include <vellrt/vlmsg.h>
#include <vellrt/vlstring.h>
#include <vellrt/vlthreadowner.h>

#include <cstdio>
#include <string>

namespace followercore {

class StateTrace {
public:
    StateTrace() = default;
    ~StateTrace();
    StateTrace(const StateTrace&) = delete;
    StateTrace& operator=(const StateTrace&) = delete;

    /* Starts the file afresh; the errno's status when it cannot be written. */
    vl_status open(const std::string& path);
    bool isOpen() const noexcept { return m_file != nullptr; }
    void close();

    /* "action=A index=I value=V -> state"; a field the message lacks is "-". */
    void record(const vell::VLMsg& message, const vell::VLString& state);
    /* "connected -> state" or "disconnected -> state". */
    void recordConnection(bool connected, const vell::VLString& state);
    /* "refused reason=R -> state": the leader has no place for this follower. */
    void recordRefusal(int32_t reason, const vell::VLString& state);

    /* The message part of a line. */
    static std::string describeMessage(const vell::VLMsg& message);

private:
    void writeLine(const std::string& event, const vell::VLString& state);

    std::FILE* m_file = nullptr;
    vell::VLThreadOwner m_owner; // the window thread that made the trace
};

/* The value of "--trace-state FILE" among arguments (after the program name); empty when
 * absent or without its file. */
std::string traceStatePath(int argc, const char* const* argv);

} // namespace followercore

#endif
