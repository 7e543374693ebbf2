// The Presenter on a real X server, driven as an operator drives it: characters typed with
// xdotool, as keys of the server's keyboard, into each view leave what is live alone (the
// server's keyboard map gives the toolkit's key and text, which no offscreen key event shows),
// and the "Importing bible" progress window opens centred over the Presenter's window, not in
// the middle of a desktop that also spans a projector screen. Run under an X server whose
// screen is wider than the window (xvfb-run with 3840 x 1080); without an X server or xdotool
// the tests skip and say why. Every process the tests start they end by their own pid.
#include "../app_fixture.h"

#include <Presenter/mainwnd/mainwnd.h>
#include <Presenter/mainwnd/panes.h>
#include <Presenter/models/filetypes.h>
#include <Presenter/selection/bibleselectionview.h>
#include <Presenter/selection/songselectionview.h>
#include <Presenter/views/liveview.h>

#include <Cantica/bibledatabase.h>
#include <Cantica/ui/filedialogs.h>
#include <Cantica/ui/windowservices.h>

#include <desktop/testing/modaldriver.h>

#include <QApplication>
#include <QFileDialog>
#include <QProgressDialog>
#include <QScreen>
#include <QWindow>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <optional>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

using namespace presenter;
using presentertest::AppFixture;
using vell::VLString;

namespace {

using namespace std::chrono_literals;

// Generous: the machine may be loaded and the program runs under the sanitizers.
constexpr int kDeadlineMs = 60000;

bool onPath(const std::string& program)
{
    const char* path = std::getenv("PATH");
    const std::string folders = path ? path : "";
    for (size_t start = 0; start <= folders.size();) {
        const size_t end = std::min(folders.find(':', start), folders.size());
        if (::access((folders.substr(start, end - start) + "/" + program).c_str(), X_OK) == 0)
            return true;
        start = end + 1;
    }
    return false;
}

// Runs a program with its arguments (no shell); true when it ended with status 0 in time (else
// it is killed by its pid).
bool run(const std::vector<std::string>& arguments)
{
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    std::vector<char*> argv;
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        return false;
    int status = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kDeadlineMs);
    while (::waitpid(pid, &status, WNOHANG) != pid) {
        if (std::chrono::steady_clock::now() > deadline) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            return false;
        }
        std::this_thread::sleep_for(20ms);
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

std::string missingForX11()
{
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display)
        return "no X server (DISPLAY is not set; run under xvfb-run)";
    if (!onPath("xdotool"))
        return "xdotool is not installed (the setup script installs it)";
    return {};
}

class PresenterOnX11 : public AppFixture {
protected:
    static void SetUpTestSuite()
    {
        // Before the fixture makes the process's application object.
        if (missingForX11().empty())
            ::setenv("QT_QPA_PLATFORM", "xcb", 1);
    }

    void SetUp() override
    {
        if (const std::string missing = missingForX11(); !missing.empty())
            GTEST_SKIP() << missing;
        AppFixture::SetUp();
    }

    // The application with its window in the left part of the screen, shown and active.
    Presenter& startOnTheLeft()
    {
        build();
        config->setRegistryInteger(VLString(Options::kGroup), VLString("LiveAutoSelect"), 1);
        Presenter& app = start();
        QWidget* window = app.mainWnd()->widget();
        window->showNormal();
        window->setGeometry(40, 40, 1400, 900);
        window->activateWindow();
        EXPECT_TRUE(desktop::processEventsUntil(
            [&] { return window->windowHandle()->isExposed() && window->isActiveWindow(); }, kDeadlineMs))
            << "the window never became active";
        return app;
    }

    // "Morning" live at its first section, "Evening" selected in the playlist.
    static void liveText(Presenter& app)
    {
        if (app.playlistView()->selectedItem() == nullptr) {
            for (const char* title : {"Morning", "Evening"}) {
                PlaylistItemRef item = PlaylistItem::create();
                item->buildFromText(kFormatText, VLString(title),
                                    VLString(std::string(title) + " one\n\n" + title + " two\n\n" + title + " three"),
                                    {}, {});
                app.playlistView()->addItem(item, AddedRow::Selected);
            }
        }
        app.playlistView()->select(0, GoLive::Yes);
        app.playlistView()->select(1, GoLive::No);
    }

    static std::string live(Presenter& app)
    {
        auto* view = dynamic_cast<CurrentItemView*>(app.liveView());
        if (!view || !view->item())
            return "nothing";
        return view->item()->title().toUtf8() + " section " + std::to_string(view->liveSection());
    }

    // xdotool with these arguments beside this thread, which serves the events it makes, until
    // it ended and done() holds.
    static bool drive(const std::vector<std::string>& arguments, const std::function<bool()>& done)
    {
        std::atomic<bool> ended{false};
        bool succeeded = false;
        std::thread tool([&] {
            std::vector<std::string> command{"xdotool"};
            command.insert(command.end(), arguments.begin(), arguments.end());
            succeeded = run(command);
            ended = true;
        });
        const bool reached = desktop::processEventsUntil([&] { return ended.load() && done(); }, kDeadlineMs);
        tool.join();
        return succeeded && reached;
    }

