// Song sets: entries and their numbers, moving and removing, copies, and the ".sst" file with
// embedded songs, songs by file name and database songs, encoded text, failed writes and sets
// that are only partly readable.
#include <gtest/gtest.h>

#include <Cantica/songdatabase.h>
#include <Cantica/songset.h>

#include "songdbtesthelpers.h"

#include <vellrt/vlexception.h>

using namespace cantica;
using namespace songtest;
using vell::VLString;

namespace {

// Written in lower case here; the test that removes the database entry puts it into its set file
// in upper case and still finds the song.
const VLString kDbUuid = "0d0d0d0d-1111-4222-8333-444444444444";

SongRef sharedSong(const VLString& title)
{
    return SongRef(tinySong(title, {"first line"}));
}

// Every entry as one line: type, title, numbers, sequence and flags.
std::string describe(const SongSet& set)
{
    // The four numbers are transpose, capo, tempo and local transpose, so a song "Kept" with capo
    // 2 from the database gives "1 Kept 0/2/0/0 [] db".
    std::string out;
    for (int i = 0; i < set.size(); ++i) {
        const SongSetEntry& entry = set.entry(i);
        out += std::to_string(entry.type());
        // Gaps and lines have no song and so show no title. A song with an empty title still adds
        // its space, which gives two spaces in "1  0/0/0/0 []".
        if (entry.song())
            out += " " + entry.song()->info().title().toUtf8();
        out += " " + std::to_string(entry.transpose()) + "/" + std::to_string(entry.capo()) + "/" +
               std::to_string(entry.tempo()) + "/" + std::to_string(entry.localTranspose());
        out += " [" + entry.sequence().toUtf8() + "]" + (entry.dbflag() ? " db" : "") + "\n";
    }
    return out;
}

TEST(SongSet, EntriesAddMoveAndRemove)
{
    SongSet set;
    set.add(sharedSong("A"), SongOwnership::owned, SongOrigin::file);
    set.add(sharedSong("B"), SongOwnership::owned, SongOrigin::file);
    set.add(sharedSong("C"), SongOwnership::owned, SongOrigin::file);
    auto order = [&set] {
        std::string titles;
        for (int i = 0; i < set.size(); ++i)
            titles += set.entry(i).song()->info().title().toUtf8();
        return titles;
    };
    // Each case starts from the order the one before it left. Moving 0 to 2 in ABC takes A out and
    // puts it at index 2, giving BCA, and 2 to 0 undoes that. With three entries, 3 and -1 are out
    // of range and change nothing.
    const std::tuple<int, int, const char*> moves[] = {
        {0, 2, "BCA"}, {2, 0, "ABC"}, {0, 3, "ABC"}, {-1, 0, "ABC"}, {1, 1, "ABC"}, {1, 0, "BAC"},
    };
    for (const auto& [from, to, expected] : moves) {
        set.move(from, to);
        EXPECT_EQ(order(), expected) << from << "->" << to;
    }
    // Bad indexes are ignored by remove, as they are by move, while entry() throws for them.
    set.remove(3);
    set.remove(-1);
    EXPECT_EQ(order(), "BAC");
    set.remove(0);
    EXPECT_EQ(order(), "AC");
    EXPECT_THROW(set.entry(2), vell::VLIndexOutOfBoundsException);
    EXPECT_THROW(set.entry(-1), vell::VLIndexOutOfBoundsException);
}

TEST(SongSet, EntryNumbersAndSequence)
{
    SongSetEntry gap;
    // The type is set first because it decides what follows: a gap ignores transpose, capo and
    // local transpose, so all three stay 0.
    gap.type(SongSetEntry::kGap);
    gap.transpose(2);
    gap.adjustCapo(1);
    gap.adjustLocalTranspose(3);
    EXPECT_EQ(gap.transpose(), 0);
    EXPECT_EQ(gap.capo(), 0);
    EXPECT_EQ(gap.localTranspose(), 0);

    Song song = tinySong("S", {"x"});
    song.info().sequence("V1,V1");
    SongSetEntry entry(SongRef(std::move(song)), SongOwnership::owned);
    EXPECT_EQ(entry.type(), SongSetEntry::kSong);
    // transpose(n) adds to the current value instead of setting it, so 11 and then 2 make 13.
    entry.transpose(11);
    entry.transpose(2);
    EXPECT_EQ(entry.transpose(), 13); // plain sums, no wrapping
    // "AUTO" stands for the song's own sequence, which getSequence() looks up in the song; other
    // text, such as "V1", is used as it is.
    entry.sequence("AUTO");
    EXPECT_EQ(entry.getSequence(), VLString("V1,V1"));
    entry.sequence("V1");
    EXPECT_EQ(entry.getSequence(), VLString("V1"));
    // An entry without a song still has the song type, so code that reads entries must test song()
    // and not rely on type() alone.
    EXPECT_EQ(SongSetEntry(SongRef(), SongOwnership::shared).type(), SongSetEntry::kSong);
}

TEST(SongSet, CopiesShareSongsAndSurviveTheirSource)
{
    SongRef song = sharedSong("Kept");
    auto source = std::make_unique<SongSet>();
    source->add(song, SongOwnership::shared, SongOrigin::database).setCapo(2);
    source->addGap();
    // Letting go of this reference, and then of the source set, leaves the copy to keep the song
    // alive by itself.
    song.reset();
    SongSet copy(*source);
    source.reset();
    ASSERT_EQ(copy.size(), 2);
    EXPECT_EQ(describe(copy), "1 Kept 0/2/0/0 [] db\n2 0/0/0/0 []\n");
    // The entry was added as shared, yet its copy reports that it owns the song.
    EXPECT_TRUE(copy.entry(0).owns());

    SongSetEntry& entry = copy.entry(0);
    entry = entry; // self-assignment keeps the entry
    EXPECT_EQ(entry.song()->info().title(), VLString("Kept"));
    EXPECT_EQ(entry.capo(), 2);
    copy = copy;
    EXPECT_EQ(copy.size(), 2);
}

class SongSetFileTest : public ::testing::Test {
protected:
    // Each test gets a folder of its own, but theSongDB is common to them all, so a test that
    // opens it closes it at its end.
    SongDBFolder folder;
};

// Songs of their own embedded and by file name, a database song by UUID, gaps and lines, and
// text that must be encoded ("&", "<", a double quote), read back as they were written.
TEST_F(SongSetFileTest, RoundTripsEveryKindOfEntry)
{
    // The song is written before the database is opened so that its entry can be found by UUID
    // further down.
    folder.writeSong("Db.song", tinySong("From the database", {"db line"}, kDbUuid));
    ASSERT_EQ(theSongDB.open(folder.databaseDir()), VL_STATUS_SUCCESS);

    std::filesystem::create_directories(folder.path() / "sets" / "songs");
    VLString rockPath = folder.file("sets/songs/Rock & Roll.song");
    Song rock = tinySong("Rock & Roll", {"<rock> & \"roll\""});
    ASSERT_EQ(rock.saveToFile(rockPath, kSongFileSong), VL_STATUS_SUCCESS);
    // The song is read back from disk so that it carries a file name, which the byFilename save
    // below needs in order to write a name instead of the whole song.
    Song readRock;
    ASSERT_EQ(readRock.loadFromFile(rockPath), VL_STATUS_SUCCESS);

    SongSet set;
    // add() returns the entry inside the set, so the numbers set through this reference are the
    // ones that get saved.
    SongSetEntry& embedded =
        set.add(SongRef(tinySong("Tom & <Jerry>", {"a < b & \"c\""})), SongOwnership::owned, SongOrigin::file);
    embedded.transpose(-3);
    embedded.setCapo(2);
    embedded.tempo(96);
    embedded.setLocalTranspose(1);
    embedded.sequence("V1,\"C1\",<B1>&");
    set.addGap();
    set.add(SongRef(std::move(readRock)), SongOwnership::owned, SongOrigin::file).sequence("auto");
    set.addLine();
    set.add(theSongDB.findEntryByUUID(kDbUuid)->song(), SongOwnership::shared, SongOrigin::database).transpose(5);
    // This sixth entry is in the set but not in the file, which is why five are read back.
    set.add(SongRef(), SongOwnership::owned, SongOrigin::file); // no song: nothing to write

    VLString setPath = folder.file("sets/service.sst");
    ASSERT_EQ(set.saveToFile(setPath, OwnSongs::byFilename), VL_STATUS_SUCCESS);
    EXPECT_EQ(set.filename(), setPath);
    const std::string written = readBytes(setPath);
    // The name is stored relative to the set's folder, "sets", and encoded as XML text; the
    // sequence is an attribute, so its double quotes are encoded too.
    EXPECT_NE(written.find("<filename>songs/Rock &amp; Roll.song</filename>"), std::string::npos) << written;
    EXPECT_NE(written.find("sequence=\"V1,&quot;C1&quot;,&lt;B1&gt;&amp;\""), std::string::npos) << written;
    EXPECT_NE(written.find("<database>" + kDbUuid.toUtf8() + "</database>"), std::string::npos);

    SongSet read;
    ASSERT_EQ(read.loadFromFile(setPath), VL_STATUS_SUCCESS);
    EXPECT_TRUE(read.leftOut().isEmpty());
    // The types are 1 for a song, 2 for a gap and 3 for a line. "[auto]" comes back as it was
    // written, not replaced by the song's own sequence.
    EXPECT_EQ(describe(read), "1 Tom & <Jerry> -3/2/96/1 [V1,\"C1\",<B1>&]\n"
                              "2 0/0/0/0 []\n"
                              "1 Rock & Roll 0/0/0/0 [auto]\n"
                              "3 0/0/0/0 []\n"
                              "1 From the database 5/0/0/0 [] db\n");
    EXPECT_EQ(read.entry(0).song()->getSection(0)->getLine(0)->text(), VLString("a < b & \"c\""));
    EXPECT_EQ(read.entry(2).song()->getSection(0)->getLine(0)->text(), VLString("<rock> & \"roll\""));
    // The database song is only shared with the set after loading, matching how it was added.
    EXPECT_FALSE(read.entry(4).owns());

    // The same relative layout in another folder finds the songs there.
    std::filesystem::create_directories(folder.path() / "moved" / "songs");
    std::filesystem::copy_file(rockPath.toUtf8(), folder.file("moved/songs/Rock & Roll.song").toUtf8());
    std::filesystem::copy_file(setPath.toUtf8(), folder.file("moved/service.sst").toUtf8());
    SongSet moved;
    ASSERT_EQ(moved.loadFromFile(folder.file("moved/service.sst")), VL_STATUS_SUCCESS);
    // "songs/Rock & Roll.song" is resolved against the folder of the set file being read, so the
    // song comes from "moved" although the one in "sets" still exists.
    EXPECT_EQ(moved.entry(2).song()->filename(), folder.file("moved/songs/Rock & Roll.song"));

    // Without file names every song of its own is embedded.
    ASSERT_EQ(set.saveToFile(setPath, OwnSongs::embedded), VL_STATUS_SUCCESS);
    EXPECT_EQ(readBytes(setPath).find("<filename>"), std::string::npos);
    ASSERT_EQ(read.loadFromFile(setPath), VL_STATUS_SUCCESS);
    // The set already held five entries before this load, so a count of 5 and not 10 shows that
    // loading replaces what was there.
    EXPECT_EQ(read.size(), 5);
    theSongDB.close();
}

// A database entry removed while a set holds its song leaves the set's song intact.
TEST_F(SongSetFileTest, SetKeepsADatabaseSongThatIsRemoved)
{
    folder.writeSong("Db.song", tinySong("Held", {"held line"}, kDbUuid));
    ASSERT_EQ(theSongDB.open(folder.databaseDir()), VL_STATUS_SUCCESS);
    VLString setPath = folder.file("set.sst");
    writeBytes(setPath, "<?xml version=\"1.0\"?>\n<songset xmlns=\"orvanta/songset\">\n<songentry capo=\"3\">\n<database>" +
                            kDbUuid.toUpper().toUtf8() + "</database>\n</songentry>\n</songset>\n");
    SongSet set;
    ASSERT_EQ(set.loadFromFile(setPath), VL_STATUS_SUCCESS);
    ASSERT_EQ(set.size(), 1);
    // The set holds a reference to the song of its own, so removing the database entry does not
    // free it.
    ASSERT_EQ(theSongDB.removeEntry(theSongDB.findEntryByUUID(kDbUuid), IndexWrite::now), VL_STATUS_SUCCESS);
    EXPECT_EQ(set.entry(0).song()->getSection(0)->getLine(0)->text(), VLString("held line"));
    EXPECT_EQ(set.entry(0).capo(), 3);
    theSongDB.close();
}

// What a set could not read is left out (status 0) and named, so a program can warn before
// it saves over the file.
TEST_F(SongSetFileTest, PartlyReadableSetListsWhatItLeftOut)
{
    ASSERT_EQ(theSongDB.open(folder.databaseDir()), VL_STATUS_SUCCESS);
    VLString setPath = folder.file("set.sst");
    // The root and gap names differ in case from the ones the program writes, and the namespace is
    // absent, yet the file loads. An embedded song without verses is kept, and the unknown element
    // is skipped without being listed.
    writeBytes(setPath, "<?xml version=\"1.0\"?>\n<SongSet>\n"
                        "<songentry><database>not-there</database></songentry>\n"
                        "<songentry transpose=\"x\"><filename>missing.song</filename></songentry>\n"
                        "<song>also missing.song</song>\n"
                        "<songentry><song><verses/></song></songentry>\n"
                        "<Gap/><other/><line>ignored text</line>\n"
                        "</SongSet>\n");
    SongSet set;
    ASSERT_EQ(set.loadFromFile(setPath), VL_STATUS_SUCCESS);
    EXPECT_EQ(describe(set), "1  0/0/0/0 []\n2 0/0/0/0 []\n3 0/0/0/0 []\n");
    ASSERT_EQ(set.leftOut().size(), 3);
    // Items are listed in file order. File names are given as full paths in the set's folder, and
    // only the start of each text is checked here.
    EXPECT_TRUE(set.leftOut()[0].startsWith("database not-there"));
    EXPECT_TRUE(set.leftOut()[1].startsWith(folder.file("missing.song")));
    EXPECT_TRUE(set.leftOut()[2].startsWith(folder.file("also missing.song")));
    theSongDB.close();
}

TEST_F(SongSetFileTest, ReportsUnreadableFilesAndFailedWrites)
{
    SongSet set;
    // The gap is there so that a size of 0 after the failed load proves the old entries were
    // dropped.
    set.addGap();
    EXPECT_EQ(set.loadFromFile(folder.file("missing.sst")), VL_STATUS_NOT_FOUND);
    EXPECT_EQ(set.size(), 0);
    EXPECT_TRUE(set.filename().isEmpty());

    writeBytes(folder.file("other.sst"), "<?xml version=\"1.0\"?>\n<playlist><gap/></playlist>\n");
    // Well-formed XML with the wrong root element is a bad reply; the mismatched tags in the next
    // file are a parse error.
    EXPECT_EQ(set.loadFromFile(folder.file("other.sst")), VL_STATUS_BAD_REPLY);
    EXPECT_EQ(set.size(), 0);
    writeBytes(folder.file("broken.sst"), "<?xml version=\"1.0\"?>\n<songset><gap></songset>\n");
    EXPECT_EQ(set.loadFromFile(folder.file("broken.sst")), VL_STATUS_PARSE_ERROR);

    // A set written over a folder fails and says so; the folder is untouched.
    set.addLine();
    std::filesystem::create_directories(folder.path() / "a folder.sst");
    EXPECT_NE(set.saveToFile(folder.file("a folder.sst"), OwnSongs::embedded), VL_STATUS_SUCCESS);
    EXPECT_TRUE(vell::VLFileInfo::isFolder(folder.file("a folder.sst")));
    // The parent folder does not exist, and saving reports a failure here too.
    EXPECT_NE(set.saveToFile(folder.file("no folder/set.sst"), OwnSongs::embedded), VL_STATUS_SUCCESS);

    ASSERT_EQ(set.saveToFile(folder.file("empty.sst"), OwnSongs::embedded), VL_STATUS_SUCCESS);
    // The whole file is compared, which fixes the header, the namespace and the final newline.
    // Only the line added after the failed loads is in it.
    EXPECT_EQ(readBytes(folder.file("empty.sst")),
              "<?xml version=\"1.0\"?>\n<songset xmlns=\"orvanta/songset\">\n<line></line>\n</songset>\n");
}

} // namespace
