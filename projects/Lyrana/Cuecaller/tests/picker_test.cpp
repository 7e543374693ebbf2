// The song database picker: its rows from a real database, the filter, the sort, keys and
// scrolling of its model, and the selected row as drawn.
#include <gtest/gtest.h>

#include <Cuecaller/picker/pickermodel.h>
#include <Cuecaller/picker/selectfromdbwnd.h>
#include <Cuecaller/windows/leaderdisplayconfig.h>

#include <Cantica/songdbtextentry.h>
#include <desktop/wintypes.h>
#include <desktop/testing/qtapptest.h>

#include "pickerfixtures.h"

#include <QImage>
#include <QWidget>

using cuecaller::PickerModel;
using cuecaller::PickerOutcome;
using pickertest::SongSpec;

namespace {

// Tests the song picker mainly through its model, without a window. The fixture writes songs into
// a library, opens it as a database and turns its texts into rows; the tests then type, sort, page
// and select, and compare the rows shown. One test replays a long run of keystrokes against a
// filter computed from scratch. The last opens the real window and reads pixels from its image.
std::vector<std::string> shownTitles(const PickerModel& model)
{
    std::vector<std::string> titles;
    for (const cuecaller::SongEntry* row : model.shownRows())
        titles.push_back(row->getCellText(cuecaller::ColTitle).toUtf8());
    return titles;
}

// The library is declared before the model and so outlives it, which matters because rows point to
// text entries of the database. Songs added by a second fill would join those already there.
struct Picker : ::testing::Test {
    PickerModel& fill(const std::vector<SongSpec>& songs)
    {
        for (const SongSpec& spec : songs)
            library.add(spec);
        model.setRows(PickerModel::rowsOf(library.open(), cuecaller::DateTimePatterns{"%d.%m.%Y", "%H:%M"}));
        return model;
    }
    void type(const char* text)
    {
        // Passes one byte at a time as one character, so it suits ASCII text only.
        for (const char* c = text; *c; ++c)
            model.typeCharacter(char32_t(*c));
    }
    pickertest::SongLibrary library;
    PickerModel model;
};

TEST_F(Picker, ListsEverySearchableTextOfASongOnceInItsKind)
{
    fill({{"Amazing Grace", "Amazing grace how sweet", {"Sweet Sound", "Wretch Like Me"}},
          {"Holy Holy", "Holy Holy"}});
    std::vector<std::pair<std::string, int>> rows;
    for (const auto& row : model.allRows())
        rows.emplace_back(row->getCellText(0).toUtf8(), row->getRowStyle());
    // The second song's first line is its title: consecutive equal texts of one song once.
    EXPECT_EQ(rows.size(), 5u);
    EXPECT_NE(std::find(rows.begin(), rows.end(), std::pair<std::string, int>("Amazing grace how sweet", 1)), rows.end());
    EXPECT_NE(std::find(rows.begin(), rows.end(), std::pair<std::string, int>("Wretch Like Me", 2)), rows.end());
    EXPECT_NE(std::find(rows.begin(), rows.end(), std::pair<std::string, int>("Holy Holy", 0)), rows.end());
    EXPECT_EQ(model.shownCount(), 5);
}

TEST_F(Picker, FilterIsCaseBlindTakesFullStopsAndDropsTheSelection)
{
    fill({{"Grace Alone"}, {"GRACEFUL"}, {"St. Patrick's Hymn"}, {"Holy Night"}, {"Saint Anne"}});
    // A selection is made and moved first, so the -1 below shows that typing dropped it.
    model.select(2);
    model.pressKey(VK_DOWN);
    type("grace");
    EXPECT_EQ(model.selection(), -1);
    EXPECT_EQ(model.topRow(), 0);
    for (const std::string& title : shownTitles(model))
        EXPECT_NE(cantica::SongDBTextEntry::foldCase(vell::VLString(title).utf16()).find(u"grace"), std::u16string::npos) << title;
    // Every song here has a title row and a first line row, ten in all. Grace Alone and GRACEFUL
    // match with both of theirs.
    EXPECT_EQ(model.shownCount(), 4); // two titles and their first lines

    model.clearFilter();
    // The full stop is matched as an ordinary character, so "Saint Anne" is not shown.
    type("st.");
    EXPECT_EQ(model.filterText(), vell::VLString("st."));
    EXPECT_EQ(shownTitles(model), (std::vector<std::string>{"St. Patrick's Hymn", "St. Patrick's Hymn line"}));
}

TEST_F(Picker, EqualTitlesSortTogetherAndTiesKeepTheirOrder)
{
    // The first lines begin with z, so they sort behind the titles and leave the first three
    // places to them.
    fill({{"amazinggrace", "z1"}, {"Be Still", "z2"}, {"Amazing Grace", "z3"}});
    std::vector<std::string> titles = shownTitles(model);
    ASSERT_GE(titles.size(), 3u);
    // Blanks and case do not count; the later equal row goes after the earlier one.
    EXPECT_EQ(titles[0], "amazinggrace");
    EXPECT_EQ(titles[1], "Amazing Grace");
    EXPECT_EQ(titles[2], "Be Still");
}

TEST_F(Picker, HeaderClicksToggleTheDirectionAndDropTheSelection)
{
    fill({{"Alpha", "x1"}, {"Beta", "x2"}});
    model.select(1);
    // A new model is already sorted ascending by title, so the first click on that column reverses
    // it. The rows Alpha, Beta, x1, x2 then start with x2.
    model.sortBy(cuecaller::ColTitle);
    EXPECT_TRUE(model.descending());
    EXPECT_EQ(model.selection(), -1);
    EXPECT_EQ(shownTitles(model).front(), "x2");
    model.sortBy(cuecaller::ColTitle);
    EXPECT_FALSE(model.descending());
    EXPECT_EQ(shownTitles(model).front(), "Alpha");
    model.sortBy(cuecaller::ColTempo);
    model.sortBy(cuecaller::ColAuthor);
    EXPECT_EQ(model.sortColumn(), cuecaller::ColAuthor);
    EXPECT_FALSE(model.descending()) << "another column sorts ascending";
}

TEST_F(Picker, TempoSortsByNumberAndDatesByTime)
{
    fill({{"Fast", "f", {}, "120", vell::VLLocalTime(2024, 1, 2, 9, 0)},
          {"Slow", "s", {}, "90", vell::VLLocalTime(2023, 12, 30, 9, 0)},
          {"Steady", "t", {}, "100", vell::VLLocalTime(2024, 1, 10, 9, 0)}});
    // Only title rows are kept, so each song counts once. Every call is a header click, so asking
    // for the same column twice running would give the reverse order.
    const auto firstOfEachSong = [this](int column) {
        model.sortBy(column);
        std::vector<std::string> order;
        for (const cuecaller::SongEntry* row : model.shownRows())
            if (row->getRowStyle() == 0)
                order.push_back(row->getCellText(0).toUtf8());
        return order;
    };
    // Compared as text, the order would be 100, 120, 90.
    EXPECT_EQ(firstOfEachSong(cuecaller::ColTempo), (std::vector<std::string>{"Slow", "Steady", "Fast"}));
    // Day-first texts (02.01.2024, 30.12.2023, 10.01.2024) would sort out of time order.
    EXPECT_EQ(firstOfEachSong(cuecaller::ColModified), (std::vector<std::string>{"Slow", "Fast", "Steady"}));
    // Starting from the first row keeps the pointer valid even if the search below finds nothing.
    const cuecaller::SongEntry* fast = model.shownRows()[0];
    for (const cuecaller::SongEntry* row : model.shownRows())
        if (row->getCellText(0) == vell::VLString("Fast"))
            fast = row;
    EXPECT_EQ(fast->getCellText(cuecaller::ColTempo), vell::VLString("120"));
    EXPECT_EQ(fast->getCellText(cuecaller::ColModified), vell::VLString("02.01.2024 09:00"));
}

TEST_F(Picker, PagesAndScrollingOverAHundredRows)
{
    std::vector<SongSpec> songs;
    // Fifty songs give a hundred rows with their first lines. The numbers run from 100 to 149, all
    // of three digits, so text order equals number order.
    for (int i = 0; i < 50; ++i)
        songs.push_back({"Song " + std::to_string(100 + i)});
    fill(songs);
    ASSERT_EQ(model.shownCount(), 100);
    model.setPage(20);
    EXPECT_TRUE(model.scrollBottom());
    // The last page starts at 100 - 20 = 80, so its last line, 19, shows row 99.
    EXPECT_EQ(model.topRow(), 80);
    EXPECT_EQ(model.drawnRow(19), 99);
    model.scrollTo(70);
    // A whole page down from 70 would pass the end, so the top row stops at 80.
    model.pageDown();
    EXPECT_EQ(model.topRow(), 80);
    model.scrollTop();
    EXPECT_EQ(model.pressKey(VK_END), PickerOutcome::Changed);
    EXPECT_EQ(model.selection(), 99);
    EXPECT_EQ(model.topRow(), 80);
    model.pressKey(VK_HOME);
    EXPECT_EQ(model.selection(), 0);
    EXPECT_EQ(model.topRow(), 0);
    // The selection moves a page, from 0 to 20. The view scrolls only as far as needed to show it:
    // rows 1 to 20.
    model.pressKey(VK_NEXT);
    EXPECT_EQ(model.selection(), 20);
    EXPECT_EQ(model.topRow(), 1);
    // One wheel notch is 120, so -240 is two notches down, and the top row moves from 1 to 3.
    EXPECT_TRUE(model.wheel(-240));
    EXPECT_EQ(model.topRow(), 3);
    EXPECT_EQ(model.typeCharacter(13), PickerOutcome::Chosen);
    EXPECT_EQ(model.drawnRow(20), -1) << "past the page";
}

TEST_F(Picker, EscapeClearsTheFilterThenCancels)
{
    fill({{"Grace"}});
    type("zzz");
    EXPECT_EQ(model.shownCount(), 0);
    // With no rows shown, Enter must not report a choice, or the caller would look for a song that
    // is not there.
    EXPECT_EQ(model.typeCharacter(13), PickerOutcome::Unchanged) << "nothing to choose";
    // The first Escape is used up by the filter. Only the next one, with the filter empty,
    // cancels, and it drops the selection too.
    EXPECT_EQ(model.typeCharacter(27), PickerOutcome::Changed);
    EXPECT_EQ(model.filterText(), vell::VLString());
    EXPECT_EQ(model.shownCount(), 2);
    model.select(1);
    EXPECT_EQ(model.typeCharacter(27), PickerOutcome::Cancelled);
    EXPECT_EQ(model.selection(), -1);
}

TEST_F(Picker, BackspaceRemovesTheLastCharacter)
{
    fill({{"Grace"}, {"Glory"}});
    type("gr");
    EXPECT_EQ(model.shownCount(), 2);
    model.typeCharacter(8);
    EXPECT_EQ(model.filterText(), vell::VLString("g"));
    EXPECT_EQ(model.caret(), 1);
    // A shorter filter matches more, so rows that "gr" had hidden must return: both rows of Glory
    // join those of Grace.
    EXPECT_EQ(model.shownCount(), 4);
}

// Typing narrows the shown rows from those shown before; whatever was typed, deleted, pasted
// or re-sorted on the way, the rows must be those a filter of all rows from scratch shows.
TEST_F(Picker, TypedFilterShowsWhatAFullFilterShows)
{
    // The texts include a character that takes two UTF-16 units, U+1D11E, which one backspace must
    // remove whole, and a capital O with umlaut that has to be found by its small form.
    fill({{"Grace Alone", "sing grace"}, {"GRACEFUL", "", {"Graced By Thee"}, "120"}, {"Amazing Grace", "", {}, "90"},
          {"St. Patrick's Hymn", "Start again"}, {"Gracious \xF0\x9D\x84\x9E Song", "g clef"},
          {"\xC3\x96lberg", "\xC3\xB6l"}, {"Saint Anne", "Star"}});
    struct Step {
        std::u32string keys; // several characters at once are a paste; 8 deletes, 27 clears
        int sortColumn = -1; // a header click after the keys
    };
    const std::vector<Step> steps = {
        {U"g"}, {U"r"}, {U"\b"}, {U"R"}, {U"ace"}, {U"f"}, {U"\b\b"}, {U"", cuecaller::ColTempo}, {U" "},
        {U"\x1b"}, {U"st."}, {U"\b\b\b"}, {U"s"}, {U"\U0001D11E"}, {U"\b"}, {U"", cuecaller::ColTempo},
        {U"t"}, {U"\x1b"}, {U"\u00F6"}, {U"l"}, {U"\b\b"}, {U"zz"}, {U"\b\b"}};
    // The same rows, never filtered, sorted alike: all rows in the sort order.
    PickerModel all;
    // Built from the same database as the tested model, so the text entry pointers of the two can
    // be compared directly.
    all.setRows(PickerModel::rowsOf(library.database, cuecaller::DateTimePatterns{}));
    int narrowed = 0;
    for (size_t i = 0; i < steps.size(); ++i) {
        // Every key goes through typeCharacter, but the rows are compared only after the whole
        // step.
        for (char32_t key : steps[i].keys)
            model.typeCharacter(key);
        if (steps[i].sortColumn >= 0) {
            // Both models get the same clicks, so their columns and directions stay alike,
            // including the second tempo click, which reverses the order.
            model.sortBy(steps[i].sortColumn);
            all.sortBy(steps[i].sortColumn);
        }
        std::vector<const cantica::SongDBTextEntry*> shown;
        for (const cuecaller::SongEntry* row : model.shownRows())
            shown.push_back(row->textEntry());
        // From scratch: every row in the sort order, kept when its folded text holds the filter.
        const std::u16string filter = cantica::SongDBTextEntry::foldCase(model.filterText().utf16());
        std::vector<const cantica::SongDBTextEntry*> expected;
        for (const cuecaller::SongEntry* row : all.shownRows())
            if (cantica::SongDBTextEntry::foldCase(row->textEntry()->text().utf16()).find(filter) != std::u16string::npos)
                expected.push_back(row->textEntry());
        EXPECT_EQ(shown, expected) << "after step " << i << ", filter \"" << model.filterText().toUtf8() << "\"";
        // Counts the steps that show some but not all rows. A run where every step showed
        // everything or nothing would prove little about narrowing.
        narrowed += !shown.empty() && shown.size() < size_t(all.shownCount());
    }
    EXPECT_GE(narrowed, 10) << "the table must show some but not all rows at most steps";
}

class PickerWindow : public desktop::testing::QtAppTest {};

TEST_F(PickerWindow, SelectedRowIsPaintedInItsKindsSelectedColour)
{
    pickertest::SongLibrary library;
    library.add({"Amazing Grace"});
    library.add({"Be Thou My Vision"});
    cuecaller::LeaderDisplayConfig config;
    cuecaller::SelectFromDBWnd picker(700, 400, library.open(), config, cuecaller::DateTimePatterns{});
    ASSERT_TRUE(picker.createAt(0, 0, nullptr));
    // Rows are sorted by title, so row 1 is selected and row 0 serves as the unselected one for
    // comparison.
    picker.model().select(1);
    picker.invalidate();
    picker.updateWindow();
    QImage image = picker.widget()->grab().toImage();
    ASSERT_FALSE(picker.headerCells().empty());
    const CRect selected = picker.model().shownRow(1)->rect();
    const CRect other = picker.model().shownRow(0)->rect();
    // A row without a height was not laid out, and the pixels below would then say nothing about
    // it.
    ASSERT_GT(selected.Height(), 0);
    // The selected background 0xFFDCC8 (0x00BBGGRR) is RGB(200, 220, 255); others white.
    const QColor selectedPixel = image.pixelColor(selected.right - 3, selected.top + 1);
    EXPECT_EQ(selectedPixel, QColor(200, 220, 255));
    EXPECT_EQ(image.pixelColor(other.right - 3, other.top + 1), QColor(255, 255, 255));

    // A double click on the empty area below the last row does nothing.
    const CRect last = picker.model().shownRow(picker.model().shownCount() - 1)->rect();
    // The point is 20 pixels below the last row, so it belongs to none, and the selection must
    // stay on row 1.
    picker.onLeftMouseButton(2, CPoint(10, last.bottom + 20));
    EXPECT_EQ(picker.model().selection(), 1);
}

} // namespace
