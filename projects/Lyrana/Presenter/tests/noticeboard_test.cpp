// The notices told to the operator: one per reason and content whoever tells it, open until
// the operator or the content closes it, the recent ones kept; and the notice area that shows
// them without ever taking the keyboard.
#include <Presenter/models/noticeboard.h>
#include <Presenter/views/noticearea.h>

#include <desktop/offscreenapp.h>

#include <QApplication>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QShortcut>
#include <QToolButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace presenter;
using vell::VLString;

namespace {

// Whether every notice shown has the height its text wrapped at its width takes (the area is
// laid out once the window has handled what was posted).
bool shownWhole(const NoticeArea& area)
{
    const std::vector<QLabel*> labels = area.noticeLabels();
    return !labels.empty() && std::all_of(labels.begin(), labels.end(), [](const QLabel* label) {
        return label->isVisible() && label->height() >= label->heightForWidth(label->width());
    });
}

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

TEST_F(NoticeBoardTest, TheAreaShowsTheOpenNoticesNewestFirstTakesNoClickFocusAndClosesOneByItsButton)
{
    QWidget window;
    auto* area = new NoticeArea(board, &window);
    window.resize(400, 600);
    window.show();
    EXPECT_FALSE(area->isVisibleTo(&window)) << "nothing told: no room taken";
    board.tell(VLString("the page could not be loaded"), kPage, VLString("Left"));
    board.tell(VLString("the page could not be loaded"), kPage, VLString("Right"));
    board.tell(VLString("Nothing was sent"));
    EXPECT_TRUE(area->isVisibleTo(&window));
    ASSERT_EQ(area->noticeLabels().size(), 2u);
    EXPECT_EQ(area->noticeLabels()[0]->text().toStdString(), "Nothing was sent");
    EXPECT_EQ(area->noticeLabels()[1]->text().toStdString(), "the page could not be loaded (Left, Right)");
    EXPECT_TRUE(area->noticeLabels()[0]->wordWrap());
    // Only Tab reaches its buttons: a click leaves the keyboard with the live keys.
    for (QWidget* part : area->findChildren<QWidget*>()) {
        EXPECT_FALSE(part->focusPolicy() & Qt::ClickFocus) << part->metaObject()->className();
        EXPECT_FALSE(part->hasFocus()) << part->metaObject()->className();
    }
    for (QToolButton* close : area->closeButtons())
        EXPECT_EQ(close->focusPolicy(), Qt::TabFocus);
    EXPECT_EQ(area->focusPolicy(), Qt::NoFocus);

    area->closeButtons()[1]->click();
    QCoreApplication::processEvents(); // the closed row goes once its click has ended
    ASSERT_EQ(area->noticeLabels().size(), 1u);
    EXPECT_EQ(board.openNotices().size(), 1u);
    EXPECT_TRUE(area->recentButton()->isVisibleTo(&window));
}

// Rows that fail alike are one notice that counts them and names each row and its source in
// full, however long and alike their names; rows that fail otherwise are notices of their own,
// and a row told twice is named once. The recent list names every row.
TEST_F(NoticeBoardTest, RowsThatFailAlikeAreOneNoticeNamingEachRowInFull)
{
    const VLString missing("Nothing was sent: the row misses its source. What was live stays on the screens.");
    const VLString tooLarge("Nothing was sent: the row cannot show its source: it is too large.");
    const std::string folder = "/media/stick/Sunday service pictures for the evening gathering " + std::string(60, 'x');
    const auto picture = [&](int i) {
        return VLString("picture " + folder + "/Slide background number " + std::to_string(i) + " of the series.jpg");
    };
    uint64_t first = 0;
    for (int i = 1; i <= 100; ++i) {
        const uint64_t id = board.tellAboutRows(missing, {NoticeRow{i, picture(i)}});
        EXPECT_TRUE(first == 0 || id == first) << i;
        first = id;
    }
    EXPECT_EQ(board.tellAboutRows(missing, {NoticeRow{7, picture(7)}}), first) << "told again: named once";
    const uint64_t other = board.tellAboutRows(tooLarge, {NoticeRow{101, picture(101)}});
    EXPECT_NE(other, first);
    EXPECT_NE(board.tell(missing), first) << "a notice about no row is apart";
    EXPECT_EQ(board.tellAboutRows(missing, {}), 0u);

    const Notice* grouped = board.find(first);
    ASSERT_NE(grouped, nullptr);
    ASSERT_EQ(grouped->rows.size(), 100u);
    const std::string all = grouped->describe().toUtf8();
    EXPECT_NE(all.find("\n100 rows:\n"), std::string::npos) << all.substr(0, 300);
    for (int i : {1, 50, 100})
        EXPECT_NE((all + "\n").find("\nRow " + std::to_string(i) + ": " + picture(i).toUtf8() + "\n"), std::string::npos)
            << i;
    const std::string few = grouped->describe(3).toUtf8();
    EXPECT_NE(few.find("\n100 rows, the last 3:\nRow 98: "), std::string::npos) << few;
    EXPECT_TRUE(few.ends_with("\nRow 100: " + picture(100).toUtf8())) << few;
    EXPECT_EQ(few.find("Row 97: "), std::string::npos);
    EXPECT_EQ(board.find(other)->describe().toUtf8(), tooLarge.toUtf8() + "\nRow 101: " + picture(101).toUtf8());

    // A row joining it makes it the newest again; once closed, the rows start a new one.
    board.tellAboutRows(missing, {NoticeRow{102, picture(102)}});
    EXPECT_EQ(board.openNotices().back().id, first);
    board.close(first);
    EXPECT_NE(board.tellAboutRows(missing, {NoticeRow{1, picture(1)}}), first);
}

// Sixty rows that failed each their own way, and a hundred that failed alike: the notices take
// at most their share of the column, and the Live Item pane keeps the rest; the newest few are
// shown whole (a file's name in full, wrapped, never squeezed), the rest counted; the keyboard
// closes them only where the operator moves it, and the shortcut closes the newest without
// taking it.
TEST_F(NoticeBoardTest, ManyFailingRowsLeaveTheLivePaneItsHeightTheirNamesReadableAndTheKeysTheirPlace)
{
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* area = new NoticeArea(board, &window);
    auto* live = new QWidget(&window); // the Live Item pane
    live->setFocusPolicy(Qt::ClickFocus);
    layout->addWidget(area);
    layout->addWidget(live, 1);
    window.resize(360, 1000);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(desktop::processEventsUntil([&] { return window.isActiveWindow(); }, 10000));
    live->setFocus();

    const std::string folder = "/media/stick/Pictures for the Sunday evening service";
    for (int i = 1; i <= 60; ++i)
        board.tellAboutRows(VLString("Nothing was sent: the row cannot show its source: reason ") + VLString::number(i),
                            {NoticeRow{i, VLString(folder + "/Background " + std::to_string(i) + ".jpg")}});
    std::vector<NoticeRow> alike;
    for (int i = 61; i <= 160; ++i)
        alike.push_back(NoticeRow{i, VLString(folder + "/Background " + std::to_string(i) + ".jpg")});
    board.tellAboutRows(VLString("At start-up these rows miss their source."), alike);
    desktop::processEventsUntil([&] { return shownWhole(*area); }, 3000);

    EXPECT_LE(area->height(), 1000 * NoticeArea::kShareOfColumn / 100);
    EXPECT_GE(live->height(), 1000 - 1000 * NoticeArea::kShareOfColumn / 100);
    const std::vector<QLabel*> labels = area->noticeLabels();
    ASSERT_EQ(labels.size(), size_t(NoticeArea::kNoticesShown));
    EXPECT_TRUE(area->moreLabel()->isVisibleTo(&window));
    // The board keeps the newest notices; those not shown are counted.
    const size_t kept = NoticeBoard::kKept;
    EXPECT_EQ(area->moreLabel()->text().toStdString(),
              "and " + std::to_string(kept - NoticeArea::kNoticesShown) + " more (Recent notices lists them)");
    EXPECT_NE(labels[0]->text().toStdString().find("100 rows, the last 4:\nRow 157: " + folder + "/Background 157.jpg\n"),
              std::string::npos)
        << labels[0]->text().toStdString();
    EXPECT_NE(labels[1]->text().toStdString().find("Row 60: " + folder + "/Background 60.jpg"), std::string::npos);
    for (QLabel* label : labels) {
        // Whole: as high as its text wrapped at its width takes, and as wide as the area.
        EXPECT_GE(label->height(), label->heightForWidth(label->width())) << label->text().toStdString();
        EXPECT_GE(label->width(), 360 / 2);
    }

    // Space on the Live Item pane's keys stays there; Tab's focus on a close button closes its
    // notice by the keyboard and goes on to the next; the last one gives the keys back.
    std::vector<QToolButton*> closes = area->closeButtons();
    closes[0]->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(closes[0]->hasFocus());
    const uint64_t newest = board.openNotices().back().id;
    QKeyEvent space(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
    QApplication::sendEvent(closes[0], &space);
    QKeyEvent released(QEvent::KeyRelease, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
    QApplication::sendEvent(closes[0], &released);
    QCoreApplication::processEvents();
    ASSERT_NE(board.find(newest), nullptr);
    EXPECT_FALSE(board.find(newest)->open);
    EXPECT_EQ(board.openNotices().size(), kept - 1);
    ASSERT_FALSE(area->closeButtons().empty());
    EXPECT_TRUE(area->closeButtons()[0]->hasFocus()) << "on to the next notice";

    // The shortcut closes the newest and leaves the keyboard where it is.
    live->setFocus();
    auto* shortcut = area->findChild<QShortcut*>();
    ASSERT_NE(shortcut, nullptr);
    EXPECT_EQ(shortcut->key(), NoticeArea::closeKeys());
    EXPECT_EQ(shortcut->context(), Qt::WindowShortcut);
    const uint64_t next = board.openNotices().back().id;
    emit shortcut->activated();
    QCoreApplication::processEvents();
    EXPECT_FALSE(board.find(next)->open);
    EXPECT_TRUE(live->hasFocus());

    // The keyboard's last close gives it back to the Live Item pane.
    while (board.openNotices().size() > 1)
        board.close(board.openNotices().back().id);
    QCoreApplication::processEvents();
    ASSERT_EQ(area->closeButtons().size(), 1u);
    area->closeButtons()[0]->setFocus(Qt::TabFocusReason);
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
    QApplication::sendEvent(area->closeButtons()[0], &enter);
    QKeyEvent up(QEvent::KeyRelease, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
    QApplication::sendEvent(area->closeButtons()[0], &up);
    QCoreApplication::processEvents();
    EXPECT_TRUE(board.openNotices().empty());
    EXPECT_TRUE(live->hasFocus());
}

} // namespace
