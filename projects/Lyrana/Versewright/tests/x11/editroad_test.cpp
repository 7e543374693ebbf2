// The Presenter's and the leader's road to the editor under a real X server: Cantica::editSong
// starts the real program beside this test on a song in a folder whose name has a blank, and
// xdotool types into its window as a user would. The editor view's mouse path runs in this
// process on the X server, where xdotool's clicks come through the server as a user's do, and
// the song library's chord dialog is answered by the modal dialog driver. Run under xvfb-run;
// without an X server or xdotool the tests skip and say why. Every process the tests start
// they end by their own pid.
#include "../apptesthelpers.h"

#include <Versewright/views/versewrightview.h>

#include <Cantica/cantica.h>
#include <Cantica/song.h>
#include <Cantica/ui/editchorddialog.h>
#include <desktop/offscreenapp.h>
#include <desktop/testing/modaldriver.h>

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QWindow>

#include <atomic>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// Generous limits: the machine may be loaded and the program runs under the sanitizers.
constexpr auto kProgramDeadline = 240s;
constexpr auto kCommandDeadline = 60s;

bool onPath(const std::string& program)
{
    const char* path = std::getenv("PATH");
    std::string folders = path ? path : "";
    for (std::size_t start = 0; start <= folders.size();) {
        const std::size_t end = std::min(folders.find(':', start), folders.size());
        const fs::path candidate = fs::path(folders.substr(start, end - start)) / program;
        if (::access(candidate.c_str(), X_OK) == 0)
            return true;
        start = end + 1;
    }
    return false;
}

std::string readFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Runs a program with its arguments (no shell) and returns what it printed, or nothing when it
// failed or outran the deadline (then it is killed by its pid).
std::optional<std::string> run(const std::vector<std::string>& arguments)
{
    int pipeFds[2];
    if (::pipe(pipeFds) != 0)
        return std::nullopt;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
    std::vector<char*> argv;
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeFds[1]);
    if (spawned != 0) {
        ::close(pipeFds[0]);
        return std::nullopt;
    }
    // The output is small; read it while waiting so the child never blocks on a full pipe.
    ::fcntl(pipeFds[0], F_SETFL, O_NONBLOCK);
    std::string output;
    int status = 0;
    const auto deadline = Clock::now() + kCommandDeadline;
    for (;;) {
        char buffer[512];
        for (ssize_t n; (n = ::read(pipeFds[0], buffer, sizeof buffer)) > 0;)
            output.append(buffer, std::size_t(n));
        if (::waitpid(pid, &status, WNOHANG) == pid)
            break;
        if (Clock::now() > deadline) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            ::close(pipeFds[0]);
            return std::nullopt;
        }
        std::this_thread::sleep_for(20ms);
    }
    char buffer[512];
    for (ssize_t n; (n = ::read(pipeFds[0], buffer, sizeof buffer)) > 0;)
        output.append(buffer, std::size_t(n));
    ::close(pipeFds[0]);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return std::nullopt;
    return output;
}

// The pid of this process's child that runs the editor; 0 when there is none (yet).
pid_t editorChild()
{
    std::error_code error;
    for (const auto& task : fs::directory_iterator("/proc/self/task", error)) {
        std::ifstream children(task.path() / "children");
        for (pid_t pid; children >> pid;) {
            std::string name = readFile(fs::path("/proc") / std::to_string(pid) / "comm");
            while (!name.empty() && name.back() == '\n')
                name.pop_back();
            if (name == "Versewright")
                return pid;
        }
    }
    return 0;
}

// Drives the editor from a thread of its own while editSong waits for it on the main thread.
// When anything outruns its deadline the editor is killed by its pid, so editSong returns.
class EditorDriver {
public:
    explicit EditorDriver(std::vector<std::vector<std::string>> keystrokes)
        : m_keystrokes(std::move(keystrokes))
        , m_thread([this] { drive(); })
    {
    }
    ~EditorDriver()
    {
        m_stop = true;
        join();
    }
    // What went wrong, empty when every step ran.
    const std::string& failure() const noexcept { return m_failure; }
    void join()
    {
        if (m_thread.joinable())
            m_thread.join();
    }

private:
    void drive()
    {
        const auto deadline = Clock::now() + kProgramDeadline;
        pid_t editor = 0;
        std::string window;
        while (!m_stop && Clock::now() < deadline) {
            if (!editor)
                editor = editorChild();
            if (editor) {
                // The main window, once it is mapped (its title names the program).
                const auto found = run({"xdotool", "search", "--all", "--onlyvisible", "--pid", std::to_string(editor),
                                        "--name", "Versewright"});
                if (found && !found->empty()) {
                    window = found->substr(0, found->find('\n'));
                    break;
                }
            }
            std::this_thread::sleep_for(250ms);
        }
        if (window.empty()) {
            fail(editor, "the editor's window did not appear");
            return;
        }
        // No window manager runs under Xvfb: the test gives the window the keyboard itself.
        if (!run({"xdotool", "windowfocus", "--sync", window})) {
            fail(editor, "the editor's window could not take the focus");
            return;
        }
        for (const auto& step : m_keystrokes) {
            std::vector<std::string> command{"xdotool"};
            command.insert(command.end(), step.begin(), step.end());
            if (!run(command)) {
                fail(editor, "xdotool failed on " + step.front() + " " + step.back());
                return;
            }
        }
        // Exit was the last step: the editor ends on its own, or is ended at the deadline.
        while (!m_stop && Clock::now() < deadline && ::kill(editor, 0) == 0 && editorChild() == editor)
            std::this_thread::sleep_for(100ms);
        if (!m_stop && editorChild() == editor)
            fail(editor, "the editor did not end after File > Exit");
    }

