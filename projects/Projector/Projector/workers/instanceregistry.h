/* InstanceRegistry: numbers the Projectors that run on one desktop. Instance n holds the
 * per-desktop named mutex "Projector-{C688F550-DB18-468C-8F4F-E5AC91C356B4}-n" for the life of
 * the process; the lowest n whose mutex is free is taken. Instance n listens on port
 * 12000 + n - 1 unless told otherwise, and is called "Projector", from the second on
 * "Projector n".
 *
 * Beside each lock an entry file (in the user's private runtime folder) holds the instance's
 * port and process id, so other programs on the desktop can find every running Projector with
 * one call (listRunning) instead of asking each window. An entry counts only while its lock is
 * held, so a crashed instance's entry is never listed.
 *
 * Threads: one thread uses an object; listRunning from any thread. */
#ifndef PROJECTOR_INSTANCEREGISTRY_H
#define PROJECTOR_INSTANCEREGISTRY_H

#include <Basalt/vl_handle.h>
#include <Basalt/vl_status.h>
#include <vellrt/vlstring.h>

#include <cstdint>
#include <string>
#include <vector>

namespace projector {

inline constexpr const char* kInstanceBaseName = "Projector-{C688F550-DB18-468C-8F4F-E5AC91C356B4}";

struct RunningInstance {
    int instance = 0;
    int port = 0;
    int64_t pid = 0;
    bool operator==(const RunningInstance&) const = default;
};

class InstanceRegistry {
public:
    // Instances looked for: 1 .. kMaxInstances.
    static constexpr int kMaxInstances = 64;

    // baseName: the mutexes' base name (tests give their own, so they never meet a running
    // Projector).
    explicit InstanceRegistry(vell::VLString baseName = vell::VLString(kInstanceBaseName));
    InstanceRegistry(const InstanceRegistry&) = delete;
    InstanceRegistry& operator=(const InstanceRegistry&) = delete;
    // Removes the entry and frees the number.
    ~InstanceRegistry();

    /* Takes the lowest free number. A mutex that cannot be made or tried for any reason but
     * "held by another instance" is a failure (its status is returned and no number is
     * taken): a broken runtime folder must not let two Projectors share a number and port. */
    vl_status acquire();
    // Writes the entry: the port the instance listens on and this process's id.
    vl_status publish(int port);

    int instance() const noexcept { return m_instance; }
    // 12000 + instance - 1 (12000 before acquire).
    int defaultPort() const noexcept;
    vell::VLString programName() const { return programNameFor(m_instance); }

    static vell::VLString programNameFor(int instance);
    // The desktop-unique mutex name of instance n.
    static vell::VLString mutexName(const vell::VLString& baseName, int instance);
    // Every instance whose lock is held and whose entry can be read, by number.
    static std::vector<RunningInstance> listRunning(const vell::VLString& baseName = vell::VLString(kInstanceBaseName));
    // Where instance n's entry lies.
    static std::string entryPath(const vell::VLString& baseName, int instance);
    /* The folder of the locks and entries: the user's runtime folder, or the private fallback
     * the named mutexes make when there is none. */
    static std::string folder();

private:
    vell::VLString m_baseName;
    vl_mutex_t m_mutex = nullptr;
    int m_instance = 0;
    std::string m_entryPath;
};

} // namespace projector

#endif
