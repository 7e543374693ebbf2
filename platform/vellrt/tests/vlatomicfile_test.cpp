// Saving as an editor saves (links kept, read-only files refused, failures named) and loading
// that never waits on a named pipe, for every file writer and loader of the runtime.
#include "atomicfilefaults.h"
#include "tempfolder.h"

#include <vellrt/vlatomicfile.h>
#include <vellrt/vlconfigfile.h>
#include <vellrt/vlfile.h>
#include <vellrt/vlinifile.h>

#include <gtest/gtest.h>

#include <chrono>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <future>
#include <optional>
#include <set>
#include <sched.h>
#include <string>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

using namespace vell;

namespace {

// Runs check in a child process and returns its result (-1 when the child could not run).
// As root the child first becomes the unprivileged user "nobody", so that file permissions
// stop it as they stop any user.
int inUnprivilegedChild(const std::function<int()>& check)
{
    const pid_t child = ::fork();
    if (child < 0)
        return -1;
    if (child == 0)
    {
        if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0))
            ::_exit(100);
        ::_exit(check());
    }
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {}
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Calls load and expects it to return at once with VL_STATUS_NOT_A_FILE. Should it block on
// the pipe, a writer is attached after a generous wait so that the test ends and fails.
void expectRefusedWithoutWaiting(const char* what, const VLString& fifo, std::function<vl_status()> load)
{
    std::future<vl_status> result = std::async(std::launch::async, std::move(load));
    if (result.wait_for(std::chrono::seconds(30)) != std::future_status::ready)
    {
        ADD_FAILURE() << what << " waits on a named pipe";
        int writer = ::open(fifo.toUtf8().c_str(), O_WRONLY | O_NONBLOCK);
        if (writer >= 0)
            ::close(writer);
    }
    EXPECT_EQ(result.get(), VL_STATUS_NOT_A_FILE) << what;
}

class AtomicFile : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_temp.made()); }
    VLString path(const char* name) const { return m_temp.path(name); }
    void write(const VLString& file, const std::string& bytes)
    {
        ASSERT_EQ(VLFile::writeAtomically(file, bytes.data(), bytes.size()), VL_STATUS_SUCCESS);
    }

    ScopedTempFolder m_temp{"vlatomicfile"};
};

TEST_F(AtomicFile, EveryWriterRefusesAFileMarkedReadOnly)
{
    const VLString file = path("locked.ini");
    write(file, "[a]\nb=1\n");
    ASSERT_EQ(::chmod(file.toUtf8().c_str(), 0444), 0);

    EXPECT_EQ(VLFile::writeAtomically(file, "x", 1), VL_STATUS_FILE_READ_ONLY);
    VLTextFile text;
    EXPECT_EQ(text.open(file, VLTextFile::ModeWriteText), VL_STATUS_FILE_READ_ONLY);
    EXPECT_FALSE(text.isOpen());
    VLIniFile ini;
    ini.setString("a", "b", "2");
    EXPECT_EQ(ini.save(file), VL_STATUS_FILE_READ_ONLY);
    VLAtomicFile direct;
    EXPECT_EQ(direct.begin(file), VL_STATUS_FILE_READ_ONLY);
    EXPECT_FALSE(direct.isOpen());

    EXPECT_EQ(readFileBytes(file), "[a]\nb=1\n");
    EXPECT_EQ(VLFolder::list(m_temp.folder()).size(), 1); // no temporary file left behind
    // The owner's write permission is what counts: others' bits do not unlock the file.
    ASSERT_EQ(::chmod(file.toUtf8().c_str(), 0466), 0);
    EXPECT_EQ(VLFile::writeAtomically(file, "x", 1), VL_STATUS_FILE_READ_ONLY);
}