    void fail(pid_t editor, const std::string& what)
    {
        m_failure = what;
        if (editor > 0 && editorChild() == editor)
            ::kill(editor, SIGKILL);
    }

    std::vector<std::vector<std::string>> m_keystrokes;
    std::atomic<bool> m_stop{false};
    std::string m_failure;
    std::thread m_thread;
};

// Why the tests cannot run here, empty when they can.
std::string missingForX11()
{
    if (!std::getenv("DISPLAY") || !*std::getenv("DISPLAY"))
        return "no X server: this test runs under xvfb-run -a (install the xvfb package)";
    if (!onPath("xdotool"))
        return "xdotool is not installed (the setup script installs it)";
    return std::string();
}

class VersewrightEndToEnd : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (const std::string missing = missingForX11(); !missing.empty())
            GTEST_SKIP() << missing;
        std::string pattern = (fs::temp_directory_path() / "versewright-x11-XXXXXX").string();
        m_root = ::mkdtemp(pattern.data());
        // The editor keeps its settings and data folders in this test's own home.
        for (const auto& [name, relative] : {std::pair{"HOME", "home"}, std::pair{"XDG_DOCUMENTS_DIR", "home/Documents"},
                                             std::pair{"XDG_DATA_HOME", "home/.local/share"},
                                             std::pair{"XDG_CONFIG_HOME", "home/.config"},
                                             std::pair{"VL_REGISTRY_DIR", "registry"}}) {
            fs::create_directories(m_root / relative);
            ::setenv(name, (m_root / relative).c_str(), 1);
        }
        // The editor draws on the X server, never offscreen.
        ::unsetenv("QT_QPA_PLATFORM");
        fs::create_directories(m_root / "my songs");
        m_song = m_root / "my songs" / "morning song.song";
        editortest::writeChordSong(vell::VLString(m_song.string()));
    }

    void TearDown() override
    {
        if (!m_root.empty()) {
            std::error_code ignored;
            fs::remove_all(m_root, ignored);
        }
    }

    bool editSong(std::vector<std::vector<std::string>> keystrokes, std::string& failure)
    {
        EditorDriver driver(std::move(keystrokes));
        const bool changed = cantica::theBaseApp.editSong(vell::VLString(m_song.string()));
        driver.join();
        failure = driver.failure();
        return changed;
    }

    fs::path m_root;
    fs::path m_song;
};

TEST_F(VersewrightEndToEnd, TypedLineSavedAndExitAnswersTrue)
{
    const std::string before = readFile(m_song);
    std::string failure;
    const bool changed = editSong({{"key", "--delay", "150", "ctrl+End"},
                                   {"key", "--delay", "150", "Return"},
                                   {"type", "--delay", "80", "Sung under X"},
                                   {"key", "--delay", "150", "ctrl+s"},
                                   {"key", "--delay", "300", "alt+f"},
                                   {"key", "--delay", "300", "x"}},
                                  failure);
    ASSERT_EQ(failure, "");
    EXPECT_TRUE(changed);

    // The song reloads through the song library with the new line; the rest is as it was.
    cantica::Song song;
    ASSERT_EQ(song.loadFromFile(vell::VLString(m_song.string())), VL_STATUS_SUCCESS) << readFile(m_song);
    versewright::EditorSong reloaded;
    reloaded.loadFromSong(song);
    EXPECT_EQ(editortest::compactDump(reloaded), "Morning has broken{0:G 8:D} / Sung under X") << readFile(m_song);
    EXPECT_EQ(song.info().title().toUtf8(), "Morning");
    EXPECT_NE(readFile(m_song), before);
}

