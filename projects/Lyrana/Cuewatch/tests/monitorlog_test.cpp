// The monitor's trace list: one line per entry whatever a peer sends, lines from several
// threads, the cap, the scroll steps and the log file.
#include <Cuewatch/monitorlog.h>
#include <Cuewatch/monitorscroll.h>

#include <vellrt/vlfile.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>
#include <unistd.h>

using namespace cuewatch;
using vell::VLString;

namespace {

namespace fs = std::filesystem;

std::string readFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

struct TempFolder {
    TempFolder()
    {
        std::string pattern = (fs::temp_directory_path() / "cuewatch-test-XXXXXX").string();
        path = mkdtemp(pattern.data());
    }
    ~TempFolder()
    {
        std::error_code ignored;
        fs::permissions(path, fs::perms::owner_all, ignored);
        fs::remove_all(path, ignored);
    }
    fs::path path;
};

} // namespace

TEST(MonitorLog, EveryLineStaysOneLine)
{
    EXPECT_EQ(MonitorLog::oneLine(VLString("Disconnected from host (1.2.3.4) on port 1\n")).toUtf8(),
              "Disconnected from host (1.2.3.4) on port 1");
    EXPECT_EQ(MonitorLog::oneLine(VLString("evil\nhost\r\x1b[2Jx\ty")).toUtf8(), "evil\\x0Ahost\\x0D\\x1B[2Jx\\ty");
    EXPECT_EQ(MonitorLog::oneLine(VLString("Grüße")).toUtf8(), "Grüße");
    // The 8-bit controls too: a next-line and a control sequence introducer from a peer's text.
    EXPECT_EQ(MonitorLog::oneLine(VLString(u"evil\u0085host\u009B2Jx")).toUtf8(), "evil\\x85host\\x9B2Jx");
    // A host's title cannot turn the rest of its line around.
    EXPECT_EQ(MonitorLog::oneLine(VLString(u"Stage \u202Elive\u202C on hall")).toUtf8(),
              "Stage \\u202Elive\\u202C on hall");
}

TEST(MonitorLog, LinesFromThreeThreadsAreAllKept)
{
    MonitorLog log;
    std::vector<std::thread> threads;
    for (int t = 0; t < 3; ++t)
        threads.emplace_back([&log, t] {
            for (int i = 0; i < 1000; ++i)
                log.addLine(VLString::format("thread %d line %d", t, i));
        });
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(log.size(), 3000u);
    EXPECT_EQ(log.dropped(), 0u);
}

TEST(MonitorLog, KeepsTheNewestLinesAndSaysHowManyWent)
{
    MonitorLog log;
    const size_t total = MonitorLog::kMaxEntries + 5;
    for (size_t i = 0; i < total; ++i)
        log.addLine(VLString::format("line %zu", i));
    EXPECT_LE(log.size(), MonitorLog::kMaxEntries);
    const auto first = log.entries(0, 2);
    ASSERT_EQ(first.size(), 2u);
    EXPECT_EQ(first[0].text, MonitorLog::droppedText(log.dropped()));
    // The note and the lines kept account for every line added.
    EXPECT_EQ(log.dropped() + log.size() - 1, total);
    const auto last = log.entries(log.size() - 1, 1);
    EXPECT_EQ(last.at(0).text.toUtf8(), "line " + std::to_string(total - 1));
    log.clear();
    EXPECT_EQ(log.size(), 0u);
    EXPECT_EQ(log.dropped(), 0u);
}

TEST(MonitorLog, SavesOneStampedLinePerEntryAndKeepsTheOldFileOnFailure)
{
    TempFolder folder;
    MonitorLog log;
    const fs::path empty = folder.path / "empty.txt";
    ASSERT_EQ(log.save(VLString(empty.string())), VL_STATUS_SUCCESS);
    EXPECT_EQ(readFile(empty), "");

    log.addLine(VLString("Got heartbeat"));
    log.addLine(VLString("Clear song set"));
    const fs::path saved = folder.path / "log.txt";
    ASSERT_EQ(log.save(VLString(saved.string())), VL_STATUS_SUCCESS);
    const std::string text = readFile(saved);
    const auto entries = log.entries(0, 2);
    EXPECT_EQ(text, MonitorLog::fileStamp(entries[0].time).toUtf8() + " Got heartbeat\n" +
                        MonitorLog::fileStamp(entries[1].time).toUtf8() + " Clear song set\n");
    EXPECT_EQ(MonitorLog::fileStamp(vell::VLLocalTime(2026, 3, 7, 9, 5, 2)).toUtf8(), "20260307090502");
    EXPECT_EQ(MonitorLog::clockText(vell::VLLocalTime(2026, 3, 7, 9, 5, 2)).toUtf8(), "09:05:02");

    if (::geteuid() != 0) { // the superuser writes into read-only folders
        fs::permissions(folder.path, fs::perms::owner_read | fs::perms::owner_exec);
        log.addLine(VLString("more"));
        EXPECT_NE(log.save(VLString(saved.string())), VL_STATUS_SUCCESS);
        EXPECT_EQ(readFile(saved), text);
    }
}

TEST(MonitorScroll, StepsKeepToTheList)
{
    MonitorScroll scroll;
    scroll.resize(0, 10);
    scroll.showEnd(25); // every new line shows the end
    EXPECT_EQ(scroll.maximum, 24);
    EXPECT_EQ(scroll.position, 15);
    EXPECT_TRUE(scroll.top());
    EXPECT_FALSE(scroll.lineUp());
    EXPECT_TRUE(scroll.wheel(-240)); // two notches towards the user
    EXPECT_EQ(scroll.position, 2);
    EXPECT_TRUE(scroll.wheel(120));
    EXPECT_EQ(scroll.position, 1);
    EXPECT_TRUE(scroll.pageDown());
    EXPECT_EQ(scroll.position, 11);
    EXPECT_TRUE(scroll.pageDown());
    EXPECT_EQ(scroll.position, 21);
    EXPECT_FALSE(scroll.lineDown()); // 21 + 10 is past the maximum
    EXPECT_TRUE(scroll.pageUp());
    EXPECT_EQ(scroll.position, 11);
    EXPECT_TRUE(scroll.bottom());
    EXPECT_EQ(scroll.position, 24);
    EXPECT_FALSE(scroll.track(99));
    scroll.resize(25, 20); // a taller window moves back only as far as the end needs
    EXPECT_EQ(scroll.position, 5);
    scroll.showEnd(3); // fewer lines than a page
    EXPECT_EQ(scroll.position, 0);
}