TEST_F(AtomicFile, TextFileSavedThroughALinkReplacesTheRealFile)
{
    const VLString real = path("real.txt");
    const VLString link = path("link.txt");
    write(real, "old");
    ASSERT_EQ(::chmod(real.toUtf8().c_str(), 0600), 0);
    ASSERT_EQ(::symlink("real.txt", link.toUtf8().c_str()), 0);

    VLTextFile text;
    ASSERT_EQ(text.open(link, VLTextFile::ModeWriteText), VL_STATUS_SUCCESS);
    text.write("new");
    ASSERT_EQ(text.close(), VL_STATUS_SUCCESS);

    struct stat info {};
    ASSERT_EQ(::lstat(link.toUtf8().c_str(), &info), 0);
    EXPECT_TRUE(S_ISLNK(info.st_mode));
    EXPECT_EQ(readFileBytes(real), "new");
    ASSERT_EQ(::stat(real.toUtf8().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST_F(AtomicFile, WriteFailuresAreReportedAndLeaveTheTarget)
{
    const VLString file = path("a.txt");
    write(file, "old");
    VLAtomicFile atomic;
    ASSERT_EQ(atomic.begin(file), VL_STATUS_SUCCESS);
    EXPECT_EQ(atomic.begin(file), VL_STATUS_ALREADY_OPEN);
    ASSERT_TRUE(atomic.write("new", 3));
    atomic.discard();
    EXPECT_EQ(readFileBytes(file), "old");

    // A pipe or a folder is never replaced by a regular file.
    const VLString fifo = path("pipe");
    ASSERT_EQ(::mkfifo(fifo.toUtf8().c_str(), 0644), 0);
    EXPECT_EQ(VLFile::writeAtomically(fifo, "x", 1), VL_STATUS_NOT_A_FILE);
    EXPECT_EQ(VLFile::writeAtomically(m_temp.folder(), "x", 1), VL_STATUS_NOT_A_FILE);
    EXPECT_EQ(VLFile::writeAtomically(path("missing/a.txt"), "x", 1), static_cast<vl_status>(ENOENT));
    EXPECT_EQ(VLFolder::list(m_temp.folder()).size(), 2);
}

// A power cut right after the rename must find the new bytes on disk: the temporary file is
// synced after its last write and before the rename makes it the file, and the folder after.
TEST_F(AtomicFile, DataIsSyncedBeforeTheRenameMakesItTheFile)
{
    const VLString file = path("a.song");
    write(file, "old");
    std::vector<std::string> steps;
    VLAtomicFile::SystemCalls& calls = VLAtomicFile::systemCalls();
    const VLAtomicFile::SystemCalls system = calls;
    calls.write = [&](int fd, const void* data, size_t size) {
        steps.push_back("write");
        return ::write(fd, data, size);
    };
    calls.fsync = [&](int fd) {
        struct stat info {};
        ::fstat(fd, &info);
        steps.push_back(S_ISDIR(info.st_mode) ? "sync folder" : "sync file");
        return ::fsync(fd);
    };
    calls.rename = [&](const char* from, const char* to) {
        steps.push_back("rename");
        return ::rename(from, to);
    };
    VLAtomicFile atomic;
    const vl_status begun = atomic.begin(file);
    atomic.write("new ", 4);
    atomic.write("song", 4);
    const vl_status committed = atomic.commit();
    calls = system;

    EXPECT_EQ(begun, VL_STATUS_SUCCESS);
    EXPECT_EQ(committed, VL_STATUS_SUCCESS);
    EXPECT_EQ(steps, (std::vector<std::string>{"write", "write", "sync file", "rename", "sync folder"}));
    EXPECT_EQ(readFileBytes(file), "new song");
}

// Each fault of the save's system calls, for each writer of the runtime: the failure reaches the
// caller, the old file stays whole and the temporary file goes; a short write is written on.
TEST_F(AtomicFile, InjectedFaultsAreReportedAndLeaveTheOldFileWhole)
{
    struct Writer {
        const char* name;
        std::function<vl_status(const VLString& path)> save;
    };
    const std::string newText = "[song]\ntitle=a new title long enough for several short writes\n";
    const std::vector<Writer> writers = {
        {"writeAtomically", [&](const VLString& file) { return VLFile::writeAtomically(file, newText.data(), newText.size()); }},
        {"text file", [&](const VLString& file) {
             VLTextFile text;
             const vl_status opened = text.open(file, VLTextFile::ModeWriteText);
             if (opened != VL_STATUS_SUCCESS)
                 return opened;
             text.write(VLString(newText));
             return text.close();
         }},
        {"INI file", [&](const VLString& file) {
             VLIniFile ini;
             ini.loadFromString(VLString(newText));
             return ini.save(file);
         }},
    };
    // Every failed save is logged once, with its file.
    const atomicfaults::ScopedFailureLog log(path("saves.log"));
    for (const Writer& writer : writers)
        for (const atomicfaults::SaveFault fault : atomicfaults::kAllFaults) {
            SCOPED_TRACE(std::string(writer.name) + ", " + atomicfaults::faultName(fault));
            const VLString file = path("settings.ini");
            write(file, "[song]\ntitle=old\n");
            const int linesBefore = log.lines();
            vl_status status = VL_STATUS_SUCCESS;
            {
                atomicfaults::ScopedSaveFault injected(fault);
                status = writer.save(file);
            }
            EXPECT_EQ(status, atomicfaults::expectedStatus(fault));
            EXPECT_EQ(readFileBytes(file), status == VL_STATUS_SUCCESS ? newText : "[song]\ntitle=old\n");
            EXPECT_TRUE(atomicfaults::temporaryFilesIn(m_temp.folder()).empty());
            EXPECT_EQ(log.lines() - linesBefore, status == VL_STATUS_SUCCESS ? 0 : 1);
        }
    const std::string logged = log.text();
    EXPECT_NE(logged.find("ERROR [save] Saving \"" + path("settings.ini").toUtf8() + "\" failed: "), std::string::npos)
        << logged;
}

// A writer killed during its save leaves its temporary file: the next save in the folder
// removes those of processes that are gone, and leaves those still in use and other files.
TEST_F(AtomicFile, StaleTemporaryFilesAreRemovedWhenTheFolderIsNextWritten)
{
    const pid_t gone = ::fork();
    ASSERT_GE(gone, 0);
    if (gone == 0)
        ::_exit(0);
    ASSERT_EQ(::waitpid(gone, nullptr, 0), gone);
    const std::string dead = std::to_string(gone);
    const std::string alive = std::to_string(::getpid());
    const std::vector<const char*> removed = {"hymn.song.~DEAD-0.tmp", "Set.sst.~DEAD-14.tmp", "list.playlist.~DEAD-3.tmp"};
    const std::vector<const char*> kept = {
        "hymn.song.~ALIVE-2.tmp",     // a live process's save under way
        "shared.song.~DEAD-5.tmp",    // locked: a writer on another machine of a shared folder
        "notes.~draft.tmp", "hymn.song.~DEAD.tmp", "hymn.song.~DEAD-1.tmp.bak", "other.txt"};
    const auto named = [&](std::string name) {
        for (const auto& [mark, pid] : {std::pair{"DEAD", dead}, std::pair{"ALIVE", alive}})
            if (const size_t at = name.find(mark); at != std::string::npos)
                name.replace(at, std::string(mark).size(), pid);
        return name;
    };
    // Left as a killed writer leaves them: not through a save, which would clean up already.
    for (const auto* names : {&removed, &kept})
        for (const char* name : *names)
            std::ofstream(path(named(name).c_str()).toUtf8()) << "part";
    const int locked = ::open(path(named(kept[1]).c_str()).toUtf8().c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(locked, 0);
    ASSERT_EQ(::flock(locked, LOCK_EX), 0);

    write(path("hymn.song"), "saved");
    ::close(locked);

    for (const char* name : removed)
        EXPECT_FALSE(VLFileInfo::exists(path(named(name).c_str()))) << named(name);
    for (const char* name : kept)
        EXPECT_TRUE(VLFileInfo::exists(path(named(name).c_str()))) << named(name);
    EXPECT_EQ(readFileBytes(path("hymn.song")), "saved");
}

// The name sequence of a new song: "Morning Light.song", "Morning Light 2.song", ...
std::function<VLString(int)> numberedNames(const VLString& folder, const std::string& title)
{
    return [folder, title](int attempt) {
        const std::string name = attempt == 0 ? title + ".song" : title + " " + std::to_string(attempt + 1) + ".song";
        return VLFilename::concatPaths(folder, VLString(name));
    };
}

// A new file never replaces anything under a name it tries: a file, a link (even a dangling
// one) or a folder there makes it take the next name.
TEST_F(AtomicFile, NewFileTakesTheFirstNameNothingHolds)
{
    write(path("Morning Light.song"), "first");
    ASSERT_EQ(::symlink("nowhere.song", path("Morning Light 2.song").toUtf8().c_str()), 0);
    ASSERT_EQ(VLFolder::create(path("Morning Light 3.song")), VL_STATUS_SUCCESS);
    ASSERT_EQ(::chmod(path("Morning Light.song").toUtf8().c_str(), 0444), 0); // no reason to refuse

    VLAtomicFile file;
    ASSERT_EQ(file.beginNew(path("Morning Light.song")), VL_STATUS_SUCCESS);
    ASSERT_TRUE(file.write("second", 6));
    VLString chosen;
    EXPECT_EQ(file.commitAsNew(numberedNames(m_temp.folder(), "Morning Light"), chosen), VL_STATUS_SUCCESS);

    EXPECT_EQ(chosen, path("Morning Light 4.song"));
    EXPECT_EQ(readFileBytes(chosen), "second");
    EXPECT_EQ(readFileBytes(path("Morning Light.song")), "first");
    struct stat info {};
    ASSERT_EQ(::lstat(path("Morning Light 2.song").toUtf8().c_str(), &info), 0);
    EXPECT_TRUE(S_ISLNK(info.st_mode));
    EXPECT_FALSE(VLFileInfo::exists(path("nowhere.song")));
    EXPECT_TRUE(atomicfaults::temporaryFilesIn(m_temp.folder()).empty());
}

// Processes that publish under the same names at once each get a name of their own: none
// replaces another's file.
TEST_F(AtomicFile, WritersAtOnceNeverTakeOneName)
{
    constexpr int kWriters = 6;
    constexpr int kFilesEach = 20;
    int go[2];
    ASSERT_EQ(::pipe(go), 0);
    std::vector<pid_t> writers;
    for (int writer = 0; writer < kWriters; ++writer)
    {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0)
        {
            ::close(go[1]);
            char start = 0;
            (void)!::read(go[0], &start, 1); // all start together when the pipe closes
            for (int n = 0; n < kFilesEach; ++n)
            {
                const std::string text = "writer " + std::to_string(writer) + " file " + std::to_string(n);
                VLAtomicFile file;
                VLString chosen;
                if (file.beginNew(path("Hymn.song")) != VL_STATUS_SUCCESS || !file.write(text)
                    || file.commitAsNew(numberedNames(m_temp.folder(), "Hymn"), chosen) != VL_STATUS_SUCCESS)
                    ::_exit(1);
            }
            ::_exit(0);
        }
        writers.push_back(child);
    }
    ::close(go[0]);
    ::close(go[1]);
    for (const pid_t writer : writers)
    {
        int status = 0;
        ASSERT_EQ(::waitpid(writer, &status, 0), writer);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }

    std::set<std::string> texts;
    const VLStringArray names = VLFolder::list(m_temp.folder());
    for (const VLString& name : names)
        texts.insert(readFileBytes(VLFilename::concatPaths(m_temp.folder(), name)));
    EXPECT_EQ(names.size(), kWriters * kFilesEach);
    EXPECT_EQ(texts.size(), static_cast<size_t>(kWriters * kFilesEach));
    EXPECT_TRUE(VLFileInfo::exists(path("Hymn 120.song")));
}

// A move that must not replace, on a file system that cannot refuse a rename: the file is
// linked under its new name and the original removed. Another mover may link the same file
// between the two steps; only the one whose removal of the original succeeds keeps its copy.
TEST_F(AtomicFile, MoveByLinkingGivesTheFileToOneMoverOnly)
{
    enum class Meanwhile { nothing, otherMovedIt, otherMovedItAndANewFileTookItsName };
    struct Case {
        const char* name;
        bool targetExists;
        Meanwhile meanwhile;
        int expectedErrno; // 0: moved
    };
    const Case cases[] = {
        {"a free name", false, Meanwhile::nothing, 0},
        {"a name that is taken", true, Meanwhile::nothing, EEXIST},
        {"another mover took it after the link", false, Meanwhile::otherMovedIt, ENOENT},
        {"a new file under the old name after another took it", false,
         Meanwhile::otherMovedItAndANewFileTookItsName, ENOENT},
    };
    const std::string from = path("Hymn.song").toUtf8();
    const std::string to = path("claim-1.song").toUtf8();
    const std::string other = path("claim-2.song").toUtf8();
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.name);
        for (const std::string& file : {from, to, other})
            ::unlink(file.c_str());
        write(path("Hymn.song"), "words");
        if (test.targetExists)
            write(path("claim-1.song"), "someone else's");
        const VLAtomicFile::SystemCalls saved = VLAtomicFile::systemCalls();
        VLAtomicFile::systemCalls().link = [&](const char* source, const char* target) {
            const int linked = ::link(source, target);
            // The other mover, between this one's link and its removal of the original.
            if (linked == 0 && test.meanwhile != Meanwhile::nothing)
            {
                EXPECT_EQ(::link(source, other.c_str()), 0);
                EXPECT_EQ(::unlink(source), 0);
                if (test.meanwhile == Meanwhile::otherMovedItAndANewFileTookItsName)
                    write(path("Hymn.song"), "a new song");
            }
            return linked;
        };
        errno = 0;
        const int moved = VLAtomicFile::moveByLinking(from.c_str(), to.c_str());
        const int error = errno;
        VLAtomicFile::systemCalls() = saved;

        EXPECT_EQ(moved, test.expectedErrno == 0 ? 0 : -1);
        if (test.expectedErrno != 0)
        {
            EXPECT_EQ(error, test.expectedErrno);
        }
        switch (test.meanwhile)
        {
        case Meanwhile::nothing:
            EXPECT_EQ(readFileBytes(path("claim-1.song")), test.targetExists ? "someone else's" : "words");
            EXPECT_EQ(VLFileInfo::exists(path("Hymn.song")), test.targetExists);
            break;
        case Meanwhile::otherMovedIt:
        case Meanwhile::otherMovedItAndANewFileTookItsName:
            EXPECT_FALSE(VLFileInfo::exists(path("claim-1.song")));
            EXPECT_EQ(readFileBytes(path("claim-2.song")), "words");
            break;
        }
        if (test.meanwhile == Meanwhile::otherMovedItAndANewFileTookItsName)
        {
            EXPECT_EQ(readFileBytes(path("Hymn.song")), "a new song");
        }
    }
}

// A failed new file leaves nothing: no temporary file, no name taken; the status says why.
TEST_F(AtomicFile, NewFileThatFailsLeavesNothing)
{
    write(path("Hymn.song"), "old");
    write(path("Hymn 2.song"), "old 2");
    struct Case {
        const char* what;
        std::function<VLString(int)> names;
        int maxAttempts;
        std::optional<atomicfaults::SaveFault> fault;
        vl_status expected;
    };
    const auto onlyEmpty = [](int) { return VLString(); };
    const Case cases[] = {
        {"disk full", numberedNames(m_temp.folder(), "New"), 10, atomicfaults::SaveFault::diskFull,
         vl_status_getFileErrorStatusForCode(ENOSPC)},
        {"sync fails", numberedNames(m_temp.folder(), "New"), 10, atomicfaults::SaveFault::syncFails,
         vl_status_getFileErrorStatusForCode(EIO)},
        {"rename fails", numberedNames(m_temp.folder(), "New"), 10, atomicfaults::SaveFault::renameFails,
         vl_status_getFileErrorStatusForCode(EIO)},
        {"every name taken", numberedNames(m_temp.folder(), "Hymn"), 2, std::nullopt,
         vl_status_getFileErrorStatusForCode(EEXIST)},
        {"an empty name", onlyEmpty, 10, std::nullopt, VL_STATUS_INVALID_ARGUMENT},
        {"a missing folder", numberedNames(path("missing"), "New"), 10, std::nullopt,
         vl_status_getFileErrorStatusForCode(ENOENT)},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.what);
        std::optional<atomicfaults::ScopedSaveFault> fault;
        if (test.fault)
            fault.emplace(*test.fault);
        VLAtomicFile file;
        ASSERT_EQ(file.beginNew(path("New.song")), VL_STATUS_SUCCESS);
        file.write("a new song long enough for two writes");
        VLString chosen;
        EXPECT_EQ(file.commitAsNew(test.names, chosen, test.maxAttempts), test.expected);
        fault.reset();
        EXPECT_TRUE(chosen.isEmpty());
        EXPECT_FALSE(file.isOpen());
        EXPECT_EQ(VLFolder::list(m_temp.folder()).size(), 2);
        EXPECT_EQ(readFileBytes(path("Hymn.song")), "old");
        EXPECT_EQ(readFileBytes(path("Hymn 2.song")), "old 2");
    }
}