TEST_F(VersewrightEndToEnd, ChordByF9StaysOnItsLineThroughReturnAtTheEnd)
{
    std::string failure;
    // F9 at the end of the line opens the chord dialog (its own window, which the test gives the
    // keyboard, as there is no window manager); the chord typed there lands past the text, and
    // Return at the end of the line leaves it where it is.
    const bool changed = editSong({{"key", "--delay", "150", "ctrl+End"},
                                   {"key", "--delay", "300", "F9"},
                                   {"search", "--sync", "--onlyvisible", "--name", "^Edit Chord$", "windowfocus",
                                    "--sync"},
                                   {"type", "--delay", "80", "Cmaj7"},
                                   {"key", "--delay", "300", "Return"},
                                   {"search", "--sync", "--onlyvisible", "--name", "Versewright", "windowfocus",
                                    "--sync"},
                                   {"key", "--delay", "150", "Return"},
                                   {"type", "--delay", "80", "Sung under X"},
                                   {"key", "--delay", "150", "ctrl+s"},
                                   {"key", "--delay", "300", "alt+f"},
                                   {"key", "--delay", "300", "x"}},
                                  failure);
    ASSERT_EQ(failure, "");
    EXPECT_TRUE(changed);
    cantica::Song song;
    ASSERT_EQ(song.loadFromFile(vell::VLString(m_song.string())), VL_STATUS_SUCCESS) << readFile(m_song);
    versewright::EditorSong reloaded;
    reloaded.loadFromSong(song);
    EXPECT_EQ(editortest::compactDump(reloaded), "Morning has broken{0:G 8:D 18:Cmaj7} / Sung under X")
        << readFile(m_song);
}

TEST_F(VersewrightEndToEnd, ExitWithoutEditsAnswersFalseAndLeavesTheFile)
{
    const std::string before = readFile(m_song);
    std::string failure;
    const bool changed = editSong({{"key", "--delay", "300", "alt+f"}, {"key", "--delay", "300", "x"}}, failure);
    ASSERT_EQ(failure, "");
    EXPECT_FALSE(changed);
    EXPECT_EQ(readFile(m_song), before);
}

// Last in this program: it makes this process's application object on the X server, which the
// tests above (they start the editor as its own program) do without.
TEST(VersewrightViewOnX11, DoubleClickInTheChordRowAddsTheChosenChordOverTheSyllable)
{
    if (const std::string missing = missingForX11(); !missing.empty())
        GTEST_SKIP() << missing;
    ::setenv("QT_QPA_PLATFORM", "xcb", 1);
    desktop::ensureOffscreenApplication();

    versewright::EditorDocument document;
    cantica::SongDisplayProfile profile = editortest::editorProfile();
    auto* verse = document.song.addSection(new versewright::EditorSection());
    verse->addLine(editortest::makeLine(u"Morning has broken", {{"G", 0}, {"D", 8}}));
    document.modified = false;
    versewright::VersewrightView view(document, &profile);
    view.resize(600, 300);
    view.move(0, 0);
    view.show();
    view.renderSong();
    view.refreshView(false, false);
    ASSERT_TRUE(desktop::processEventsUntil([&] { return view.windowHandle() && view.windowHandle()->isExposed(); },
                                            int(std::chrono::milliseconds(kCommandDeadline).count())));

    // Over "broken" (character 12), one pixel into the chord row the line's chords stand in.
    const versewright::EditorLine& line = *document.song.getSection(0)->getLine(0);
    const CRect syllable = line.getCursorRect(12);
    const CRect chordRow = line.getChord(0)->rect;
    const QPoint at = view.viewport()->mapToGlobal(view.toViewport(CPoint(syllable.left + 1, chordRow.top + 1)));

    std::string dialogTitle;
    desktop::testing::onNextModal<cantica::EditChordDialog>([&dialogTitle](cantica::EditChordDialog* dialog) {
        dialogTitle = dialog->windowTitle().toStdString();
        dialog->chordEdit()->setText(QStringLiteral("Em7"));
        dialog->accept();
    });
    // xdotool waits for the X server only, so it runs beside this thread, which serves the
    // events it makes: the double click, and the dialog's own event loop inside it.
    std::atomic<bool> clicked{false};
    std::optional<std::string> output;
    std::thread mouse([&] {
        output = run({"xdotool", "mousemove", "--sync", std::to_string(at.x()), std::to_string(at.y()), "click",
                      "--repeat", "2", "--delay", "80", "1"});
        clicked = true;
    });
    const bool landed = desktop::processEventsUntil(
        [&] { return clicked.load() && editortest::chordDump(line) == "0:G 8:D 12:Em7"; },
        int(std::chrono::milliseconds(kCommandDeadline).count()));
    mouse.join();
    ASSERT_TRUE(output.has_value()) << "xdotool failed";
    EXPECT_TRUE(landed) << editortest::chordDump(line);
    EXPECT_EQ(dialogTitle, "Edit Chord");
    EXPECT_TRUE(document.modified);
}

} // namespace
