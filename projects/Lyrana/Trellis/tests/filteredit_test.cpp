// The filter edit (typed and pasted text through one filter) and the multi-view splitter.
#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QTest>

#include <Trellis/filteredit.h>
#include <Trellis/multiviewsplitter.h>
#include <desktop/testing/qtapptest.h>

namespace {

using vell::VLString;

// Drives two unrelated controls through their public calls and simulated keys. For the filter
// edit, one table of cases runs through typing and through pasting, so both routes have to give
// the same text. The splitter gets factories that make its views, hands out an id for each view
// and shows the one added or chosen last. Its test is a single sequence in which each step builds
// on the views and ids left by those before, so the order of calls matters.
class FilterEditTest : public desktop::testing::QtAppTest {};
class MultiViewSplitterTest : public desktop::testing::QtAppTest {};

// One row: the first three fields construct the edit, input is typed or pasted, and shown is the
// text that has to remain.
struct FilterCase {
    const char* chars;
    CFilterEdit::FilterMode mode;
    CFilterEdit::CaseMode caseMode;
    const char* input;
    const char* shown;
};

// The case mode affects matching only, not the text that is kept. With "ABC" and CaseUpper, "abxC"
// leaves "abC": a and b match as A and B but stay small. With CaseAsIs the same set leaves just
// "C" of "abC".
const FilterCase kCases[] = {
    {"0123456789", CFilterEdit::FilterAccept, CFilterEdit::CaseAsIs, "a1b2c3", "123"},
    {"0123456789", CFilterEdit::FilterReject, CFilterEdit::CaseAsIs, "a1b2c3", "abc"},
    {"ABC", CFilterEdit::FilterAccept, CFilterEdit::CaseUpper, "abxC", "abC"},
    {"abc", CFilterEdit::FilterAccept, CFilterEdit::CaseLower, "ABxc", "ABc"},
    {"ABC", CFilterEdit::FilterAccept, CFilterEdit::CaseAsIs, "abC", "C"},
    {"/\\:", CFilterEdit::FilterReject, CFilterEdit::CaseAsIs, "a/b\\c:d", "abcd"},
    {"xyz", CFilterEdit::FilterNone, CFilterEdit::CaseAsIs, "xyz1", "xyz1"},
    {"xyz", CFilterEdit::FilterMode(7), CFilterEdit::CaseAsIs, "xyz1", ""},
    {"", CFilterEdit::FilterReject, CFilterEdit::CaseAsIs, "any text", "any text"},
};

TEST_F(FilterEditTest, TypedCharactersFollowModesAndCaseModes)
{
    for (const FilterCase& c : kCases) {
        SCOPED_TRACE(c.input);
        CFilterEdit edit(VLString(c.chars), c.mode, c.caseMode);
        QTest::keyClicks(&edit, QString::fromUtf8(c.input));
        EXPECT_EQ(edit.text(), QString::fromUtf8(c.shown));
    }
}

TEST_F(FilterEditTest, PastedTextGoesThroughTheSameFilter)
{
    for (const FilterCase& c : kCases) {
        SCOPED_TRACE(c.input);
        CFilterEdit edit(VLString(c.chars), c.mode, c.caseMode);
        QGuiApplication::clipboard()->setText(QString::fromUtf8(c.input));
        // Ctrl+V takes the edit's own paste route; a setText here would prove nothing, as text set
        // by the program is not filtered.
        QTest::keyClick(&edit, Qt::Key_V, Qt::ControlModifier);
        EXPECT_EQ(edit.text(), QString::fromUtf8(c.shown));
    }
}

TEST_F(FilterEditTest, KeepsTextAroundAnInsertionAndWhatTheProgramSets)
{
    CFilterEdit edit(VLString("/"), CFilterEdit::FilterReject, CFilterEdit::CaseAsIs);
    edit.setText(QStringLiteral("set/by/program"));
    EXPECT_EQ(edit.text(), QStringLiteral("set/by/program"));
    edit.setText(QStringLiteral("ab"));
    // The cursor stands between a and b. Pasting "x/y" inserts "xy", and the cursor moves by the
    // two characters kept, not the three pasted: 1 + 2 = 3.
    edit.setCursorPosition(1);
    QGuiApplication::clipboard()->setText(QStringLiteral("x/y"));
    QTest::keyClick(&edit, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(edit.text(), QStringLiteral("axyb"));
    EXPECT_EQ(edit.cursorPosition(), 3);
    QTest::keyClick(&edit, Qt::Key_Backspace);
    EXPECT_EQ(edit.text(), QStringLiteral("axb"));
}

TEST_F(FilterEditTest, DefaultsRejectNothing)
{
    CFilterEdit edit;
    EXPECT_EQ(edit.GetFilterMode(), CFilterEdit::FilterReject);
    EXPECT_EQ(edit.GetCaseMode(), CFilterEdit::CaseAsIs);
    EXPECT_TRUE(edit.GetFilterChars().isEmpty());
    edit.SetFilter(VLString("q"), CFilterEdit::FilterAccept, CFilterEdit::CaseUpper);
    EXPECT_EQ(edit.GetFilterChars(), VLString("q"));
    // Code 8 is the backspace character; it passes even though the filter accepts only q.
    EXPECT_TRUE(edit.passes(QChar(8)));
}

TEST_F(MultiViewSplitterTest, SwitchesViewsOfAPane)
{
    CMultiViewSplitter splitter;
    ASSERT_TRUE(splitter.CreateStatic(1, 2));
    EXPECT_FALSE(splitter.CreateStatic(1, 2));
    // Returns a factory that makes its label when called. It captures just the pointer to the
    // text, which stays valid because the callers pass string literals.
    const auto label = [](const char* text) {
        return [text](QWidget* parent) -> QWidget* { return new QLabel(QString::fromUtf8(text), parent); };
    };
    int id = 0;
    EXPECT_EQ(splitter.GetCurrentView(0, 0, &id), nullptr);
    EXPECT_EQ(splitter.AddView(0, 0, label("one")), 1);
    EXPECT_EQ(splitter.AddView(0, 0, label("two")), 2);
    splitter.show();
    QWidget* one = splitter.GetView(1);
    QWidget* two = splitter.GetView(2);
    ASSERT_TRUE(one && two);
    // The view added last is the one on show, so adding "two" has hidden "one".
    EXPECT_TRUE(two->isVisible());
    EXPECT_FALSE(one->isVisible());

    splitter.ShowView(1);
    EXPECT_TRUE(one->isVisible());
    EXPECT_FALSE(two->isVisible());
    EXPECT_EQ(splitter.GetCurrentView(0, 0, &id), one);
    EXPECT_EQ(id, 1);

    // Failures: unknown pane, factory that makes nothing (the shown view stays), unknown id.
    EXPECT_EQ(splitter.AddView(3, 0, label("x")), -1);
    EXPECT_EQ(splitter.AddView(0, 0, [](QWidget*) -> QWidget* { return nullptr; }), -1);
    EXPECT_TRUE(one->isVisible());
    splitter.ShowView(99);
    EXPECT_EQ(splitter.GetView(99), nullptr);
    EXPECT_EQ(splitter.GetCurrentView(0, 1), nullptr);
    // Ids are counted over the whole splitter, not per pane, and the failed calls above used none
    // up, so the first view of this pane gets 3.
    EXPECT_EQ(splitter.AddView(0, 1, label("three")), 3);
}

} // namespace