TEST_F(AtomicFile, NoLoaderWaitsOnANamedPipe)
{
    const VLString fifo = path("songs.fifo");
    ASSERT_EQ(::mkfifo(fifo.toUtf8().c_str(), 0644), 0);

    expectRefusedWithoutWaiting("readAll", fifo, [fifo] {
        std::vector<uint8_t> bytes;
        return VLFile::readAll(fifo, bytes);
    });
    expectRefusedWithoutWaiting("text file", fifo, [fifo] { return VLTextFile().open(fifo); });
    expectRefusedWithoutWaiting("text file append", fifo,
                                [fifo] { return VLTextFile().open(fifo, VLTextFile::ModeAppend); });
    expectRefusedWithoutWaiting("INI file", fifo, [fifo] { return VLIniFile().load(fifo); });
    expectRefusedWithoutWaiting("configuration file", fifo, [fifo] { return VLConfigFile().load(fifo); });
    expectRefusedWithoutWaiting("stdio file", fifo, [fifo] { return VLStdioFile().open(fifo, "r"); });
    expectRefusedWithoutWaiting("a folder", fifo, [this] { return VLTextFile().open(m_temp.folder()); });
}

// A refused file is not a missing one: the caller can tell the user what happened.
TEST_F(AtomicFile, PermissionErrorsHaveTheirOwnStatus)
{
    // Closed to everyone but root, and to root's child that turned into "nobody".
    const VLString secret = path("secret.txt");
    write(secret, "x");
    ASSERT_EQ(::chmod(secret.toUtf8().c_str(), 0), 0);
    ASSERT_EQ(::chmod(m_temp.folder().toUtf8().c_str(), 0555), 0);
    const int result = inUnprivilegedChild([&] {
        std::vector<uint8_t> bytes;
        if (VLFile::readAll(secret, bytes) != VL_STATUS_ACCESS_DENIED)
            return 1;
        if (VLTextFile().open(secret) != VL_STATUS_ACCESS_DENIED)
            return 2;
        if (VLFile::writeAtomically(path("new.txt"), "x", 1) != VL_STATUS_ACCESS_DENIED)
            return 3;
        return 0;
    });
    ::chmod(m_temp.folder().toUtf8().c_str(), 0700);
    EXPECT_EQ(result, 0);
}

TEST_F(AtomicFile, ReadOnlyFileSystemHasItsOwnStatus)
{
    // A private mount namespace in a child, with a read-only file system of its own.
    const VLString mountPoint = path("mnt");
    ASSERT_EQ(VLFolder::create(mountPoint), VL_STATUS_SUCCESS);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0)
    {
        if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0
            || ::mount("tmpfs", mountPoint.toUtf8().c_str(), "tmpfs", MS_RDONLY, nullptr) != 0)
            ::_exit(77);
        const VLString file = VLFilename::concatPaths(mountPoint, "a.txt");
        ::_exit(VLFile::writeAtomically(file, "x", 1) == VL_STATUS_READ_ONLY_FILE_SYSTEM ? 0 : 1);
    }
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {}
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == 77)
        GTEST_SKIP() << "this machine lets no test mount a file system";
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

} // namespace
