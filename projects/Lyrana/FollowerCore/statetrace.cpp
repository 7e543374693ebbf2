// The followers' state trace file.
#include "statetrace.h"

#include <Hearth/logtext.h>
#include <LeaderSync/leaderprotocol.h>

#include <cerrno>
#include <cstring>

namespace followercore {

// Writes one line of text per follower event to a file that may be read while the program runs.
// The record methods each build the event part and hand it with the state to writeLine, which does
// nothing while no file is open, so callers may record without asking first. Every call that
// touches the file asserts the owning thread, the destructor's included, as it goes through close.
StateTrace::~StateTrace()
{
    close();
}

vl_status StateTrace::open(const std::string& path)
{
    VL_ASSERT_OWNING_THREAD(m_owner);
    close();
    // The mode's "w" empties an existing file, and glibc's "e" keeps child processes from
    // inheriting the descriptor.
    m_file = std::fopen(path.c_str(), "we");
    return m_file ? VL_STATUS_SUCCESS : vl_status_getSystemErrorStatusForCode(errno);
}

void StateTrace::close()
{
    VL_ASSERT_OWNING_THREAD(m_owner);
    if (m_file)
        std::fclose(m_file);
    m_file = nullptr;
}

std::string StateTrace::describeMessage(const vell::VLMsg& message)
{
    const leadersync::LeaderMessageReader reader(message);
    auto field = [](bool present, int32_t value) { return present ? std::to_string(value) : std::string("-"); };
    int32_t index = 0;
    int32_t value = 0;
    // Both reads are finished before the string is built, since they fill index and value through
    // references.
    const bool hasIndex = reader.songIndex(index);
    const bool hasValue = reader.value(value);
    return "action=" + std::to_string(reader.action()) + " index=" + field(hasIndex, index) +
           " value=" + field(hasValue, value);
}

void StateTrace::record(const vell::VLMsg& message, const vell::VLString& state)
{
    VL_ASSERT_OWNING_THREAD(m_owner);
    writeLine(describeMessage(message), state);
}

void StateTrace::recordConnection(bool connected, const vell::VLString& state)
{
    VL_ASSERT_OWNING_THREAD(m_owner);
    writeLine(connected ? "connected" : "disconnected", state);
}

void StateTrace::recordRefusal(int32_t reason, const vell::VLString& state)
{
    VL_ASSERT_OWNING_THREAD(m_owner);
    writeLine("refused reason=" + std::to_string(reason), state);
}

void StateTrace::writeLine(const std::string& event, const vell::VLString& state)
{
    if (!m_file)
        return;
    // Titles in the state come from the leader: escaped, a line break in one cannot split the
    // one line per event that readers of the file rely on.
    const std::string line = event + " -> " + util::escapeForLog(state) + "\n";
    std::fputs(line.c_str(), m_file);
    std::fflush(m_file);
}

std::string traceStatePath(int argc, const char* const* argv)
{
    // The bound i + 1 < argc leaves out a last argument, which has no file after it.
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], "--trace-state") == 0)
            return argv[i + 1];
    return std::string();
}

} // namespace followercore
