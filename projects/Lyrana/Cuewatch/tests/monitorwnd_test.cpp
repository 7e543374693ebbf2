// The monitor window offscreen: lines added from a worker reach the picture through a posted
// update (also after lines that came before the window), at most once a frame however fast
// they come; a new line shows the end of the list; and the log file, its overwrite question
// and its failure.
#include <Cuewatch/monitorwnd.h>

#include <desktop/offscreenapp.h>
#include <desktop/testing/modaldriver.h>
#include <desktop/testing/qtapptest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QImage>
#include <QMessageBox>
#include <QTimer>
#include <QWidget>

#include <filesystem>
#include <thread>
#include <unistd.h>

using namespace cuewatch;
using vell::VLString;

namespace {

class MonitorWindow : public desktop::testing::QtAppTest {
protected:
    QWidget host;
    MonitorWnd monitor;

    void make(int height)
    {
        monitor.setInitialSize(400, height);
        host.resize(400, height);
        ASSERT_TRUE(monitor.createAt(0, 0, &host));
    }
    bool waitForLines(size_t count)
    {
        return desktop::processEventsUntil(
            [&] { return monitor.log().size() >= count && monitor.scroll().maximum == int(count) - 1; }, 20000);
    }
    // Whether any pixel of the row band is not white (the text was drawn).
    bool rowHasInk(int row)
    {
        QImage image(monitor.widget()->size(), QImage::Format_ARGB32);
        monitor.widget()->render(&image);
        CRect client;
        monitor.getClientRect(client); // the scroll bar beside it is no list
        const int top = row * monitor.lineHeight();
        for (int y = top; y < top + monitor.lineHeight() && y < int(client.bottom); ++y)
            for (int x = 0; x < int(client.right); ++x)
                if (image.pixelColor(x, y) != QColor(Qt::white))
                    return true;
        return false;
    }
};

} // namespace

TEST_F(MonitorWindow, LinesFromAWorkerScrollTheListToItsEnd)
{
    make(200);
    ASSERT_GT(monitor.lineHeight(), 0);
    const int page = monitor.scroll().page;
    ASSERT_GT(page, 2);
    std::thread worker([&] {
        for (int i = 0; i < page * 3; ++i)
            monitor.addLine(VLString::format("Got heartbeat %d", i));
    });
    worker.join();
    ASSERT_TRUE(waitForLines(size_t(page * 3)));
    EXPECT_EQ(monitor.scroll().position, page * 2);

    // Scrolled up by the user, a new line still brings the end back.
    monitor.onScrollPageHome();
    EXPECT_EQ(monitor.scroll().position, 0);
    monitor.addLine(VLString("Clear song set"));
    ASSERT_TRUE(waitForLines(size_t(page * 3 + 1)));
    EXPECT_EQ(monitor.scroll().position, page * 2 + 1);
    EXPECT_TRUE(rowHasInk(0));
    EXPECT_FALSE(rowHasInk(page)) << "below the last line the list is white";

    monitor.onCommand(MonitorWnd::kCmdClear);
    EXPECT_EQ(monitor.log().size(), 0u);
    EXPECT_EQ(monitor.scroll().position, 0);
    EXPECT_FALSE(rowHasInk(0));
}

TEST_F(MonitorWindow, AFloodIsShownOncePerFrameNotOncePerLine)
{
    make(200);
    const int before = monitor.updates();
    // Each leader message arrives in an event-loop turn of its own, as the listener hands
    // them over one at a time.
    constexpr int kLines = 300;
    QElapsedTimer clock;
    clock.start();
    for (int i = 0; i < kLines; ++i) {
        monitor.addLine(VLString::format("Selecting song at index %d", i % 7));
        QCoreApplication::processEvents();
    }
    ASSERT_TRUE(waitForLines(kLines));
    const int updates = monitor.updates() - before;
    // A frame timer may fire a little early (coarse timers allow 5 %).
    EXPECT_LE(updates, 2 + int(clock.elapsed() / (MonitorWnd::kFrameMs - 1)));
    EXPECT_EQ(monitor.scroll().position, kLines - monitor.scroll().page);
}

