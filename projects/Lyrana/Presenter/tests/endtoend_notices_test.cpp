// Failures told as notices that hold nothing: the whole application against two Projectors of
// the build on loopback. A text both refuse is one notice naming both; while it is up the
// operator steps on (Space, F9), blacks out and switches the displays off without closing
// anything, and no box is ever opened. The notice closes with its item and stays readable.
#include "endtoend_support.h"

#include <Presenter/mainwnd/mainwnd.h>
#include <Presenter/models/playlistitem.h>
#include <Presenter/models/textobjects.h>
#include <Presenter/views/liveview.h>
#include <Presenter/views/noticearea.h>

#include <QApplication>
#include <QCoreApplication>
#include <QLabel>
#include <QToolButton>

#include <algorithm>
#include <string>
#include <vector>

using namespace presenter;
using namespace presentertest;
using vell::VLString;

namespace {

constexpr int kCmdBlack = 17;
constexpr int kCmdOnOff = 20;

class NoticesEndToEnd : public PresenterEndToEnd {
protected:
    static bool reportsFlag(Beamlink& reader, uint32_t flag)
    {
        DisplayStatus status;
        return readStatus(reader, status) && status.isFlagSet(flag);
    }
    // Runs the window thread until every display did what was queued to it and what they
    // posted arrived.
    static bool displaysDone(Presenter& app)
    {
        const std::vector<RemoteDisplayRef> displays = app.displays().activeDisplays();
        const bool done = desktop::processEventsUntil(
            [&] {
                return std::all_of(displays.begin(), displays.end(),
                                   [](const RemoteDisplayRef& display) { return display->allJobsDone(); });
            },
            kDeadlineMs);
        QCoreApplication::processEvents();
        return done;
    }
};

TEST_F(NoticesEndToEnd, AFailureTwoDisplaysTellIsOneNoticeThatHoldsNoControl)
{
    ASSERT_TRUE(runtime.isValid());
    const std::string folder = runtime.path().toStdString();
    ProjectorProcess first(folder);
    ProjectorProcess second(folder);
    Presenter& app = start();
    ASSERT_TRUE(app.initialised());
    Beamlink readerOne;
    Beamlink readerTwo;
    addDisplay(app, first, readerOne);
    addDisplay(app, second, readerTwo);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(app.displays().activeDisplays().size(), 2u);

    PlaylistItemRef welcome = PlaylistItem::create();
    ASSERT_TRUE(welcome->buildFromText(kFormatText, VLString("Welcome"), VLString("Welcome to the service"), {}, {}));
    std::string psalms;
    for (int line = 1; line <= 5000; ++line)
        psalms += "Praise the Lord, line " + std::to_string(line) + "\n";
    psalms.pop_back();
    PlaylistItemRef longText = PlaylistItem::create();
    ASSERT_TRUE(longText->buildFromText(kFormatText, VLString("Psalms"), VLString(psalms), {}, {}));
    PlaylistItemRef hymn = PlaylistItem::create();
    ASSERT_TRUE(hymn->buildFromText(kFormatText, VLString("Hymn"), VLString("First verse\n\nSecond verse"), {}, {}));
    ASSERT_EQ(hymn->objects().size(), 2u);
    for (const PlaylistItemRef& item : {welcome, longText, hymn})
        app.playlistView()->addItem(item, AddedRow::Selected);
    const auto body = [](const PlaylistItemRef& item, size_t section) {
        return static_cast<const TextDisplayObject&>(*item->objects()[section]).body().toUtf8();
    };
    const auto bothShow = [&](const std::string& text, bool black) {
        return waitForShown(readerOne, text.c_str(), black) && waitForShown(readerTwo, text.c_str(), black);
    };

    stepOnto(app, 0);
    ASSERT_TRUE(bothShow(body(welcome, 0), false)) << shown(readerOne) << " / " << shown(readerTwo);
    newNotices();
    script.questions.clear();
    script.shown.clear();

    // Both refuse the text: one notice, naming both displays, shown in the main window.
    stepOnto(app, 1);
    const std::string reason = "too long for the display: 5,000 lines, at most 4,096";
    const auto openNotice = [&app] {
        const std::vector<Notice> open = app.notices().openNotices();
        return open.size() == 1 ? open.front() : Notice{};
    };
    ASSERT_TRUE(desktop::processEventsUntil([&] { return openNotice().tellers.size() == 2; }, kDeadlineMs))
        << app.notices().openNotices().size() << " open notices";
    const Notice notice = openNotice();
    EXPECT_NE(notice.text.toUtf8().find(reason), std::string::npos) << notice.text.toUtf8();
    for (const RemoteDisplayRef& display : app.displays().activeDisplays()) {
        const std::string name = display->rowSnapshot()->title().toUtf8();
        EXPECT_NE(notice.describe().toUtf8().find(name), std::string::npos)
            << name << " in " << notice.describe().toUtf8();
    }
    auto* area = dynamic_cast<NoticeArea*>(
        app.mainWnd()->widget()->findChild<QWidget*>(QString::fromLatin1(NoticeArea::kObjectName)));
    ASSERT_NE(area, nullptr);
    ASSERT_EQ(area->noticeLabels().size(), 1u);
    EXPECT_EQ(area->noticeLabels().front()->text().toStdString(), notice.describe().toUtf8());
    newNotices();

    // Space sends the refused section again: refused again, still the one notice.
    app.onKey(' ');
    ASSERT_TRUE(displaysDone(app));
    EXPECT_EQ(app.notices().openNotices().size(), 1u);
    EXPECT_TRUE(newNotices().empty()) << "told twice";
    ASSERT_TRUE(bothShow(body(welcome, 0), false)) << "what was live stays: " << shown(readerOne);

    // Black with the notice up: the screens go black at once.
    app.onCommand(kCmdBlack);
    EXPECT_TRUE(bothShow(body(welcome, 0), true)) << shown(readerOne) << " / " << shown(readerTwo);
    EXPECT_EQ(app.notices().openNotices().size(), 1u) << "nothing was closed";

    // F9 and Space take the next row live; its item's notice closes with the refused item.
    stepOnto(app, 2);
    EXPECT_TRUE(bothShow(body(hymn, 0), false)) << shown(readerOne) << " / " << shown(readerTwo);
    app.onKey(' ');
    EXPECT_TRUE(bothShow(body(hymn, 1), false)) << shown(readerOne) << " / " << shown(readerTwo);
    EXPECT_TRUE(app.notices().openNotices().empty());
    EXPECT_TRUE(area->noticeLabels().empty());
    const std::vector<Notice> kept = app.notices().recent();
    ASSERT_EQ(kept.size(), 1u) << "the notice is kept for reading again";
    EXPECT_EQ(kept.front().id, notice.id);
    EXPECT_TRUE(area->recentButton()->isVisibleTo(app.mainWnd()->widget()));

    // Off switches both displays off.
    app.onCommand(kCmdOnOff);
    EXPECT_TRUE(desktop::processEventsUntil(
        [&] { return reportsFlag(readerOne, DS_INACTIVE) && reportsFlag(readerTwo, DS_INACTIVE); },
        kDeadlineMs));

    // No box was opened for any of it, and no part of the notice area took the keyboard.
    EXPECT_TRUE(script.questions.empty()) << script.questions.front();
    EXPECT_TRUE(script.shown.empty()) << script.shown.front();
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    for (QWidget* part : area->findChildren<QWidget*>()) {
        EXPECT_FALSE(part->focusPolicy() & Qt::ClickFocus) << part->metaObject()->className();
        EXPECT_FALSE(part->hasFocus()) << part->metaObject()->className();
    }

    readerOne.disconnect();
    readerTwo.disconnect();
    app.ExitInstance();
    EXPECT_TRUE(first.waitForEnd()) << "the first projector outlived the application";
    EXPECT_TRUE(second.waitForEnd()) << "the second projector outlived the application";
}

} // namespace
