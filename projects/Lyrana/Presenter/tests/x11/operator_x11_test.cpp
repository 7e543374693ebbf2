// The Presenter on a real X server of the tests' own with two monitors side by side, the
// operator's on the left and a projector's on the right, driven as an operator drives it:
// characters typed with xdotool, as keys of the server's keyboard, into each view leave what is
// live alone (the server's keyboard map gives the toolkit's key and text, which no offscreen key
// event shows), Escape blacks the screens from every view, and the "Importing bible" progress
// window and the import's message box open over the Presenter's window, not in the middle of
// the desktop or on the projector's monitor. Without Xvfb or xdotool the tests skip and say
// why. Every process the tests start they end by their own pid.
#include "../app_fixture.h"
#include "../projectorprocess.h"

#include "xserver.h"

#include <Presenter/mainwnd/mainwnd.h>
#include <Presenter/mainwnd/panes.h>
#include <Presenter/models/filetypes.h>
#include <Presenter/app/livedisplay.h>
#include <Presenter/selection/bibleselectionview.h>
#include <Presenter/selection/songselectionview.h>
#include <Presenter/views/liveview.h>
#include <Presenter/views/playlistview.h>

#include <Cantica/bibledatabase.h>
#include <Cantica/guihooks.h>
#include <Cantica/ui/filedialogs.h>
#include <Cantica/ui/windowservices.h>

#include <Trellis/htmlmessagebox.h>
#include <Trellis/htmlstatic.h>

#include <desktop/testing/modaldriver.h>
#include <desktop/wintypes.h>
#include <testmain/testhome.h>

#include <QApplication>
#include <QCursor>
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

// The operator's monitor and, to its right, a projector's.
const std::vector<projectortest::XArea> kMonitors{{0, 0, 1920, 1080}, {1920, 0, 1920, 1080}};

// Set by main once its X server runs.
const projectortest::XServer* theServer = nullptr;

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
    return presentertest::runQuietly(arguments, std::chrono::seconds(kDeadlineMs / 1000));
}

std::string missingForX11()
{
    if (!theServer)
        return "no X server with two monitors could be started (Xvfb and xrandr)";
    if (!onPath("xdotool"))
        return "xdotool is not installed (the setup script installs it)";
    return {};
}

class PresenterOnX11 : public AppFixture {
protected:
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