TEST_F(MonitorWindow, LinesAddedBeforeTheWindowDoNotStopLaterUpdates)
{
    monitor.addLine(VLString("Added leader: before the window"));
    make(200);
    EXPECT_EQ(monitor.scroll().maximum, 0) << "the early line is shown when the window is made";
    std::thread worker([&] { monitor.addLine(VLString("Got heartbeat")); });
    worker.join();
    EXPECT_TRUE(waitForLines(2));
}

TEST_F(MonitorWindow, SaveLogWritesTheChosenFileOrSaysItCannot)
{
    make(120);
    namespace fs = std::filesystem;
    std::string pattern = (fs::temp_directory_path() / "cuewatch-wnd-XXXXXX").string();
    const fs::path folder = mkdtemp(pattern.data());
    VLString chosen;
    std::vector<std::string> errors;
    monitor.askSavePath = [&] { return chosen; };
    monitor.showError = [&](const VLString& text) { errors.push_back(text.toUtf8()); };
    monitor.addLine(VLString("Got heartbeat"));

    monitor.onCommand(MonitorWnd::kCmdSaveLog); // cancelled: nothing happens
    EXPECT_TRUE(errors.empty());
    chosen = VLString((folder / "log.txt").string());
    monitor.onCommand(MonitorWnd::kCmdSaveLog);
    EXPECT_TRUE(fs::exists(folder / "log.txt"));
    EXPECT_TRUE(errors.empty());
    chosen = VLString((folder / "missing" / "log.txt").string());
    monitor.onCommand(MonitorWnd::kCmdSaveLog);
    EXPECT_EQ(errors, (std::vector<std::string>{"Unable to create file"}));
    EXPECT_EQ(monitor.log().size(), 1u) << "the list is unchanged";
    fs::remove_all(folder);
}

// The name typed without its extension still names an existing "log.txt": the save dialog asks
// before that file is replaced, and No leaves it as it was.
TEST_F(MonitorWindow, SavingOverAnExistingLogAsksFirst)
{
    make(120);
    namespace fs = std::filesystem;
    std::string pattern = (fs::temp_directory_path() / "cuewatch-ask-XXXXXX").string();
    const fs::path folder = mkdtemp(pattern.data());
    const fs::path existing = folder / "log.txt";
    {
        std::FILE* file = std::fopen(existing.c_str(), "w");
        ASSERT_NE(file, nullptr);
        std::fputs("kept\n", file);
        std::fclose(file);
    }
    monitor.addLine(VLString("Got heartbeat"));
    std::vector<std::string> errors;
    monitor.showError = [&](const VLString& text) { errors.push_back(text.toUtf8()); };

    bool asked = false;
    using desktop::testing::onNextModal;
    onNextModal<QFileDialog>([&](QFileDialog* dialog) {
        onNextModal<QMessageBox>([&](QMessageBox* box) {
            asked = true;
            // No brings the save dialog back: cancel it.
            onNextModal<QFileDialog>([](QFileDialog* again) { again->reject(); });
            box->done(QMessageBox::No);
        });
        dialog->setDirectory(QString::fromStdString(folder.string()));
        desktop::testing::typeFileName(dialog, QString::fromStdString((folder / "log").string()));
        static_cast<QDialog*>(dialog)->accept();
    });
    monitor.onCommand(MonitorWnd::kCmdSaveLog);

    EXPECT_TRUE(asked) << "no question before an existing file was replaced";
    std::FILE* file = std::fopen(existing.c_str(), "r");
    ASSERT_NE(file, nullptr);
    char text[64] = {};
    EXPECT_NE(std::fgets(text, sizeof text, file), nullptr);
    std::fclose(file);
    EXPECT_STREQ(text, "kept\n");
    EXPECT_TRUE(errors.empty());
    fs::remove_all(folder);
}