    static bool focus(QWidget* widget)
    {
        widget->window()->activateWindow();
        widget->setFocus(Qt::OtherFocusReason);
        return desktop::processEventsUntil(
            [&] { return widget->window()->isActiveWindow() && QApplication::focusWidget() == widget; }, kDeadlineMs);
    }
};

// "(" is Down's number, "&" Up's and "x" F9's: typed on the server's keyboard into the views,
// they change nothing live; a Space typed after them steps, so once it has, the characters
// before it were handled. In the song view they are the filter's.
TEST_F(PresenterOnX11, TypedCharactersChangeNothingLiveInTheViews)
{
    Presenter& app = startOnTheLeft();
    ASSERT_FALSE(HasFailure());
    const std::vector<std::pair<std::string, QWidget*>> views = {
        {"playlist", dynamic_cast<QWidget*>(app.playlistView())},
        {"live view", dynamic_cast<QWidget*>(app.liveView())},
        {"selected item", dynamic_cast<QWidget*>(app.selectedItemView())},
        {"main window", app.mainWnd()->widget()},
    };
    for (const auto& [name, widget] : views) {
        SCOPED_TRACE(name);
        liveText(app);
        ASSERT_EQ(live(app), "Morning section 0");
        ASSERT_TRUE(focus(widget));
        EXPECT_TRUE(drive({"type", "--delay", "40", "x((&x "}, [&] { return live(app) != "Morning section 0"; }));
        EXPECT_EQ(live(app), "Morning section 1");
    }

    auto* songs = dynamic_cast<SongSelectionView*>(app.selectionPane()->view(0));
    ASSERT_NE(songs, nullptr);
    liveText(app);
    ASSERT_TRUE(focus(songs));
    EXPECT_TRUE(drive({"type", "--delay", "40", "x((&x 1"}, [&] { return songs->list().filter().length() == 7; }));
    EXPECT_EQ(songs->list().filter().toUtf8(), "x((&x 1");
    EXPECT_EQ(live(app), "Morning section 0");
}

// The progress window of an import started from the bibles view's menu, once the file was
// chosen in a real file dialog: centred over the Presenter's window, which lies in the left
// part of a desktop whose middle it does not reach.
TEST_F(PresenterOnX11, ImportProgressWindowIsCentredOverThePresentersWindow)
{
    Presenter& app = startOnTheLeft();
    ASSERT_FALSE(HasFailure());
    QWidget* window = app.mainWnd()->widget();
    const QRect desktop = window->screen()->virtualGeometry();
    ASSERT_GT(desktop.width(), window->frameGeometry().right() * 2)
        << "the screen must be wider than twice the window's right edge (xvfb-run -s \"-screen 0 3840x1080x24\")";

    const std::string bibleFile = path_("short.xml");
    std::ofstream(bibleFile) << "<bible n=\"Short\"><book n=\"John\"><chapter n=\"1\"><verse n=\"1\">In the "
                                "beginning was the Word.</verse></chapter></book></bible>";
    cantica::installWindowServices();
    // The bibles view's own code inside the Presenter's window, on a database of the test's.
    cantica::BibleDatabase database(VLString(path_("Bibles")));
    ASSERT_EQ(database.open(), VL_STATUS_SUCCESS);
    auto* bibles = new BibleSelectionView(app, database, window);
    // The operator picks the file in the file dialog; its window goes away before the import.
    database.setImportDialogs(
        [&](const VLString&) {
            vell::VLStringArray chosen;
            if (cantica::chooseImportFiles(VLString("XML Bible Files (*.xml)|*.xml||")).isEmpty())
                chosen.add(VLString(bibleFile));
            return chosen;
        },
        {});
    desktop::testing::onNextModal<QFileDialog>([](QFileDialog* dialog) { dialog->reject(); });

    std::optional<QRect> progressGeometry;
    struct ShowWatch : QObject {
        std::optional<QRect>* seen = nullptr;
        bool eventFilter(QObject* watched, QEvent* event) override
        {
            // Where it is once placed: its last place while shown (placed as it shows).
            auto* progress = qobject_cast<QProgressDialog*>(watched);
            if (progress && progress->isVisible() && (event->type() == QEvent::Move || event->type() == QEvent::Paint))
                *seen = progress->geometry();
            return false;
        }
    } watch;
    watch.seen = &progressGeometry;
    qApp->installEventFilter(&watch);
    bibles->runMenuCommand(kCmdImportBibleFiles);
    qApp->removeEventFilter(&watch);
    cantica::removeWindowServices();

    EXPECT_EQ(bibles->tree().count(), 1) << "the bible was not imported";
    delete bibles;
    ASSERT_TRUE(progressGeometry.has_value()) << "no progress window showed";
    const QPoint centre = progressGeometry->center();
    const QPoint windowCentre = window->geometry().center();
    EXPECT_LE(std::abs(centre.x() - windowCentre.x()), 40) << "progress at x " << centre.x();
    EXPECT_LE(std::abs(centre.y() - windowCentre.y()), 80) << "progress at y " << centre.y();
}

} // namespace