    // What the congregation sees, and the playlist row F9 would put live next.
    static std::string live(Presenter& app)
    {
        auto* view = dynamic_cast<CurrentItemView*>(app.liveView());
        if (!view || !view->item())
            return "nothing";
        return view->item()->title().toUtf8() + " section " + std::to_string(view->liveSection()) +
               (black(app) ? " black" : "");
    }
    static bool black(Presenter& app) { return app.liveDisplay().liveState().layers.black; }
    static int selectedRow(Presenter& app)
    {
        auto* playlist = dynamic_cast<PlaylistView*>(app.playlistView());
        return playlist ? playlist->selectedIndex() : -2;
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

    // The views outside the selection pane that take the keyboard focus, and the main window.
    static std::vector<std::pair<std::string, QWidget*>> itemViews(Presenter& app)
    {
        return {
            {"playlist", dynamic_cast<QWidget*>(app.playlistView())},
            {"live view", dynamic_cast<QWidget*>(app.liveView())},
            {"selected item", dynamic_cast<QWidget*>(app.selectedItemView())},
            {"main window", app.mainWnd()->widget()},
        };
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
// they change nothing live. Escape typed after them blacks, so once the screens are black, the
// characters before it were handled. Were they passed on as live keys, no order of them would
// leave the live item and the playlist's selection as they were: "x" puts Evening live and
// moves the selection, and every "(" steps on past what "&" takes back. In the song view they
// are the filter's.
TEST_F(PresenterOnX11, TypedCharactersChangeNothingLiveInTheViews)
{
    Presenter& app = startOnTheLeft();
    ASSERT_FALSE(HasFailure());
    for (const auto& [name, widget] : itemViews(app)) {
        SCOPED_TRACE(name);
        liveText(app);
        ASSERT_EQ(live(app), "Morning section 0");
        ASSERT_TRUE(focus(widget));
        EXPECT_TRUE(drive({"type", "--delay", "40", "j(&x("}, [] { return true; }));
        EXPECT_TRUE(drive({"key", "Escape"}, [&] { return black(app); })) << "Escape never blacked";
        EXPECT_EQ(live(app), "Morning section 0 black");
        EXPECT_EQ(selectedRow(app), 1) << "the playlist's selection moved";
    }

    auto* songs = dynamic_cast<SongSelectionView*>(app.selectionPane()->view(0));
    ASSERT_NE(songs, nullptr);
    liveText(app);
    ASSERT_TRUE(focus(songs));
    EXPECT_TRUE(drive({"type", "--delay", "40", "x((&x 1"}, [&] { return songs->list().filter().length() == 7; }));
    EXPECT_EQ(songs->list().filter().toUtf8(), "x((&x 1");
    EXPECT_EQ(live(app), "Morning section 0");
}

// Escape blacks the screens wherever the focus is: the operator keeps it in the song list
// while a song is live. A filter that holds text takes the first Escape; the second blacks.
TEST_F(PresenterOnX11, EscapeBlacksFromEveryView)
{
    Presenter& app = startOnTheLeft();
    ASSERT_FALSE(HasFailure());
    const char* selectionNames[] = {"songs", "images", "bibles", "media"};
    for (int index = 0; index < 4; ++index) {
        SCOPED_TRACE(selectionNames[index]);
        app.selectionPane()->showView(index);
        auto* view = dynamic_cast<QWidget*>(app.selectionPane()->view(index));
        ASSERT_NE(view, nullptr);
        liveText(app);
        ASSERT_TRUE(focus(view));
        if (auto* songs = dynamic_cast<SongSelectionView*>(view)) {
            EXPECT_TRUE(drive({"type", "--delay", "40", "amaz"}, [&] { return songs->list().filter().length() == 4; }));
            EXPECT_TRUE(drive({"key", "Escape"}, [&] { return songs->list().filter().isEmpty(); }));
            EXPECT_EQ(live(app), "Morning section 0") << "the first Escape only empties the filter";
        }
        EXPECT_TRUE(drive({"key", "Escape"}, [&] { return black(app); }));
        EXPECT_EQ(live(app), "Morning section 0 black");
    }
    app.selectionPane()->showView(0);
    for (const auto& [name, widget] : itemViews(app)) {
        SCOPED_TRACE(name);
        liveText(app);
        ASSERT_TRUE(focus(widget));
        EXPECT_TRUE(drive({"key", "Escape"}, [&] { return black(app); }));
        EXPECT_EQ(live(app), "Morning section 0 black");
    }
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

// The import's message box naming the files that were not taken opens over the Presenter's
// window on the operator's monitor, whichever window holds the focus once the import ends: here
// one on the projector's monitor, as after the file dialog and the progress window have gone
// and the focus went elsewhere. The pointer rests on the projector's monitor too.
TEST_F(PresenterOnX11, ImportMessageBoxOpensOverThePresentersWindow)
{
    Presenter& app = startOnTheLeft();
    ASSERT_FALSE(HasFailure());
    QWidget* window = app.mainWnd()->widget();
    const QList<QScreen*> screens = QGuiApplication::screens();
    ASSERT_EQ(screens.size(), 2) << "the X server's two monitors";
    const QRect projectorMonitor = screens[1]->geometry();
    ASSERT_EQ(window->screen(), screens[0]);

    QWidget elsewhere;
    elsewhere.setWindowTitle(QStringLiteral("on the projector's monitor"));
    elsewhere.setGeometry(projectorMonitor.center().x() - 200, 200, 400, 300);
    elsewhere.show();
    QCursor::setPos(projectorMonitor.center());

    const std::string notBible = path_("notes.xml");
    std::ofstream(notBible) << "<notes><note>Car park full</note></notes>";
    cantica::installWindowServices();
    cantica::BibleDatabase database(VLString(path_("Bibles")));
    ASSERT_EQ(database.open(), VL_STATUS_SUCCESS);
    auto* bibles = new BibleSelectionView(app, database, window);
    database.setImportDialogs(
        [&](const VLString&) {
            vell::VLStringArray chosen;
            chosen.add(VLString(notBible));
            return chosen;
        },
        {});
    // Once the reading has ended, the other window takes the focus.
    bool focusElsewhere = false;
    cantica::setProgressHook([&](const VLString&, int done, int) {
        if (done < 0) {
            elsewhere.activateWindow();
            focusElsewhere =
                desktop::processEventsUntil([&] { return elsewhere.isActiveWindow(); }, kDeadlineMs);
        }
    });

    std::string text;
    QWidget* parent = nullptr;
    QRect box;
    QScreen* screen = nullptr;
    desktop::testing::onNextModal<CHtmlMessageBox>([&](CHtmlMessageBox* shown) {
        text = shown->textControl()->GetWindowText().toUtf8();
        parent = shown->parentWidget();
        box = shown->frameGeometry();
        screen = shown->screen();
        shown->done(IDOK);
    });
    bibles->runMenuCommand(kCmdImportBibleFiles);
    cantica::removeWindowServices();
    delete bibles;

    EXPECT_TRUE(focusElsewhere) << "the other window never held the focus";
    EXPECT_NE(text.find("These files were not imported as bibles"), std::string::npos) << text;
    EXPECT_EQ(parent, window);
    EXPECT_EQ(screen, screens[0]) << "the box is on the projector's monitor";
    const QRect over = window->frameGeometry();
    EXPECT_TRUE(over.contains(box.center())) << "the box at " << box.x() << "," << box.y() << " " << box.width()
                                             << "x" << box.height();
    EXPECT_LE(std::abs(box.center().x() - over.center().x()), 40);
}

} // namespace

int main(int argc, char** argv)
{
    const suite_testing::TemporaryHome home;
    home.restartInside(argv);
    ::testing::InitGoogleTest(&argc, argv);
    // The programs these tests start (xdotool) and this process's toolkit use the server's
    // display; without one the tests skip.
    projectortest::XServer server;
    std::optional<projectortest::XClientScope> client;
    if (server.start(kMonitors)) {
        theServer = &server;
        client.emplace(server);
    }
    return RUN_ALL_TESTS();
}
