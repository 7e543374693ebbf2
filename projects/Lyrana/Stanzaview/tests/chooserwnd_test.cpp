// The leader and profile choosers, driven through their timer and mouse hooks: the default
// after the countdown, 0 without one, a click choosing its own value, prompts, a modal run, and
// a run that its parent's or its own closing ends without a choice.
#include <gtest/gtest.h>

#include <Stanzaview/leaderlistwnd.h>
#include <Stanzaview/profilelistwnd.h>

#include <Cantica/cantica.h>
#include <desktop/testing/qtapptest.h>

#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>

#include <memory>

#include "songfixtures.h"

namespace {

using cantica::SongDisplayProfile;
using stanzaview::ChooserWnd;
using stanzaview::LeaderListWnd;
using stanzaview::ProfileListWnd;

class Choosers : public desktop::testing::QtAppTest {};

// The names differ so that a caption or a selection belonging to the wrong leader shows up.
std::vector<Connection> threeLeaders()
{
    return {Connection("alto", "10.0.0.1", 9000), Connection("bass", "10.0.0.2", 9000),
            Connection("cello", "10.0.0.3", 9000)};
}

/* Lets the countdown run out: one call of the timer hook per second. */
void countDown(ChooserWnd& chooser, int seconds)
{
    // The hook is called directly, so the test does not have to wait for real seconds to pass.
    for (int i = 0; i < seconds; ++i)
        chooser.onTimer(ChooserWnd::kCountdownTimerId);
}

// A choice needs a press and a release on the same button. The choice given here is the button's
// position in the grid, which need not be the value the chooser then reports.
void click(ChooserWnd& chooser, int choice)
{
    const CPoint centre = chooser.grid().cells.at(size_t(choice)).CenterPoint();
    chooser.onLeftMouseButton(1, centre);
    chooser.onLeftMouseButton(0, centre);
}

// The result stays -1 while the countdown runs and is set by its last second. A result of 0 does
// not prove that there is a first leader: the empty list ends on 0 as well.
TEST_F(Choosers, LeaderCountdownEndsOnTheDefaultOrZero)
{
    const struct {
        const char* name;
        std::vector<Connection> leaders;
        int defaultIndex;
        int result;
    } cases[] = {
        {"the default", threeLeaders(), 2, 2},
        {"no default", threeLeaders(), -1, 0},
        {"no leaders at all", {}, -1, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LeaderListWnd chooser(600, 400);
        chooser.setList(c.leaders);
        chooser.display(10, c.defaultIndex);
        ASSERT_EQ(chooser.getChoiceCount(), int(c.leaders.size()));
        // Exactly the default is marked as selected; with a default of -1 no button is.
        for (int i = 0; i < chooser.getChoiceCount(); ++i) {
            EXPECT_EQ(chooser.getChoiceCaption(i), c.leaders[size_t(i)].getDisplayString());
            EXPECT_EQ(chooser.isChoiceSelected(i), i == c.defaultIndex);
        }
        // Nine of the ten seconds leave one, and nothing may be chosen yet; the tenth call makes
        // the choice.
        countDown(chooser, 9);
        EXPECT_EQ(chooser.getSelected(), -1);
        EXPECT_EQ(chooser.secondsLeft(), 1);
        countDown(chooser, 1);
        EXPECT_EQ(chooser.getSelected(), c.result);
    }
}

// The chooser must report the profile's index in the shared list, not the position of its button.
// The profiles are added behind those already in that list, so the expected values are counted
// from the old size.
TEST_F(Choosers, AClickOnTheThirdProfileGivesItsOwnListIndex)
{
    // Screen profiles with a print profile among them: the list indexes are not 0, 1, 2.
    const int first = SongDisplayProfile::getProfileCount();
    for (const char* name : {"Screen A", "Printout", "Screen B", "Screen C"}) {
        SongDisplayProfile profile = fixtures::makeProfile(0);
        profile.name(vell::VLString(name));
        // Only "Printout" begins with a P, so the profile at first + 1 is the print one, and it is
        // left out of the chooser below.
        profile.type(name[0] == 'P' ? SongDisplayProfile::kTargetPrint : SongDisplayProfile::kTargetScreen);
        SongDisplayProfile::addProfile(profile);
    }
    ProfileListWnd chooser(600, 400);
    for (int i : {first, first + 2, first + 3})
        chooser.addProfile(i);
    // Looked up after the last addition, so the list does not change between here and the
    // pointer's use.
    const SongDisplayProfile* current = SongDisplayProfile::getProfile(first + 2);
    chooser.display(10, current);
    ASSERT_EQ(chooser.getChoiceCount(), 3);
    EXPECT_EQ(chooser.getChoiceCaption(2), vell::VLString("Screen C"));
    EXPECT_TRUE(chooser.isChoiceSelected(1));
    // A press on one button and a release on another choose nothing.
    chooser.onLeftMouseButton(1, chooser.grid().cells[0].CenterPoint());
    // The second button is the current profile, so the -1 also shows that being preselected does
    // not count as being chosen.
    chooser.onLeftMouseButton(0, chooser.grid().cells[1].CenterPoint());
    EXPECT_EQ(chooser.getSelected(), -1);
    // The button at position 2 stands for the profile at first + 3, because the print profile was
    // skipped.
    click(chooser, 2);
    EXPECT_EQ(chooser.getSelected(), first + 3);

    // Left alone, the current profile's list index.
    chooser.display(10, current);
    // The second display starts a new countdown. Its result must be the current profile, not the
    // first + 3 left over from the click.
    countDown(chooser, 10);
    EXPECT_EQ(chooser.getSelected(), first + 2);
}

// The prompt's text comes from a string table, and the chooser puts the remaining seconds into it.
// The second chooser has no text in this table and must show an empty prompt.
TEST_F(Choosers, PromptCountsDownFromTheStringTableOrStaysEmpty)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("prompts.ini"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("[prompts]\nSelectLeaderTimeout=Following the default in %d seconds %s\n");
    // Closing writes out what the file still buffers; the string table reads it by its path on the
    // next line.
    file.close();
    cantica::theBaseApp.addStringTable(vell::VLString(path.toStdU16String()), false);

    LeaderListWnd leaders(600, 400);
    leaders.setList(threeLeaders());
    leaders.display(10, 0);
    // Only the number is filled in; anything else that looks like a format stays as it is.
    EXPECT_EQ(leaders.promptText(), vell::VLString("Following the default in 10 seconds %s"));
    // Three of ten seconds are gone, so the prompt is built again with 7.
    countDown(leaders, 3);
    EXPECT_EQ(leaders.promptText(), vell::VLString("Following the default in 7 seconds %s"));

    ProfileListWnd profiles(600, 400);
    profiles.display(10, nullptr);
    EXPECT_EQ(profiles.promptText(), vell::VLString());
}

// While the chooser runs, its parent must not take input; afterwards the parent is enabled again
// and the chooser's window is gone.
TEST_F(Choosers, ModalRunDisablesTheParentUntilTheCountdownEnds)
{
    QWidget host;
    host.resize(640, 480);
    PKChildWnd parent;
    parent.setInitialSize(640, 480);
    ASSERT_TRUE(parent.createAt(0, 0, &host));
    LeaderListWnd chooser(640, 480);
    chooser.setList(threeLeaders());
    ASSERT_TRUE(chooser.createOver(&parent));
    chooser.display(10, 1);
    bool parentWasDisabled = false;
    // runModal does not return until a choice is made, so the countdown has to be queued first and
    // is run by the modal event loop. Queued after the call, it would come too late.
    QTimer::singleShot(0, [&] {
        // The state is only recorded here, since the parent is enabled again by the time runModal
        // returns.
        parentWasDisabled = !parent.widget()->isEnabled();
        countDown(chooser, 10);
    });
    EXPECT_EQ(chooser.runModal(&parent), 1);
    EXPECT_TRUE(parentWasDisabled);
    EXPECT_TRUE(parent.widget()->isEnabled());
    EXPECT_FALSE(chooser.hasWindow());
}

// A closed window must end the modal loop by itself, with kCancelled instead of the default of 1
// given to display. The countdown is not driven here, so the closing is what ends the run.
TEST_F(Choosers, ARunEndsWithoutAChoiceWhenTheParentOrTheChooserCloses)
{
    enum Closing { ParentWindow, ParentsHost, Chooser };
    const struct {
        const char* name;
        Closing closing;
    } cases[] = {
        {"the parent's window destroyed", ParentWindow},
        {"the widget holding the parent deleted", ParentsHost},
        {"the chooser closed", Chooser},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Held by pointer so that one case can delete it in the middle of the run. In the other
        // cases it is destroyed last, after the chooser and the parent declared below it.
        auto host = std::make_unique<QWidget>();
        host->resize(640, 480);
        PKChildWnd parent;
        parent.setInitialSize(640, 480);
        ASSERT_TRUE(parent.createAt(0, 0, host.get()));
        LeaderListWnd chooser(640, 480);
        chooser.setList(threeLeaders());
        ASSERT_TRUE(chooser.createOver(&parent));
        chooser.display(10, 1);
        // Binds the timer to this round of the loop: if it has not fired when the context is
        // destroyed, it never will, and the lambda cannot touch locals that are gone.
        QObject context;
        QTimer::singleShot(0, &context, [&] {
            switch (c.closing) {
            case ParentWindow: parent.destroyWindow(); break;
            case ParentsHost: host.reset(); break;
            case Chooser: chooser.widget()->close(); break;
            }
        });
        EXPECT_EQ(chooser.runModal(&parent), ChooserWnd::kCancelled);
        EXPECT_FALSE(chooser.hasWindow());
        // Only a parent that outlives the run can be asked whether it is enabled; in the other two
        // cases its window went with the closing.
        if (c.closing == Chooser)
            EXPECT_TRUE(parent.widget()->isEnabled());
        else
            EXPECT_FALSE(parent.hasWindow());
    }
}

} // namespace
