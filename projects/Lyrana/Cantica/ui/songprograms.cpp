// The song editor and viewer started on a song file, and the default process launcher.
#include <Cantica/ui/songprograms.h>

#include <Cantica/cantica.h>
#include <Cantica/songdatabase.h>

#include <desktop/exitsignals.h>
#include <vellrt/vlprocess.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include <memory>
#include <utility>

#include <sys/stat.h>

using vell::VLString;

namespace cantica {

namespace {

// How often the local event loop, or the watch of an editor not waited for, looks whether the
// editor has ended.
constexpr int kExitPollMs = 50;

// The file's modification time to the nanosecond, so a save within the same second as the
// start still counts; a file that appears or vanishes counts as changed too.
struct FileStamp {
    bool exists = false;
    int64_t seconds = 0;
    long nanoseconds = 0;
    bool operator==(const FileStamp&) const = default;
};

FileStamp fileStamp(const VLString& path)
{
    struct stat info {};
    if (::stat(path.toUtf8().c_str(), &info) != 0)
        return {};
    return {true, static_cast<int64_t>(info.st_mtim.tv_sec), info.st_mtim.tv_nsec};
}

// The editors that startSongEditor started, that have not ended and whose context is still there.
int g_runningEditors = 0;

// One editor started on a song file. A VLProcess never ends its child when it goes: the editor holds the user's song and runs on when the context (or the whole program)
// goes first.
struct EditorRun {
    EditorRun() { ++g_runningEditors; }
    ~EditorRun() { uncount(); }
    EditorRun(const EditorRun&) = delete;
    EditorRun& operator=(const EditorRun&) = delete;
    void uncount()
    {
        if (std::exchange(m_counted, false))
            --g_runningEditors;
    }

    vell::VLProcess process;

private:
    bool m_counted = true;
};

} // namespace

bool launchSongProgram(const VLString& program, const vell::VLStringArray& arguments, bool wait)
{
    if (!wait) {
        // It runs on when this program ends; while this program runs it is collected once it
        // ended, so no ended viewer stays behind as a zombie.
        auto started = std::make_shared<vell::VLProcess>();
        if (started->start(program, arguments) != VL_STATUS_SUCCESS)
            return false;
        if (QCoreApplication* application = QCoreApplication::instance()) {
            auto* poll = new QTimer(application);
            poll->setInterval(kExitPollMs);
            QObject::connect(poll, &QTimer::timeout, application, [poll, started] {
                if (!started->isRunning()) {
                    poll->stop();
                    poll->deleteLater();
                }
            });
            poll->start();
        }
        return true;
    }
    vell::VLProcess process;
    if (process.start(program, arguments) != VL_STATUS_SUCCESS)
        return false;
    if (!QCoreApplication::instance()) {
        process.wait();
        return true;
    }
    QEventLoop loop;
    QTimer poll;
    poll.setInterval(kExitPollMs);
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (!process.isRunning())
            loop.quit();
    });
    poll.start();
    // The program's end (a stop signal) ends the wait; the program started runs on, and the
    // VLProcess leaves it to.
    const desktop::NestedLoopCloser closer([&loop] { loop.quit(); });
    if (process.isRunning())
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    return true;
}

bool startSongEditor(const VLString& path, QObject* context, std::function<void(bool saved)> finished,
                     const VLString& editor)
{
    const VLString program = editor.isEmpty() ? Cantica::getSongProgramPath(VLString(kSongEditorProgram)) : editor;
    vell::VLStringArray arguments;
    arguments.add(VLString("--exclusive"));
    arguments.add(path);
    const FileStamp before = fileStamp(path);
    auto run = std::make_shared<EditorRun>();
    if (run->process.start(program, arguments) != VL_STATUS_SUCCESS)
        return false;
    // The timer and the run go with the context.
    auto* poll = new QTimer(context);
    poll->setInterval(kExitPollMs);
    QObject::connect(poll, &QTimer::timeout, context, [poll, run, path, before, finished = std::move(finished)] {
        if (run->process.isRunning())
            return;
        poll->stop();
        poll->deleteLater();
        run->uncount();
        if (finished)
            finished(!(fileStamp(path) == before));
    });
    poll->start();
    return true;
}

int runningSongEditors()
{
    return g_runningEditors;
}

bool Cantica::editSong(const VLString& path)
{
    vell::VLStringArray arguments;
    arguments.add(VLString("--exclusive"));
    arguments.add(path);
    const FileStamp before = fileStamp(path);
    const VLString program = getSongProgramPath(VLString(kSongEditorProgram));
    const bool started = m_songProgramLauncher ? m_songProgramLauncher(program, arguments, true)
                                               : launchSongProgram(program, arguments, true);
    return started && !(fileStamp(path) == before);
}

bool Cantica::editSong(SongDBFileEntry* entry)
{
    if (!entry || !editSong(entry->path()))
        return false;
    theSongDB.reload(entry);
    return true;
}

bool Cantica::viewSong(const VLString& path)
{
    vell::VLStringArray arguments;
    arguments.add(path);
    const VLString program = getSongProgramPath(VLString(kSongViewerProgram));
    return m_songProgramLauncher ? m_songProgramLauncher(program, arguments, false)
                                 : launchSongProgram(program, arguments, false);
}

bool Cantica::viewSong(SongDBFileEntry* entry)
{
    return entry && viewSong(entry->path());
}

} // namespace cantica
