// The notices told to the operator: one per reason and content whoever tells it, open until
// the operator or the content closes it, the recent ones kept; and the notice area that shows
// them without ever taking the keyboard.
#include <Presenter/models/noticeboard.h>
#include <Presenter/views/noticearea.h>

#include <desktop/offscreenapp.h>

#include <QCoreApplication>
#include <QLabel>
#include <QToolButton>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace presenter;
using vell::VLString;

namespace {

std::vector<std::string> described(const std::vector<Notice>& notices)
{
    std::vector<std::string> words;
    for (const Notice& notice : notices)
        words.push_back(notice.describe().toUtf8() + (notice.open ? "" : " [closed]"));
    return words;
}

class NoticeBoardTest : public ::testing::Test {
protected:
    void SetUp() override { desktop::ensureOffscreenApplication(); }

    NoticeBoard board;
    const uintptr_t kPage = 1;
    const uintptr_t kClip = 2;
};

TEST_F(NoticeBoardTest, OneReasonAboutOneContentIsOneNoticeNamingEveryDisplay)
{
    const uint64_t first = board.tell(VLString("the page could not be loaded"), kPage, VLString("Left"));
    EXPECT_EQ(board.tell(VLString("the page could not be loaded"), kPage, VLString("Right")), first);
    EXPECT_EQ(board.tell(VLString("the page could not be loaded"), kPage, VLString("Left")), first);
    // Another reason, or the same reason about other content, is a notice of its own.
    EXPECT_NE(board.tell(VLString("the page stopped"), kPage, VLString("Left")), first);
    EXPECT_NE(board.tell(VLString("the page could not be loaded"), kClip, VLString("Left")), first);
    EXPECT_EQ(board.tell(VLString(), kPage, VLString("Left")), 0u) << "nothing to tell";
    EXPECT_EQ(described(board.openNotices()),
              (std::vector<std::string>{"the page could not be loaded (Left, Right)", "the page stopped (Left)",
                                        "the page could not be loaded (Left)"}));
}

TEST_F(NoticeBoardTest, ANoticeStaysUntilClosedOrItsContentGoesAndIsKeptForReading)
{
    const uint64_t page = board.tell(VLString("the page could not be loaded"), kPage, VLString("Left"));
    const uint64_t row = board.tell(VLString("Nothing was sent: this row misses its picture"));
    const uint64_t clip = board.tell(VLString("the clip ended early"), kClip, VLString("Left"));
    board.liveContentIs(kClip);
    EXPECT_EQ(described(board.openNotices()),
              (std::vector<std::string>{"Nothing was sent: this row misses its picture",
                                        "the clip ended early (Left)"}));
    EXPECT_TRUE(board.close(row));
    EXPECT_FALSE(board.close(row)) << "closed already";
    EXPECT_FALSE(board.close(page)) << "closed with its content";
    board.liveContentIs(0); // black: nothing live any more
    EXPECT_TRUE(board.openNotices().empty());
    EXPECT_EQ(described(board.recent()),
              (std::vector<std::string>{"the clip ended early (Left) [closed]",
                                        "Nothing was sent: this row misses its picture [closed]",
                                        "the page could not be loaded (Left) [closed]"}));
    ASSERT_NE(board.find(clip), nullptr);

    // A display that tells a closed content's failure late joins it and opens nothing; the
    // Presenter's own notice, told again, is a new one.
    EXPECT_EQ(board.tell(VLString("the clip ended early"), kClip, VLString("Right")), clip);
    EXPECT_FALSE(board.find(clip)->open);
    EXPECT_NE(board.tell(VLString("Nothing was sent: this row misses its picture")), row);
    // What is told of content that is no longer live is kept, closed.
    const uint64_t late = board.tell(VLString("refused"), 7, VLString("Left"), false);
    ASSERT_NE(board.find(late), nullptr);
    EXPECT_FALSE(board.find(late)->open);
    EXPECT_EQ(board.openNotices().size(), 1u);
}

TEST_F(NoticeBoardTest, TheOldestClosedNoticesGoFirst)
{
    const uint64_t open = board.tell(VLString("kept open"));
    for (size_t i = 0; i < NoticeBoard::kKept + 5; ++i)
        board.close(board.tell(VLString("notice ") + VLString::number(int(i))));
    const std::vector<Notice> kept = board.recent();
    ASSERT_EQ(kept.size(), NoticeBoard::kKept);
    EXPECT_EQ(kept.front().text, VLString("notice ") + VLString::number(int(NoticeBoard::kKept + 4)));
    ASSERT_NE(board.find(open), nullptr) << "an open notice outlives closed ones";
}

TEST_F(NoticeBoardTest, TheAreaShowsTheOpenNoticesTakesNoFocusAndClosesOneByItsButton)
{
    QWidget window;
    auto* area = new NoticeArea(board, &window);
    window.show();
    EXPECT_FALSE(area->isVisibleTo(&window)) << "nothing told: no room taken";
    board.tell(VLString("the page could not be loaded"), kPage, VLString("Left"));
    board.tell(VLString("the page could not be loaded"), kPage, VLString("Right"));
    board.tell(VLString("Nothing was sent"));
    EXPECT_TRUE(area->isVisibleTo(&window));
    ASSERT_EQ(area->noticeLabels().size(), 2u);
    EXPECT_EQ(area->noticeLabels()[0]->text().toStdString(), "the page could not be loaded (Left, Right)");
    EXPECT_TRUE(area->noticeLabels()[0]->wordWrap());
    for (QWidget* part : area->findChildren<QWidget*>())
        EXPECT_EQ(part->focusPolicy(), Qt::NoFocus) << part->metaObject()->className();
    EXPECT_EQ(area->focusPolicy(), Qt::NoFocus);

    area->closeButtons()[1]->click();
    QCoreApplication::processEvents(); // the closed row goes once its click has ended
    ASSERT_EQ(area->noticeLabels().size(), 1u);
    EXPECT_EQ(board.openNotices().size(), 1u);
    EXPECT_TRUE(area->recentButton()->isVisibleTo(&window));
}

} // namespace
