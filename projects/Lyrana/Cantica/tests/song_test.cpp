// Songs: section ids, play sequences, whole-song transposition, lyrics, clearing and copies.
#include <Cantica/song.h>

#include "printers.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <initializer_list>
#include <memory>

using namespace cantica;

using vell::VLString;

namespace {

Song songOfTypes(std::initializer_list<int> types)
{
    Song song;
    for (int type : types)
        song.addSection(std::make_unique<SongSection>(type));
    song.generateSectionIDs();
    return song;
}

VLString idsOf(const Song& song)
{
    VLString ids;
    for (int i = 0; i < song.getSectionCount(); ++i) {
        if (i > 0)
            ids += u',';
        ids += song.getSection(i)->id();
    }
    return ids;
}

enum { V = 1, C = 2, B = 3, P = 4, T = 5, I = 6, E = 7, M = 8 };

struct SequenceCase {
    const char* name;
    std::initializer_list<int> types;
    const char* ids;
    const char* sequence;
};

TEST(SongSequence, BuildsIdsAndTheAutomaticSequence)
{
    const SequenceCase cases[] = {
        {"verses and chorus", {V, C, V, V}, "V1,C1,V2,V3", "V1,C1,V2,C1,V3,C1"},
        {"pre-chorus", {V, P, C, V, B}, "V1,P1,C1,V2,B1", "V1,P1,C1,V2,P1,C1,B1,P1,C1"},
        {"no chorus", {V, V}, "V1,V2", "V1,V2"},
        {"one verse", {V}, "V1", "V1"},
        {"nothing", {}, "", ""},
        {"chorus first", {C, V, V}, "C1,V1,V2", "C1,V1,C1,V2,C1"},
        {"bridge after chorus", {V, C, B, C}, "V1,C1,B1,C2", "V1,C1,B1,C2"},
        {"ends in chorus", {V, C, V, C}, "V1,C1,V2,C2", "V1,C1,V2,C2"},
        {"later chorus wins", {V, C, V, C, V}, "V1,C1,V2,C2,V3", "V1,C1,V2,C2,V3,C2"},
        {"intro and ending", {I, V, V, E}, "I1,V1,V2,E1", "I1,V1,V2,E1"},
        {"pre-chorus before verse", {P, V}, "P1,V1", "P1,P1,V1,P1"},
        {"every type", {V, C, B, P, T, I, E, M, V}, "V1,C1,B1,P1,T1,I1,E1,M1,V2",
         "V1,C1,B1,P1,T1,I1,E1,M1,P1,C1,V2,P1,C1"},
        {"mixed", {V, C, V, C, B, C}, "V1,C1,V2,C2,B1,C3", "V1,C1,V2,C2,B1,C3"},
    };
    for (const SequenceCase& c : cases) {
        const Song song = songOfTypes(c.types);
        EXPECT_EQ(idsOf(song), VLString(c.ids)) << c.name;
        EXPECT_EQ(song.getSequence(), VLString(c.sequence)) << c.name;
    }
}

TEST(SongSequence, OddTypesAreNamedAsVersesAndCountedWithThem)
{
    // Ids name the sections of a play sequence, so no two sections of a song share one.
    const Song song = songOfTypes({V, 0, 9, 0, V});
    EXPECT_EQ(idsOf(song), VLString("V1,V2,V3,V4,V5"));
}

TEST(SongSequence, StoredSequencesWinUnlessAuto)
{
    Song song = songOfTypes({V, C, V});
    song.info().sequence("V1,C1,X9");
    EXPECT_EQ(song.getSequence(), VLString("V1,C1,X9")); // unknown ids are kept as they are
    song.setLocalSequence("C1,V2");
    EXPECT_EQ(song.getSequence(), VLString("C1,V2"));
    song.setLocalSequence("AUTO");
    EXPECT_EQ(song.getSequence(), VLString("V1,C1,X9"));
    song.info().sequence("Auto");
    EXPECT_EQ(song.getSequence(), VLString("V1,C1,V2,C1"));
    song.setLocalSequence("");
    song.info().sequence("");
    EXPECT_EQ(song.getSequence(), VLString("V1,C1,V2,C1"));
}

SongLine* addLine(SongSection& section, const char* text, std::initializer_list<std::pair<const char*, int>> chords)
{
    auto line = std::make_unique<SongLine>();
    line->setText(text);
    for (const auto& [name, offset] : chords)
        line->addChord(SongChord(name, offset));
    SongLine* raw = line.get();
    section.addLine(std::move(line));
    return raw;
}

// A small song with every kind of content, built the way the readers build songs.
Song richSong()
{
    Song song;
    song.uuid("0f8fad5b-d9cb-469f-a165-70867728950e");
    song.updated(vell::VLLocalTime(2024, 3, 17, 9, 30, 5));
    song.filename("/songs/come.song");
    song.loadedFileType(1);
    song.info().setTitle("Come and sing");
    song.info().setKey("G");
    song.info().setAttribute("tempo", 96);
    song.info().addIndex("Sing");
    song.info().addCategory("Praise");
    song.info().addReference(SongReference("bible", "Ps 95"));

    auto verse = std::make_unique<SongSection>(1);
    verse->setSingers(2);
    verse->target(5);
    verse->repeat(2);
    addLine(*verse, "Come and sing", {{"G", 0}, {"D/F#", 9}});
    SongLine* second = addLine(*verse, "to the King", {{"Em7", 3}});
    second->setAttribute("Comment", "softly");
    second->repeat(2);
    song.addSection(std::move(verse));

    auto chorus = std::make_unique<SongSection>(2);
    chorus->keepWithPrevious(true);
    addLine(*chorus, "Glory", {{"C", 0}});
    song.addSection(std::move(chorus));
    song.generateSectionIDs();
    return song;
}

void expectSameContent(const Song& a, const Song& b)
{
    EXPECT_EQ(a.uuid(), b.uuid());
    EXPECT_EQ(a.updated(), b.updated());
    EXPECT_EQ(a.filename(), b.filename());
    EXPECT_EQ(a.loadedFileType(), b.loadedFileType());
    EXPECT_EQ(a.info(), b.info());
    ASSERT_EQ(a.getSectionCount(), b.getSectionCount());
    for (int s = 0; s < a.getSectionCount(); ++s) {
        const SongSection& x = *a.getSection(s);
        const SongSection& y = *b.getSection(s);
        EXPECT_EQ(x.id(), y.id());
        EXPECT_EQ(x.type(), y.type());
        EXPECT_EQ(x.singers(), y.singers());
        EXPECT_EQ(x.target(), y.target());
        EXPECT_EQ(x.repeat(), y.repeat());
        EXPECT_EQ(x.keepWithPrevious(), y.keepWithPrevious());
        EXPECT_EQ(x.hasChords(), y.hasChords());
        ASSERT_EQ(x.getLineCount(), y.getLineCount());
        for (int l = 0; l < x.getLineCount(); ++l) {
            const SongLine& p = *x.getLine(l);
            const SongLine& q = *y.getLine(l);
            EXPECT_EQ(p.text(), q.text());
            EXPECT_EQ(p.repeat(), q.repeat());
            EXPECT_EQ(p.getStringAttribute("comment", ""), q.getStringAttribute("comment", ""));
            ASSERT_EQ(p.getChordCount(), q.getChordCount());
            for (int c = 0; c < p.getChordCount(); ++c)
                EXPECT_EQ(*p.getChord(c), *q.getChord(c));
        }
    }
}

TEST(SongCopy, CopiesAreDeepAndIndependent)
{
    Song source = richSong();
    source.setLocalSequence("C1,V1");
    const Song copy(source);
    expectSameContent(copy, source);
    EXPECT_EQ(copy.localSequence(), VLString()); // the own sequence stays with its object

    Song changed(source);
    changed.getSection(0)->getLine(0)->getChord(0)->transpose(2);
    changed.getSection(0)->getLine(1)->setText("changed");
    changed.getSection(1)->id("C9");
    changed.info().setTitle("Other");
    EXPECT_EQ(source.getSection(0)->getLine(0)->getChord(0)->toString(), VLString("G"));
    EXPECT_EQ(source.getSection(0)->getLine(1)->text(), VLString("to the King"));
    EXPECT_EQ(source.getSection(1)->id(), VLString("C1"));
    EXPECT_EQ(source.info().title(), VLString("Come and sing"));

    // Every copied line belongs to the copied section, never to the source's.
    for (int s = 0; s < copy.getSectionCount(); ++s)
        for (int l = 0; l < copy.getSection(s)->getLineCount(); ++l)
            EXPECT_EQ(copy.getSection(s)->getLine(l)->owner(), copy.getSection(s));
}

TEST(SongCopy, AssignmentReplacesKeepsOwnSequenceAndSurvivesSelfAssignment)
{
    const Song source = richSong();
    Song target = songOfTypes({B, B, B});
    target.setLocalSequence("B1");
    target = source;
    expectSameContent(target, source);
    EXPECT_EQ(target.localSequence(), VLString("B1"));

    Song& alias = target;
    target = alias;
    expectSameContent(target, source);

    Song moved(std::move(target));
    expectSameContent(moved, source);
    EXPECT_EQ(moved.getSection(0)->getLine(0)->owner(), moved.getSection(0));
}

TEST(SongTranspose, MovesKeyAndChordsAndComesBack)
{
    Song song = richSong();
    song.transpose(2);
    EXPECT_EQ(song.info().keyName(), VLString("A"));
    EXPECT_EQ(song.getSection(0)->getLine(0)->getChord(1)->toString(), VLString("E/G#"));
    EXPECT_EQ(song.getSection(1)->getLine(0)->getChord(0)->toString(), VLString("D"));
    EXPECT_EQ(song.getSection(0)->getLine(0)->text(), VLString("Come and sing"));
    song.transpose(-2);
    expectSameContent(song, richSong());
}

TEST(SongText, PlainLyricsSeparateSections)
{
    EXPECT_EQ(richSong().toString(), VLString("Come and sing\nto the King\n\nGlory\n"));
    EXPECT_EQ(Song().toString(), VLString());
}

TEST(SongState, NewAndClearedSongsHoldNothing)
{
    Song song = richSong();
    song.setLocalSequence("V1");
    song.clear();
    EXPECT_EQ(song.getSectionCount(), 0);
    EXPECT_FALSE(song.hasUUID());
    EXPECT_TRUE(song.filename().isEmpty());
    EXPECT_EQ(song.loadedFileType(), 0);
    EXPECT_EQ(song.getPageCount(), 1);
    EXPECT_EQ(song.info().getAttribute("key"), VLString());
    EXPECT_EQ(song.localSequence(), VLString("V1"));
    EXPECT_GT(song.updated(), vell::VLLocalTime(2024, 3, 17, 9, 30, 5)); // now, not the copied time
    EXPECT_FALSE(Song().info().hasAttribute("key"));
    EXPECT_EQ(SongInfo().getAttribute("key"), VLString("C"));
    EXPECT_EQ(song.book(), nullptr);
    EXPECT_EQ(song.numberInBook(), 0);
}

TEST(SongState, GeneratesVersionFourUuids)
{
    Song a;
    Song b;
    a.generateUUID();
    b.generateUUID();
    ASSERT_EQ(a.uuid().length(), 36);
    EXPECT_EQ(a.uuid()[14], u'4');
    EXPECT_NE(a.uuid(), b.uuid());
}

TEST(SongSections, OwnershipAndBadIndexes)
{
    Song song = songOfTypes({V, C});
    SongSection* taken = song.removeSection(0, false);
    ASSERT_NE(taken, nullptr);
    EXPECT_EQ(song.getSectionCount(), 1);
    song.insertSection(taken, 5); // past the end appends
    EXPECT_EQ(song.getSection(1), taken);
    song.insertSection(std::make_unique<SongSection>(B), 0);
    EXPECT_EQ(song.getSection(0)->type(), B);
    EXPECT_EQ(song.removeSection(0, true), nullptr);
    EXPECT_THROW(song.getSection(2), vell::VLIndexOutOfBoundsException);
    EXPECT_THROW(song.getSection(-1), vell::VLIndexOutOfBoundsException);
    EXPECT_THROW(song.removeSection(2, true), vell::VLIndexOutOfBoundsException);
    EXPECT_THROW(song.insertSection(std::make_unique<SongSection>(), -1), vell::VLIndexOutOfBoundsException);
    EXPECT_EQ(song.getSectionCount(), 2);
}

TEST(SongInfoAttributes, NamesMatchWithoutRegardToCase)
{
    SongInfo info;
    info.setAttribute("Key", "Am");
    EXPECT_EQ(info.keyName(), VLString("Am"));
    EXPECT_EQ(info.attributes().size(), 1);
    info.setAttribute("TITLE", "Amazing");
    EXPECT_EQ(info.title(), VLString("Amazing"));
    info.setTitle("Grace");
    EXPECT_EQ(info.getAttribute("Title"), VLString("Grace"));
    EXPECT_EQ(info.attributes().size(), 2);
    EXPECT_EQ(info.attributes().entry(1).first, VLString("TITLE")); // first spelling is kept
    info.setAttribute("tempo", 120);
    EXPECT_EQ(info.getAttribute("Tempo"), VLString("120"));
    EXPECT_EQ(info.getAttribute("missing"), VLString());
    EXPECT_THROW(info.getReference(0), vell::VLIndexOutOfBoundsException);
}

} // namespace

namespace {

TEST(SongBookFile, ReportsTheSystemErrorForAMissingFile)
{
    SongBook book;
    EXPECT_EQ(book.loadFromFile(VLString(SUITE_TEST_DATA_DIR) + "/no-such-book.txt"), ENOENT);
    EXPECT_EQ(book.loadFromFile(VLString(SUITE_TEST_DATA_DIR) + "/book-two-lines.txt"), 0);
    EXPECT_TRUE(book.flag());
}

} // namespace
