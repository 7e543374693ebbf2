// Lines and sections: chord placement, the has-chords flag, attributes, ownership and copies.
#include <Cantica/songsection.h>

#include "printers.h"

#include <gtest/gtest.h>

#include <memory>

using namespace cantica;

using vell::VLString;

namespace {

// Writes each chord as its stored text, "@", its offset and a space, so a single string comparison
// checks texts, offsets, order and count at once. A G at 5 gives "G@5 "; the trailing space is
// part of every expected string.
VLString chordsOf(const SongLine& line)
{
    VLString text;
    for (int i = 0; i < line.getChordCount(); ++i) {
        text += line.getChord(i)->storedText();
        text += u'@';
        text += VLString::number(line.getChord(i)->offset());
        text += u' ';
    }
    return text;
}

TEST(SongLineChords, KeepsOffsetOrderWithOneChordPerOffset)
{
    SongLine line;
    // The chords go in out of order. D at 5 takes the place of G at 5, so five additions leave
    // four chords, sorted as 0, 3, 5, 9. The calls also cover the three ways to hand a chord over:
    // by value, by raw pointer and by unique_ptr.
    line.addChord(SongChord("G", 5));
    line.addChord(SongChord("C", 0));
    line.addChord(SongChord("D", 5));
    line.addChord(new SongChord("Em", 3));
    line.addChord(std::make_unique<SongChord>("A", 9));
    EXPECT_EQ(chordsOf(line), VLString("C@0 Em@3 D@5 A@9 "));

    line.addChord(SongChord(VLString(), 0)); // the empty chord only takes away the one at its offset
    EXPECT_EQ(chordsOf(line), VLString("Em@3 D@5 A@9 "));
    line.addChord(new SongChord(u"  ", 7)); // nothing at 7: nothing stored, nothing leaked
    EXPECT_EQ(chordsOf(line), VLString("Em@3 D@5 A@9 "));

    SongChord found;
    EXPECT_TRUE(line.getChordAtOffset(5, found));
    EXPECT_EQ(found.toString(), VLString("D"));
    EXPECT_FALSE(line.getChordAtOffset(4, found));

    // The argument is an index into the chord list, not a text offset. Three chords are left here,
    // so 7 and -1 name none, and index 0 takes away Em, which sits at offset 3.
    line.removeChord(7); // ignored
    line.removeChord(-1);
    line.removeChord(0);
    EXPECT_EQ(chordsOf(line), VLString("D@5 A@9 "));
    // Unlike removeChord, getChord throws for a bad index; with two chords left, 2 is the first
    // one out of range.
    EXPECT_THROW(line.getChord(2), vell::VLIndexOutOfBoundsException);
}

TEST(SongLineChords, TextsThatNameNoChordAreKeptAtTheirOffsetAndNeverTransposed)
{
    SongSection section;
    auto owned = std::make_unique<SongLine>();
    // Moving the unique_ptr into the section moves only the pointer, so this reference stays good
    // while the section holds the line.
    SongLine& line = *owned;
    section.addLine(std::move(owned));
    line.addChord(SongChord("N.C.", 0));
    EXPECT_TRUE(section.hasChords()); // an annotation alone still gives the line a chord row
    line.addChord(new SongChord("G", 4));
    line.addChord(SongChord("(x2) rit.", 8));
    line.addChord(std::make_unique<SongChord>("H7", 4)); // replaces G like any chord would
    EXPECT_EQ(chordsOf(line), VLString("N.C.@0 H7@4 (x2) rit.@8 "));

    // None of the three stored texts counts as a chord, H7 included, so a shift of 5 leaves the
    // whole row as it was.
    line.transpose(5);
    EXPECT_EQ(chordsOf(line), VLString("N.C.@0 H7@4 (x2) rit.@8 "));

    const SongLine copy(line);
    EXPECT_EQ(chordsOf(copy), chordsOf(line));
    line.addChord(SongChord("Am", 8)); // a real chord replaces an annotation in place
    EXPECT_EQ(chordsOf(line), VLString("N.C.@0 H7@4 Am@8 "));
    // Removing from the end keeps the lower indexes valid. The section's flag falls only once the
    // annotation at index 0 has gone too.
    line.removeChord(2);
    line.removeChord(1);
    line.removeChord(0);
    EXPECT_FALSE(section.hasChords());
}

TEST(SongLineChords, OverwritingACopyKeepsTheStoredChordObject)
{
    SongLine line;
    line.addChord(SongChord("G", 2));
    SongChord* stored = line.getChord(0);
    // The offset is taken already, so the new value is written into the existing object, and a
    // pointer fetched earlier now reads Am.
    line.addChord(SongChord("Am", 2));
    EXPECT_EQ(line.getChord(0), stored);
    EXPECT_EQ(stored->toString(), VLString("Am"));
}

TEST(SongLineAttributes, NamesMatchWithoutRegardToCase)
{
    SongLine line;
    line.setAttribute("Chords", "above");
    line.addAttribute(vell::VLNamedValue("Level", vell::VLValue(3)));
    line.addAttribute(vell::VLNamedValue("FLAG", vell::VLValue("1")));
    vell::VLValue value;
    EXPECT_TRUE(line.getAttribute("chords", value));
    EXPECT_EQ(value.toString(), VLString("above"));
    // The typed getters convert the stored value, so the text "1" added under "FLAG" reads as
    // true; a name that is not there gives the caller's default.
    EXPECT_EQ(line.getIntegerAttribute("LEVEL", -1), 3);
    EXPECT_TRUE(line.getBooleanAttribute("flag", false));
    EXPECT_EQ(line.getStringAttribute("missing", "dflt"), VLString("dflt"));
    EXPECT_EQ(line.getIntegerAttribute("missing", 7), 7);
    // This replaces the value stored under "Chords" instead of adding a fourth attribute, hence
    // the size of 3.
    line.setAttribute("CHORDS", "below");
    EXPECT_EQ(line.attributes().size(), 3);
    EXPECT_EQ(line.getStringAttribute("Chords", ""), VLString("below"));
    line.clear();
    EXPECT_FALSE(line.getAttribute("chords", value));
    EXPECT_EQ(line.repeat(), 0);
}

TEST(SongSectionChords, FlagFollowsTheLinesChords)
{
    SongSection section;
    auto owned = std::make_unique<SongLine>();
    // The section takes the line over, but the test keeps a plain pointer to it: chords changed
    // through that pointer must still reach the section's flag.
    SongLine* line = owned.get();
    section.addLine(std::move(owned));
    EXPECT_FALSE(section.hasChords());

    line->addChord(SongChord("G", 0));
    EXPECT_TRUE(section.hasChords());
    line->removeChord(0);
    EXPECT_FALSE(section.hasChords());

    line->addChord(SongChord("G", 0));
    line->addChord(SongChord("", 0)); // an invalid chord takes the last one away
    EXPECT_FALSE(section.hasChords());

    auto withChord = std::make_unique<SongLine>();
    withChord->addChord(SongChord("D", 1));
    section.addLine(std::move(withChord));
    EXPECT_TRUE(section.hasChords());
    // With false the line is handed back and the caller must delete it. The line that stays lost
    // its chord above, so the flag falls.
    delete section.removeLine(1, false);
    EXPECT_FALSE(section.hasChords());

    line->addChord(SongChord("C", 0));
    section.clear();
    EXPECT_FALSE(section.hasChords()); // no line left to hold a chord
}

TEST(SongSectionLines, OwnershipAndBadIndexes)
{
    SongSection section(3);
    section.addLine(new SongLine());
    section.insertLine(std::make_unique<SongLine>(), 0);
    // Index 9 lies past the two lines present, yet the line is accepted and the count becomes 3. A
    // negative index throws instead, as shown below.
    section.insertLine(new SongLine(), 9);
    EXPECT_EQ(section.getLineCount(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(section.getLine(i)->owner(), &section);

    // With false the section gives the line up, clears its owner and leaves the caller to free it;
    // with true, as in the next removal, nothing is returned.
    std::unique_ptr<SongLine> taken(section.removeLine(1, false));
    EXPECT_EQ(taken->owner(), nullptr);
    EXPECT_EQ(section.removeLine(0, true), nullptr);
    EXPECT_EQ(section.getLineCount(), 1);
    EXPECT_THROW(section.getLine(1), vell::VLIndexOutOfBoundsException);
    EXPECT_THROW(section.removeLine(1, true), vell::VLIndexOutOfBoundsException);
    EXPECT_THROW(section.removeLine(-1, false), vell::VLIndexOutOfBoundsException);
    EXPECT_THROW(section.insertLine(new SongLine(), -1), vell::VLIndexOutOfBoundsException);
    EXPECT_EQ(section.getLineCount(), 1);
}

TEST(SongSectionProperties, RepeatTargetsAndIndentForType)
{
    SongSection section;
    EXPECT_EQ(section.repeat(), 1);
    // A section is sung at least once, so 0 and -4 both read back as 1.
    section.repeat(0);
    EXPECT_EQ(section.repeat(), 1);
    section.repeat(-4);
    EXPECT_EQ(section.repeat(), 1);
    section.repeat(3);
    EXPECT_EQ(section.repeat(), 3);

    EXPECT_FALSE(section.isTarget(1));
    // Targets are bits in one number: 1 with 2 set gives 3, in which bit 4 is missing, and
    // clearing 2 brings it back to 1.
    section.target(1);
    section.setTarget(2, true);
    EXPECT_TRUE(section.isTarget(2));
    EXPECT_FALSE(section.isTarget(4));
    section.setTarget(2, false);
    EXPECT_EQ(section.target(), 1);

    // Indexed by section type: types 2 and 4 indent by 1, types 3 and 5 by 2, the others not at
    // all.
    const int expected[] = {0, 0, 1, 2, 1, 2, 0, 0, 0, 0};
    for (int type = 0; type <= 9; ++type) {
        section.setType(type);
        EXPECT_EQ(section.indentForType(), expected[type]) << type;
    }
}

TEST(SongSectionCopy, CopiesEveryLineOwnedByTheTarget)
{
    SongSection source(2);
    source.id("C1");
    source.setSingers(5);
    source.target(6);
    source.repeat(2);
    source.indent(1);
    source.spaceBefore(2);
    source.keepWithPrevious(true);
    source.setFirstOnPage(true);
    for (const char* text : {"one", "two", "three"}) {
        auto line = std::make_unique<SongLine>();
        line->setText(text);
        line->addChord(SongChord("F", 1));
        source.addLine(std::move(line));
    }

    // The target starts with another type and a line of its own. Assignment must drop that line,
    // so the count becomes 3 and not 4.
    SongSection target(7);
    target.addLine(new SongLine());
    target = source;
    const SongSection constructed(source);
    // The cast gives both pointers one type, without which the list's element type could not be
    // deduced.
    for (const SongSection* copy : {static_cast<const SongSection*>(&target), &constructed}) {
        ASSERT_EQ(copy->getLineCount(), 3);
        EXPECT_EQ(copy->id(), VLString("C1"));
        EXPECT_EQ(copy->type(), 2);
        EXPECT_EQ(copy->singers(), 5);
        EXPECT_EQ(copy->target(), 6);
        EXPECT_EQ(copy->repeat(), 2);
        EXPECT_EQ(copy->indent(), 1);
        EXPECT_EQ(copy->spaceBefore(), 2);
        EXPECT_TRUE(copy->keepWithPrevious());
        EXPECT_TRUE(copy->firstOnPage());
        EXPECT_TRUE(copy->hasChords());
        for (int i = 0; i < 3; ++i) {
            // The copy is deep: its lines are separate objects with the same text, and they point
            // to their new section instead of the source.
            EXPECT_EQ(copy->getLine(i)->owner(), copy);
            EXPECT_EQ(copy->getLine(i)->text(), source.getLine(i)->text());
            EXPECT_NE(copy->getLine(i), source.getLine(i));
        }
    }

    SongSection& alias = target;
    // Self-assignment must not empty the lines before they are copied, so the third line is
    // checked as well as the count.
    target = alias;
    EXPECT_EQ(target.getLineCount(), 3);
    EXPECT_EQ(target.getLine(2)->text(), VLString("three"));
}

TEST(SongLineCopy, CopyHasNoOwnerAndAssignmentKeepsTheTargetsOwner)
{
    SongSection section;
    auto owned = std::make_unique<SongLine>();
    owned->setText("la");
    owned->repeat(2);
    owned->addChord(SongChord("G", 0));
    SongLine* source = owned.get();
    section.addLine(std::move(owned));

    const SongLine copy(*source);
    // The source line belongs to a section, but its copy stands alone until it is added to one,
    // and it has chord objects of its own.
    EXPECT_EQ(copy.owner(), nullptr);
    EXPECT_EQ(copy.getChordCount(), 1);
    EXPECT_NE(copy.getChord(0), source->getChord(0));

    SongSection other;
    SongLine* target = new SongLine();
    other.addLine(target);
    *target = *source;
    // Assignment brings text, repeat and chords but not the owner; otherwise this line would point
    // to the section that holds the source.
    EXPECT_EQ(target->owner(), &other);
    EXPECT_EQ(target->text(), VLString("la"));
    EXPECT_EQ(target->repeat(), 2);
    *target = *target;
    EXPECT_EQ(target->getChordCount(), 1);
}

} // namespace
