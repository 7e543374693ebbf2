// The song database: building and reading the index, refreshing changed files, copies and
// foreign files in the Song Files folder, imports, removal and reload while songs are held,
// and a failing index write.
#include <gtest/gtest.h>

#include <Cantica/canticalog.h>
#include <Cantica/guihooks.h>
#include <Cantica/songdatabase.h>
#include <Cantica/songsearch.h>
#include <Cantica/songset.h>

#include "editlockholder.h"
#include "songdbtesthelpers.h"
#include "../../../../platform/vellrt/tests/atomicfilefaults.h"

#include <vellrt/vlinifile.h>
#include <vellrt/vlprocess.h>

#include <fcntl.h>
#include <functional>
#include <sys/stat.h>
#include <random>
#include <unistd.h>
#include <vector>

using namespace cantica;
using namespace songtest;
using vell::VLString;

namespace {

const VLString kGraceUuid = "11111111-2222-4333-8444-555555555555";
const VLString kHolyUuid = "aaaaaaaa-bbbb-4ccc-8ddd-eeeeeeeeeeee";

class SongDatabaseTest : public ::testing::Test {
protected:
    SongDBFolder folder;
    SongDatabase database;
};

TEST_F(SongDatabaseTest, OpenIndexesTheFolderAndWritesTheIndex)
{
    folder.writeSong("Grace.song", tinySong("Amazing Grace (Live)", {"  Amazing grace, how sweet  "}, kGraceUuid,
                                            {"Grace hymn", "", "  "}, {"Hymn", "", "Classic"}));
    folder.writeSong("Holy.song", tinySong("Holy, holy, holy", {"Holy holy holy"}, kHolyUuid));
    writeBytes(folder.songFile("notes.txt"), "not a song file");

    ASSERT_EQ(database.open(folder.databaseDir()), VL_STATUS_SUCCESS);
    EXPECT_EQ(database.fileCount(), 2);
    EXPECT_FALSE(database.changed());
    ASSERT_TRUE(vell::VLFileInfo::isFile(folder.indexPath()));

    SongDBFileEntry* grace = database.findEntryByUUID(kGraceUuid.toUpper()); // UUIDs match without case
    ASSERT_NE(grace, nullptr);
    EXPECT_EQ(grace, database.findEntryByFilename("Grace.song"));
    EXPECT_EQ(grace->title(), VLString("Amazing Grace (Live)"));
    EXPECT_EQ(grace->firstline(), VLString("Amazing grace, how sweet"));
    EXPECT_EQ(grace->categoriesAsString(", "), VLString("Hymn, Classic"));
    EXPECT_EQ(grace->path(), folder.songFile("Grace.song"));
    EXPECT_FALSE(grace->hasSong()); // indexed songs are not held: read again when asked for
    // Sorted by the texts without blanks, without regard to case (punctuation counts).
    EXPECT_EQ(textList(database), "Amazing Grace (Live)|Amazing grace, how sweet|Grace hymn|Holy, holy, holy|"
                                  "Holy holy holy");

    // A second open reads the same from the index alone.
    SongDatabase again;
    ASSERT_EQ(again.open(folder.databaseDir()), VL_STATUS_SUCCESS);
    EXPECT_FALSE(again.changed());
    EXPECT_EQ(textList(again), textList(database));
    SongDBFileEntry* fromIndex = again.findEntryByUUID(kGraceUuid);
    ASSERT_NE(fromIndex, nullptr);
    EXPECT_TRUE(fromIndex->valid());
    EXPECT_FALSE(fromIndex->hasSong()); // songs are read only when asked for
    EXPECT_EQ(fromIndex->categoriesAsString("/"), VLString("Hymn/Classic"));
    EXPECT_EQ(fromIndex->updated(), grace->updated());
    EXPECT_EQ(fromIndex->song()->info().title(), VLString("Amazing Grace (Live)"));
}

// Before the configuration is read the song database folder is empty: an open then must not
// take the current folder for the database, nor write its index there.
TEST_F(SongDatabaseTest, OpenWithoutAFolderTouchesNoFileOfTheCurrentFolder)
{
    folder.writeSong("Grace.song", tinySong("Amazing Grace", {"Amazing grace"}, kGraceUuid));
    char previous[4096] = {};
    ASSERT_NE(::getcwd(previous, sizeof previous), nullptr);
    ASSERT_EQ(::chdir(folder.databaseDir().toUtf8().c_str()), 0);

    const vl_status status = database.open(VLString());
    const bool indexWritten = vell::VLFileInfo::exists(SongDatabase::indexFileName());
    ASSERT_EQ(::chdir(previous), 0);

    EXPECT_EQ(status, VL_STATUS_INVALID_ARGUMENT);
    EXPECT_FALSE(indexWritten);
    EXPECT_EQ(database.fileCount(), 0);
    EXPECT_EQ(database.close(), VL_STATUS_SUCCESS);
}

// The index's own rules: what a section gives, and which sections are dropped.
TEST_F(SongDatabaseTest, ReadsIndexSectionsByTheirRules)
{
    folder.writeSong("a.song", tinySong("A", {"a"}, "a-uuid"));
    folder.writeSong("b-uuid.song", tinySong("B", {"b"}, "b-uuid"));
    folder.writeSong("c.song", tinySong("C", {"c"}, "c-uuid"));
    writeBytes(folder.file("outside.song"), "outside");
    auto when = [](const VLString& path) {
        vell::VLLocalTime time(vell::VLTime::fromSeconds(vell::VLFileInfo::getModifiedTime(path)));
        return VLString::format("%04d%02d%02d%02d%02d%02d", time.year(), time.month(), time.day(), time.hour(),
                                time.minute(), time.second());
    };
    std::string index =
        // No title: only the first line; index texts stop at the first missing number, empty
        // and repeated texts are skipped; categories likewise.
        "[a-uuid]\nfilename=a.song\nuuid=a-uuid\nupdated=" + when(folder.songFile("a.song")).toUtf8() +
        "\nfirstline= Only line \nindex1=  \nindex2=ONLY LINE\nindex3=Third\nindex5=Fifth\n"
        "category1=One\ncategory2= \ncategory3=Three\ncategory5=Five\n"
        // The first line equal to the title (without case): one text, no first line.
        "[b-uuid]\nuuid=b-uuid\nupdated=" + when(folder.songFile("b-uuid.song")).toUtf8() +
        "\ntitle=Same\nfirstline=same\n"
        "[c-uuid]\nfilename=c.song\nuuid=c-uuid\nupdated=" + when(folder.songFile("c.song")).toUtf8() + "\ntitle=C\n"
        // Names that leave the folder, and a file that is gone.
        "[d-uuid]\nfilename=../outside.song\ntitle=D\n"
        "[e-uuid]\nfilename=..\ntitle=E\n"
        "[f-uuid]\nfilename=gone.song\ntitle=F\n"
        // A second section of one UUID in other letters: it never replaces the first.
        "[A-UUID]\nfilename=c.song\ntitle=Dup\n";
    writeBytes(folder.indexPath(), index);

    ASSERT_EQ(database.open(folder.databaseDir()), VL_STATUS_SUCCESS);
    EXPECT_EQ(database.fileCount(), 3);
    SongDBFileEntry* a = database.findEntryByUUID("a-uuid");
    ASSERT_NE(a, nullptr);
    EXPECT_TRUE(a->title().isEmpty());
    EXPECT_EQ(a->firstline(), VLString("Only line"));
    std::vector<std::pair<int, std::string>> texts;
    for (auto it = a->iterator(); it.hasNext();) {
        const SongDBTextEntry* text = it.next();
        texts.emplace_back(text->type(), text->text().toUtf8());
    }
    EXPECT_EQ(texts, (std::vector<std::pair<int, std::string>>{{1, "Only line"}, {2, "Third"}}));
    EXPECT_EQ(a->categoriesAsString(","), VLString("One,Three"));

    SongDBFileEntry* b = database.findEntryByFilename("b-uuid.song"); // no "filename": section name + ".song"
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->title(), VLString("Same"));
    EXPECT_TRUE(b->firstline().isEmpty());
    auto bTexts = b->iterator();
    ASSERT_TRUE(bTexts.hasNext());
    EXPECT_EQ(bTexts.next()->type(), SongDBTextEntry::kTitle);
    EXPECT_FALSE(bTexts.hasNext());

    // The dropped sections are gone from the index file, and nothing outside the folder is
    // touched.
    EXPECT_FALSE(database.changed());
    vell::VLIniFile written(folder.indexPath(), true);
    vell::VLStringArray sections = written.getSections();
    sections.sort();
    EXPECT_EQ(sections.join(","), VLString("a-uuid,b-uuid,c-uuid"));
    EXPECT_EQ(written.getString("a-uuid", "filename"), VLString("a.song"));
    EXPECT_EQ(readBytes(folder.file("outside.song")), "outside");
}

// Foreign files and files that do not parse are indexed or skipped, never rewritten; a song
// of the suite's own form without a UUID is given one in its file.
TEST_F(SongDatabaseTest, RewritesOnlyOwnSongsThatLackAUuid)
{
    VLString own = folder.writeSong("Own.song", tinySong("Own", {"own line"}));
    VLString broken = folder.songFile("Broken.song");
    VLString foreign = folder.songFile("Foreign.song");
    VLString sng = folder.songFile("Sng.song");
    writeBytes(broken, "<?xml version=\"1.0\"?>\n<song xmlns=\"orvanta/song\"><info><title>x</info></song>\n");
    writeBytes(foreign, "Plain words\r\nof another program\r\n");
    writeBytes(sng, readBytes(dataFile("sng-foreign.sng")));
    const std::string brokenBytes = readBytes(broken);
    const std::string foreignBytes = readBytes(foreign);
    const std::string sngBytes = readBytes(sng);

    ASSERT_EQ(database.open(folder.databaseDir()), VL_STATUS_SUCCESS);
    EXPECT_EQ(database.fileCount(), 3);
    EXPECT_EQ(database.findEntryByFilename("Broken.song"), nullptr);
    EXPECT_EQ(readBytes(broken), brokenBytes);
    EXPECT_EQ(readBytes(foreign), foreignBytes);
    EXPECT_EQ(readBytes(sng), sngBytes);

    SongDBFileEntry* ownEntry = database.findEntryByFilename("Own.song");
    ASSERT_NE(ownEntry, nullptr);
    Song reread;
    ASSERT_EQ(reread.loadFromFile(own), VL_STATUS_SUCCESS);
    EXPECT_FALSE(ownEntry->uuid().isEmpty());
    EXPECT_EQ(reread.uuid(), ownEntry->uuid());

    // A foreign file's UUID lives in the index; the song handed out carries it, and a rebuilt
    // index gives the same one again (it stands for the file name).
    SongDBFileEntry* foreignEntry = database.findEntryByFilename("Foreign.song");
    ASSERT_NE(foreignEntry, nullptr);
    VLString foreignUuid = foreignEntry->uuid();
    EXPECT_FALSE(foreignUuid.isEmpty());
    EXPECT_EQ(foreignEntry->song()->uuid(), foreignUuid);
    EXPECT_EQ(database.findEntryByUUID(foreignUuid), foreignEntry);
    database.close();
    vell::VLFile::remove(folder.indexPath());
    ASSERT_EQ(database.open(folder.databaseDir()), VL_STATUS_SUCCESS);
    ASSERT_NE(database.findEntryByFilename("Foreign.song"), nullptr);
    EXPECT_EQ(database.findEntryByFilename("Foreign.song")->uuid(), foreignUuid);
    EXPECT_EQ(readBytes(foreign), foreignBytes);
}

// A copy of a song file holds its original's UUID: the copy gets a UUID of its own once, and
// the index keeps both files apart at every later open.
TEST_F(SongDatabaseTest, CopiedSongGetsAUuidOfItsOwn)
{
    VLString original = folder.writeSong("Grace.song", tinySong("Grace", {"line"}, kGraceUuid));
    ASSERT_EQ(database.open(folder.databaseDir()), VL_STATUS_SUCCESS);
    database.close();
    const std::string originalBytes = readBytes(original);
    writeBytes(folder.songFile("Grace copy.song"), originalBytes);

    ASSERT_EQ(database.open(folder.databaseDir()), VL_STATUS_SUCCESS);
    ASSERT_EQ(database.fileCount(), 2);
    SongDBFileEntry* kept = database.findEntryByFilename("Grace.song");
    SongDBFileEntry* copy = database.findEntryByFilename("Grace copy.song");
    ASSERT_NE(kept, nullptr);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(kept->uuid(), kGraceUuid);
    EXPECT_NE(copy->uuid(), kGraceUuid);
    EXPECT_EQ(database.findEntryByUUID(kGraceUuid), kept);
    EXPECT_EQ(readBytes(original), originalBytes);
    Song reread;
    ASSERT_EQ(reread.loadFromFile(folder.songFile("Grace copy.song")), VL_STATUS_SUCCESS);
    EXPECT_EQ(reread.uuid(), copy->uuid());
    VLString copyUuid = copy->uuid();

    for (int run = 0; run < 2; ++run) {
        database.close();
        ASSERT_EQ(database.open(folder.databaseDir()), VL_STATUS_SUCCESS);
        EXPECT_EQ(database.findEntryByUUID(kGraceUuid), database.findEntryByFilename("Grace.song"));
        EXPECT_EQ(database.findEntryByUUID(copyUuid), database.findEntryByFilename("Grace copy.song"));
        EXPECT_FALSE(database.changed());
    }
}

// The index names each song's section by its UUID: a UUID element written with blanks and
// line breaks around the value (a file laid out by another tool), or with a line break inside
// (a damaged file), must neither split the index into stray sections nor change it at every
// open.
TEST_F(SongDatabaseTest, UuidWithLineBreaksKeepsTheIndexWhole)
{
    folder.writeSong("Grace.song", tinySong("Grace", {"grace line"}, kGraceUuid));
    auto withUuid = [](const std::string& uuid, const std::string& title) {
        return "<?xml version=\"1.0\"?>\n<song xmlns=\"orvanta/song\">\n<uuid>" + uuid + "</uuid>\n<info><title>"
               + title + "</title></info>\n<block type=\"Verse\"><line>" + title + " line</line></block>\n</song>\n";
    };
    writeBytes(folder.songFile("Spaced.song"), withUuid("\n    " + kHolyUuid.toUtf8() + "\n  ", "Holy"));
    writeBytes(folder.songFile("Split.song"), withUuid("x]\n[" + kGraceUuid.toUtf8(), "Split"));

    ASSERT_EQ(database.open(folder.databaseDir()), VL_STATUS_SUCCESS);
    ASSERT_EQ(database.fileCount(), 3);
    SongDBFileEntry* spaced = database.findEntryByFilename("Spaced.song");
    ASSERT_NE(spaced, nullptr);
    EXPECT_EQ(spaced->uuid(), kHolyUuid);
    EXPECT_EQ(database.findEntryByUUID(kHolyUuid), spaced);
    const std::string textsBefore = textList(database);

    // The index file as written reads back with one section per song, named by its UUID, and
    // later opens find nothing to mend.
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        const std::string indexBytes = readBytes(folder.indexPath());
        vell::VLIniFile written;
        written.setCaseSensitive(false);
        ASSERT_EQ(written.load(folder.indexPath()), VL_STATUS_SUCCESS);
        EXPECT_EQ(written.getSections().size(), 3);
        for (const char* name : {"Grace.song", "Spaced.song", "Split.song"}) {
            SongDBFileEntry* entry = database.findEntryByFilename(name);
            ASSERT_NE(entry, nullptr) << name;
            EXPECT_EQ(database.findEntryByUUID(entry->uuid()), entry) << name;
            EXPECT_EQ(written.getString(entry->uuid(), "filename"), VLString(name));
        }
        EXPECT_EQ(database.findEntryByUUID(kGraceUuid), database.findEntryByFilename("Grace.song"));

        database.close();
        ASSERT_EQ(database.open(folder.databaseDir()), VL_STATUS_SUCCESS);
        EXPECT_EQ(database.fileCount(), 3);
        EXPECT_EQ(textList(database), textsBefore);
        EXPECT_EQ(readBytes(folder.indexPath()), indexBytes);
    }
}

TEST_F(SongDatabaseTest, FileNamesMatchExactly)
{
    folder.writeSong("Holy.song", tinySong("Upper", {"one"}, "u-1"));
    folder.writeSong("holy.song", tinySong("Lower", {"two"}, "u-2"));
    ASSERT_EQ(database.open(folder.databaseDir()), VL_STATUS_SUCCESS);
    EXPECT_EQ(database.fileCount(), 2);
    ASSERT_NE(database.findEntryByFilename("Holy.song"), nullptr);
    EXPECT_EQ(database.findEntryByFilename("Holy.song")->title(), VLString("Upper"));
    EXPECT_EQ(database.findEntryByFilename("holy.song")->title(), VLString("Lower"));
    EXPECT_EQ(database.findEntryByFilename("HOLY.song"), nullptr);
}

// A file edited between two runs is taken again once: new texts, categories not doubled.
TEST_F(SongDatabaseTest, RefreshesAFileChangedBetweenRuns)
{
    VLString path = folder.writeSong("Grace.song", tinySong("Grace", {"old line"}, kGraceUuid, {}, {"Hymn"}));
    setModifiedTime(path, 1600000000);
    ASSERT_EQ(database.open(folder.databaseDir()), VL_STATUS_SUCCESS);
    SongRef before = database.findEntryByUUID(kGraceUuid)->song();
    database.close();

    folder.writeSong("Grace.song", tinySong("Grace Renewed", {"new line"}, kGraceUuid, {"Renewal"}, {"Hymn", "Easter"}));
    setModifiedTime(path, 1700000000);
    ASSERT_EQ(database.open(folder.databaseDir()), VL_STATUS_SUCCESS);
    SongDBFileEntry* entry = database.findEntryByUUID(kGraceUuid);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->title(), VLString("Grace Renewed"));
    EXPECT_EQ(entry->categoriesAsString(","), VLString("Hymn,Easter"));
    EXPECT_EQ(entry->updated().toTime().seconds(), 1700000000);
    EXPECT_EQ(textList(database), "Grace Renewed|new line|Renewal");
    EXPECT_EQ(before->info().title(), VLString("Grace")); // an old holder keeps its song

    database.close();
    ASSERT_EQ(database.open(folder.databaseDir()), VL_STATUS_SUCCESS);
    EXPECT_FALSE(database.changed()); // refreshed once, not at every open
    EXPECT_EQ(textList(database), "Grace Renewed|new line|Renewal");
}

// A file rewritten within the same second (or given its old time back) is still noticed by its
// size.
TEST_F(SongDatabaseTest, RefreshesAFileOfAnotherSizeWithItsOldTime)
{
    VLString path = folder.writeSong("Grace.song", tinySong("Grace", {"old line"}, kGraceUuid));
    setModifiedTime(path, 1600000000);
    ASSERT_EQ(database.open(folder.databaseDir()), VL_STATUS_SUCCESS);
    database.close();
    folder.writeSong("Grace.song", tinySong("Grace Renewed Again", {"a longer new line"}, kGraceUuid));
    setModifiedTime(path, 1600000000);
    ASSERT_EQ(database.open(folder.databaseDir()), VL_STATUS_SUCCESS);
    EXPECT_EQ(textList(database), "a longer new line|Grace Renewed Again");
}

// Another program saves a song twice within one second, keeping its size: once in place, once
// through a new file renamed over it with the very same time. The index tells each changed file
// by its time to the nanosecond and its identity, and lists the song under its new title.
TEST_F(SongDatabaseTest, RefreshesAFileChangedWithinOneSecondAtTheSameSize)
{
    struct Case {
        const char* name;
        const char* command; // run by another process: $1 the song file, $2 its new content
        long nanoseconds;    // the time the file is given afterwards, within the same second
    };
    const Case cases[] = {
        {"written in place", "cat \"$2\" > \"$1\"", 700000000},
        {"renamed over it", "cp \"$2\" \"$1.new\" && mv \"$1.new\" \"$1\"", 200000000},
    };
    for (const Case& item : cases) {
        SCOPED_TRACE(item.name);
        const VLString path = folder.writeSong("Grace.song", tinySong("Grace One", {"line"}, kGraceUuid));
        const auto setTime = [&path](long nanoseconds) {
            const timespec times[2] = {{1600000000, nanoseconds}, {1600000000, nanoseconds}};
            ASSERT_EQ(::utimensat(AT_FDCWD, path.toUtf8().c_str(), times, 0), 0);
        };
        setTime(200000000);
        ASSERT_EQ(database.open(folder.databaseDir()), VL_STATUS_SUCCESS);
        ASSERT_EQ(textList(database), "Grace One|line");
        database.close();

        const VLString changed = folder.writeSong("changed.txt", tinySong("Grace Two", {"line"}, kGraceUuid));
        ASSERT_EQ(vell::VLFileInfo::getSize(changed), vell::VLFileInfo::getSize(path));
        int exitCode = -1;
        vell::VLStringArray arguments;
        for (const VLString& word : {VLString("-c"), VLString(item.command), VLString("save"), path, changed})
            arguments.add(word);
        ASSERT_EQ(vell::VLProcess::run(VLString("/bin/sh"), arguments, 60000, exitCode), VL_STATUS_SUCCESS);
        ASSERT_EQ(exitCode, 0);
        setTime(item.nanoseconds);
        vell::VLFile::remove(changed);

        ASSERT_EQ(database.open(folder.databaseDir()), VL_STATUS_SUCCESS);
        EXPECT_EQ(textList(database), "Grace Two|line");
        database.close();
        vell::VLFile::remove(path);
    }
}

// A song being created lies in the New Songs folder while its editor runs. The program that
// started the editor may have ended first: the next open takes in what was saved, drops the
// empty song of an editor closed unsaved, and leaves the song of an editor that still runs
// until an open after it has ended.
TEST_F(SongDatabaseTest, OpenTakesInTheNewSongsWhoseEditorHasEnded)
{
    ASSERT_EQ(database.open(folder.databaseDir()), VL_STATUS_SUCCESS);
    const VLString saved = database.makeNewSongFile();
    const VLString unsaved = database.makeNewSongFile();
    const VLString stillOpen = database.makeNewSongFile();
    for (const VLString& path : {saved, unsaved, stillOpen}) {
        ASSERT_FALSE(path.isEmpty());
        EXPECT_EQ(vell::VLFilename::getFolder(path), database.newSongsDir());
    }
    database.close();
    ASSERT_EQ(tinySong("Brand New", {"a new line"}).saveToFile(saved, 1), VL_STATUS_SUCCESS);
    ASSERT_EQ(tinySong("Still Open", {"being written"}).saveToFile(stillOpen, 1), VL_STATUS_SUCCESS);
    // The editor holds its lock beside the file (a process of its own).
    cantica_testing::EditLockHolder editor(stillOpen);
    ASSERT_TRUE(editor.holding());

    ASSERT_EQ(database.open(folder.databaseDir()), VL_STATUS_SUCCESS);
    EXPECT_EQ(textList(database), "a new line|Brand New");
    EXPECT_NE(database.findEntryByFilename(VLString("Brand New.song")), nullptr);
    EXPECT_FALSE(vell::VLFileInfo::exists(saved));
    EXPECT_FALSE(vell::VLFileInfo::exists(unsaved));
    EXPECT_TRUE(vell::VLFileInfo::exists(stillOpen));
    database.close();

    // Killed, its lock is stale.
    editor.end();
    ASSERT_EQ(database.open(folder.databaseDir()), VL_STATUS_SUCCESS);
    EXPECT_EQ(textList(database), "a new line|being written|Brand New|Still Open");
    EXPECT_FALSE(vell::VLFileInfo::exists(stillOpen));
}

// An index cut short or overwritten with junk: every song keeps its texts, and the index
// written afterwards holds the format line and one sealed section per song, nothing else.
TEST_F(SongDatabaseTest, DamagedIndexIsRebuiltFromTheSongFiles)
{
    const std::vector<std::pair<std::string, VLString>> songs = {
        {"Abide.song", "Abide with me"}, {"Be.song", "Be thou my vision"}, {"Come.song", "Come thou fount"},
        {"Doxology.song", "Doxology"}};
    for (size_t i = 0; i < songs.size(); ++i)
        folder.writeSong(songs[i].first, tinySong(songs[i].second, {"first line"},
                                                  VLString::format("0000000%zu-0000-4000-8000-000000000000", i)));
    ASSERT_EQ(database.open(folder.databaseDir()), VL_STATUS_SUCCESS);
    const std::string expected = textList(database);
    database.close();
    const std::string good = readBytes(folder.indexPath());
    ASSERT_EQ(good.rfind("version=2\n[", 0), 0u);

    auto indexIsClean = [&] {
        vell::VLIniFile written(folder.indexPath(), true);
        EXPECT_EQ(written.getSections().size(), static_cast<int>(songs.size()));
        for (const VLString& section : written.getSections())
            EXPECT_TRUE(SongDBFileEntry::sectionIsSealed(written, section)) << section.toUtf8();
        EXPECT_EQ(readBytes(folder.indexPath()).rfind("version=2\n[", 0), 0u); // no junk before the sections
    };

    // Cut inside the title of a section in the middle: that section and the ones after it.
    const size_t title = good.find("title=", good.size() / 2);
    ASSERT_NE(title, std::string::npos);
    std::mt19937 random(5);
    std::string junk(20000, '\0');
    for (char& c : junk)
        c = static_cast<char>(random() % 256 == 0 ? '\n' : random());
    const std::vector<std::pair<const char*, std::string>> damages = {
        {"cut in a title", good.substr(0, title + 8)},
        {"random bytes", junk},
        {"junk lines before and inside sections", "#x\njunk line\n" + good.substr(0, title) + "stray\n" +
                                                      good.substr(title)},
    };
    for (const auto& [what, bytes] : damages) {
        SCOPED_TRACE(what);
        writeBytes(folder.indexPath(), bytes);
        SongDatabase reopened;
        LogCapture log;
        ASSERT_EQ(reopened.open(folder.databaseDir()), VL_STATUS_SUCCESS);
        EXPECT_NE(log.text().find("is damaged"), std::string::npos) << log.text();
        EXPECT_EQ(textList(reopened), expected);
        for (size_t i = 0; i < songs.size(); ++i) {
            const SongDBFileEntry* entry = reopened.findEntryByFilename(VLString(songs[i].first));
            ASSERT_NE(entry, nullptr);
            EXPECT_EQ(entry->uuid(), VLString::format("0000000%zu-0000-4000-8000-000000000000", i));
        }
        EXPECT_FALSE(reopened.changed());
        indexIsClean();
        // Once rebuilt, the index is taken as it stands.
        const std::string rebuilt = readBytes(folder.indexPath());
        SongDatabase again;
        ASSERT_EQ(again.open(folder.databaseDir()), VL_STATUS_SUCCESS);
        EXPECT_EQ(textList(again), expected);
        EXPECT_EQ(readBytes(folder.indexPath()), rebuilt);
    }
}

// The first line is what tells a sealed index from one written before seals. Damage to it, alone
// or with damage to one section (even a section sealed again over its changed values), leaves
// no section trusted: every song is taken again from its file, under the UUID its file holds,
// and the damage is logged. A title changed in the index never reaches the lists.
TEST_F(SongDatabaseTest, DamagedFirstLineRebuildsTheWholeIndexFromTheSongFiles)
{
    folder.writeSong("Grace.song", tinySong("Amazing Grace", {"how sweet the sound"}, kGraceUuid));
    folder.writeSong("Holy.song", tinySong("Holy, holy, holy", {"Lord God almighty"}, kHolyUuid));
    writeBytes(folder.songFile("plain.song"), "Plain song\n\nVerse one line\n");
    ASSERT_EQ(database.open(folder.databaseDir()), VL_STATUS_SUCCESS);
    // Taken from the files, a song whose title is its first line lists the text twice; taken
    // from the index, once.
    const std::string fromFiles = textList(database);
    const VLString plainUuid = database.findEntryByFilename("plain.song")->uuid();
    database.close();
    ASSERT_EQ(database.open(folder.databaseDir()), VL_STATUS_SUCCESS);
    const std::string fromIndex = textList(database);
    database.close();
    const std::string good = readBytes(folder.indexPath());
    ASSERT_EQ(good.rfind("version=2\n[", 0), 0u);

    const auto replaced = [](std::string text, const std::string& from, const std::string& to) {
        const size_t at = text.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        return at == std::string::npos ? text : text.replace(at, from.size(), to);
    };
    const auto firstLine = [&](const std::string& line) { return replaced(good, "version=2\n", line); };
    vell::VLIniFile resealed;
    resealed.setCaseSensitive(false);
    resealed.loadFromString(VLString(good));
    resealed.setString(kGraceUuid, "title", "Amazing Grass");
    SongDBFileEntry::sealSection(resealed, kGraceUuid);
    const std::string resealedText = resealed.toString().toUtf8();

    const std::vector<std::pair<const char*, std::string>> damages = {
        {"first line deleted", firstLine("")},
        {"first line changed", firstLine("version=3\n")},
        {"first line commented out", firstLine("#version=2\n")},
        {"first line blank", firstLine("\n")},
        {"first line's name changed", firstLine("versoin=2\n")},
        {"first line deleted, a title changed", replaced(firstLine(""), "Amazing Grace", "Amazing Grass")},
        {"first line changed, a UUID changed",
         replaced(firstLine("version=1\n"), "uuid=" + kHolyUuid.toUtf8(), "uuid=bbbbbbbb-bbbb-4ccc-8ddd-eeeeeeeeeeee")},
        {"first line deleted, a seal deleted", replaced(firstLine(""), "\ncheck=", "\nchecked=")},
        {"first line deleted, a section sealed again over its changed title",
         replaced(resealedText, "version=2", "")},
    };
    for (const auto& [what, bytes] : damages) {
        SCOPED_TRACE(what);
        writeBytes(folder.indexPath(), bytes);
        SongDatabase reopened;
        {
            LogCapture log;
            ASSERT_EQ(reopened.open(folder.databaseDir()), VL_STATUS_SUCCESS);
            EXPECT_NE(log.text().find("is damaged"), std::string::npos) << log.text();
        }
        EXPECT_EQ(textList(reopened), fromFiles);
        ASSERT_NE(reopened.findEntryByUUID(kGraceUuid), nullptr);
        EXPECT_EQ(reopened.findEntryByUUID(kGraceUuid)->title(), VLString("Amazing Grace"));
        EXPECT_EQ(reopened.findEntryByUUID(kHolyUuid), reopened.findEntryByFilename("Holy.song"));
        EXPECT_EQ(reopened.findEntryByUUID(plainUuid), reopened.findEntryByFilename("plain.song"));
        EXPECT_EQ(reopened.fileCount(), 3);
        reopened.close();
        EXPECT_EQ(readBytes(folder.indexPath()).rfind("version=2\n[", 0), 0u);

        // Written anew, the index is taken as it stands, with nothing to log.
        LogCapture log;
        SongDatabase again;
        ASSERT_EQ(again.open(folder.databaseDir()), VL_STATUS_SUCCESS);
        EXPECT_FALSE(again.changed());
        EXPECT_EQ(textList(again), fromIndex);
        EXPECT_EQ(log.text().find("song index"), std::string::npos) << log.text();
    }
}

// A ".song" file with nothing in it, in any form, would read as a song with nothing to list:
// it is left out of the index (and said so in the log, the file left as it is) while it is
// so, and indexed once it holds a song. A section an earlier version wrote for such a file
// is dropped.
TEST_F(SongDatabaseTest, SongFileWithNothingToListIsLeftOutAndLogged)
{
    struct Case {
        const char* what;
        std::string bytes;
        const char* logged;
    };
    const Case cases[] = {
        {"no byte", "", "is not indexed: an empty file"},
        {"one blank", " ", "is not indexed: an empty file"},
        {"a line break", "\n", "is not indexed: an empty file"},
        {"a byte-order mark", "\xEF\xBB\xBF", "is not indexed: an empty file"},
        {"a byte-order mark and blank lines", "\xEF\xBB\xBF \r\n\r\n", "is not indexed: an empty file"},
        {"an empty song element", "<?xml version=\"1.0\"?>\n<song/>\n",
         "is not indexed: an empty song: no title and no words"},
        {"a song element of blanks",
         "<?xml version=\"1.0\"?>\n<song xmlns=\"orvanta/song\"><info><title> </title></info>"
         "<block type=\"Verse\"><line> </line></block></song>\n",
         "is not indexed: an empty song: no title and no words"},
    };
    folder.writeSong("Grace.song", tinySong("Amazing Grace", {"how sweet the sound"}, kGraceUuid));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        writeBytes(folder.songFile("Empty.song"), c.bytes);
        for (int open = 0; open < 2; ++open) { // a second open finds the file again
            SongDatabase opened;
            LogCapture log;
            ASSERT_EQ(opened.open(folder.databaseDir()), VL_STATUS_SUCCESS);
            EXPECT_NE(log.text().find("Empty.song\" " + std::string(c.logged)), std::string::npos) << log.text();
            EXPECT_EQ(opened.fileCount(), 1);
            EXPECT_EQ(opened.findEntryByFilename("Empty.song"), nullptr);
            EXPECT_EQ(textList(opened), "Amazing Grace|how sweet the sound");
        }
        EXPECT_EQ(readBytes(folder.songFile("Empty.song")), c.bytes); // the file is the user's: left alone
        EXPECT_EQ(readBytes(folder.indexPath()).find("Empty.song"), std::string::npos);
    }

    // The section an earlier version wrote for such a file: no title, no first line, and the
    // file's own time, so the file is not read again as a changed one.
    const vell::VLLocalTime modified(
        vell::VLTime::fromSeconds(vell::VLFileInfo::getModifiedTime(folder.songFile("Empty.song"))));
    vell::VLIniFile ghost;
    ghost.setCaseSensitive(false);
    ghost.loadFromString(VLString(readBytes(folder.indexPath())));
    ghost.setString(kHolyUuid, "filename", "Empty.song");
    ghost.setString(kHolyUuid, "uuid", kHolyUuid);
    ghost.setString(kHolyUuid, "updated",
                    VLString::format("%04d%02d%02d%02d%02d%02d", modified.year(), modified.month(), modified.day(),
                                     modified.hour(), modified.minute(), modified.second()));
    ghost.setString(kHolyUuid, "title", "");
    SongDBFileEntry::sealSection(ghost, kHolyUuid);
    writeBytes(folder.indexPath(), ghost.toString().toUtf8());
    {
        LogCapture log;
        ASSERT_EQ(database.open(folder.databaseDir()), VL_STATUS_SUCCESS);
        EXPECT_NE(log.text().find("Empty.song\" is not indexed: an empty song"), std::string::npos) << log.text();
    }
    EXPECT_EQ(database.fileCount(), 1);
    EXPECT_EQ(database.findEntryByUUID(kHolyUuid), nullptr);
    EXPECT_EQ(readBytes(folder.indexPath()).find(kHolyUuid.toUtf8()), std::string::npos);
    database.close();

    folder.writeSong("Empty.song", tinySong("Filled", {"at last"}, kHolyUuid));
    ASSERT_EQ(database.open(folder.databaseDir()), VL_STATUS_SUCCESS);
    EXPECT_EQ(database.fileCount(), 2);
    EXPECT_EQ(database.findEntryByFilename("Empty.song"), database.findEntryByUUID(kHolyUuid));
}

// A song without a title is listed by its first line as a first line (never as a title),
// whether it was taken from its file (a first open) or from the index (every later one).
TEST_F(SongDatabaseTest, UntitledSongListsTheSameTextsAtEveryOpen)
{
    struct Case {
        const char* what;
        Song song;
        const char* texts; // type:text, in the list's order
    };
    const Case cases[] = {
        {"no title", tinySong("", {"  Only line  "}), "1:Only line"},
        {"a title of blanks", tinySong("   ", {"Only line"}), "1:Only line"},
        {"no title, an index text", tinySong("", {"Only line"}, VLString(), {"Hymn 12"}), "2:Hymn 12|1:Only line"},
        {"nothing but an index text", tinySong("", {" "}, VLString(), {"Hymn 7"}), "2:Hymn 7"},
        {"a title", tinySong("Amazing Grace", {"how sweet"}), "0:Amazing Grace|1:how sweet"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SongDBFolder own;
        own.writeSong("Song.song", c.song);
        SongDatabase first;
        ASSERT_EQ(first.open(own.databaseDir()), VL_STATUS_SUCCESS);
        EXPECT_EQ(typedTextList(first), c.texts);
        const SongDBFileEntry* fromFile = first.findEntryByFilename("Song.song");
        ASSERT_NE(fromFile, nullptr);
        SongDatabase later;
        ASSERT_EQ(later.open(own.databaseDir()), VL_STATUS_SUCCESS);
        EXPECT_EQ(typedTextList(later), c.texts);
        const SongDBFileEntry* fromIndex = later.findEntryByFilename("Song.song");
        ASSERT_NE(fromIndex, nullptr);
        EXPECT_EQ(fromFile->title(), fromIndex->title());
        EXPECT_EQ(fromFile->firstline(), fromIndex->firstline());
    }
}

// A UUID that only the index keeps (a foreign song file has none) survives the rebuild of its
// damaged section.
TEST_F(SongDatabaseTest, DamagedSectionKeepsTheUuidItNamed)
{
    writeBytes(folder.songFile("plain.song"), "Plain song\n\nVerse one line\n");
    ASSERT_EQ(database.open(folder.databaseDir()), VL_STATUS_SUCCESS);
    SongDBFileEntry* entry = database.findEntryByFilename("plain.song");
    ASSERT_NE(entry, nullptr);
    const VLString uuid = "12345678-aaaa-4bbb-8ccc-1234567890ab";
    database.close();
    // The section under another UUID, its seal broken by the change.
    std::string index = readBytes(folder.indexPath());
    vell::VLIniFile ini;
    ini.loadFromString(VLString(index));
    const VLString old = ini.getSections()[0];
    index.replace(index.find(old.toUtf8()), old.length(), uuid.toUtf8());
    index.replace(index.find("uuid=" + old.toUtf8()), 5 + old.length(), "uuid=" + uuid.toUtf8());
    writeBytes(folder.indexPath(), index);

    ASSERT_EQ(database.open(folder.databaseDir()), VL_STATUS_SUCCESS);
    entry = database.findEntryByFilename("plain.song");
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->uuid(), uuid);
    EXPECT_EQ(readBytes(folder.songFile("plain.song")), "Plain song\n\nVerse one line\n"); // never rewritten
}

// Each fault of an atomic save, for each kind of file the song library saves: the caller gets
// the failure, the old file stays whole and no temporary file is left; short writes still give
// a whole file.
TEST_F(SongDatabaseTest, SaversReportInjectedFaultsAndKeepTheOldFile)
{
    struct Kind {
        const char* name;
        VLString target;
        std::function<void()> prepare;    // the old file, and what the save will write
        std::function<vl_status()> save;  // the save under test
        std::function<bool()> savedWhole; // whether the target reads as the new save
    };
    const VLString songPath = folder.file("Grace.song");
    const VLString setPath = folder.file("service.sst");
    const VLString importSource = folder.file("Holy.song");
    Song newSong = tinySong("Grace Renewed", {"new line"}, kGraceUuid);
    SongSet set;
    set.add(SongRef(tinySong("Set song", {"set line"})), SongOwnership::owned, SongOrigin::file);
    const std::vector<Kind> kinds = {
        {"song file", songPath, [&] { writeBytes(songPath, "old song"); },
         [&] { return newSong.saveToFile(songPath, kSongFileSong); },
         [&] {
             Song read;
             return read.loadFromFile(songPath) == VL_STATUS_SUCCESS && read.info().title() == VLString("Grace Renewed");
         }},
        {"song set", setPath, [&] { writeBytes(setPath, "old set"); },
         [&] { return set.saveToFile(setPath, OwnSongs::embedded); },
         [&] {
             SongSet read;
             return read.loadFromFile(setPath) == VL_STATUS_SUCCESS && read.size() == 1;
         }},
        {"song index", folder.indexPath(),
         [&] {
             // An index of one song on disk, and a second song imported but not yet written.
             folder.writeSong("Grace.song", tinySong("Grace", {"grace line"}, kGraceUuid));
             vell::VLFile::remove(folder.songFile("Holy.song"));
             vell::VLFile::remove(folder.indexPath());
             ASSERT_EQ(database.open(folder.databaseDir()), VL_STATUS_SUCCESS);
             writeBytes(importSource, tinySong("Holy", {"holy line"}, kHolyUuid).saveToText(kSongFileSong, XmlProlog::write).toUtf8());
             ASSERT_NE(database.importFile(importSource, IndexWrite::later, ImportName::fromFile), nullptr);
         },
         [&] { return database.flush(); },
         [&] {
             SongDatabase read;
             return read.open(folder.databaseDir()) == VL_STATUS_SUCCESS && read.fileCount() == 2 &&
                    !database.changed();
         }},
    };
    // Each failed save is logged, also where its caller tells no one (an index that is
    // written again later).
    const TempFolder logFolder;
    const atomicfaults::ScopedFailureLog log(logFolder.file("saves.log"));
    for (const Kind& kind : kinds)
        for (const atomicfaults::SaveFault fault : atomicfaults::kAllFaults) {
            SCOPED_TRACE(std::string(kind.name) + ", " + atomicfaults::faultName(fault));
            kind.prepare();
            const std::string old = readBytes(kind.target);
            const int linesBefore = log.lines();
            vl_status status = VL_STATUS_SUCCESS;
            {
                atomicfaults::ScopedSaveFault injected(fault);
                status = kind.save();
            }
            EXPECT_EQ(status, atomicfaults::expectedStatus(fault));
            EXPECT_EQ(log.lines() - linesBefore, status == VL_STATUS_SUCCESS ? 0 : 1);
            if (status == VL_STATUS_SUCCESS) {
                EXPECT_TRUE(kind.savedWhole());
            } else {
                EXPECT_EQ(readBytes(kind.target), old);
                if (kind.target == folder.indexPath()) {
                    EXPECT_TRUE(database.changed()); // written again by the next write
                }
            }
            EXPECT_TRUE(atomicfaults::temporaryFilesIn(vell::VLFilename::getFolder(kind.target)).empty());
            database.close();
        }
}

// A save killed half-way leaves its temporary file in the folder it saved into; opening the
// database removes those of the index and song files whose writers are gone, never one whose
// writer still runs.
TEST_F(SongDatabaseTest, OpenRemovesStaleTemporaryFilesOfItsFolders)
{
    const pid_t ended = atomicfaults::endedProcessId();
    ASSERT_GT(ended, 0);
    const std::string dead = std::to_string(ended);
    const std::string alive = std::to_string(::getpid());
    const std::string indexName = SongDatabase::indexFileName().toUtf8();
    const std::vector<VLString> stale = {folder.file("Song Database/" + indexName + ".~" + dead + "-0.tmp"),
                                         folder.songFile("Grace.song.~" + dead + "-3.tmp")};
    const std::vector<VLString> live = {folder.file("Song Database/" + indexName + ".~" + alive + "-1.tmp"),
                                        folder.songFile("Grace.song.~" + alive + "-2.tmp")};
    for (const auto* files : {&stale, &live})
        for (const VLString& file : *files)
            writeBytes(file, "part of a save");
    ASSERT_EQ(database.open(folder.databaseDir()), VL_STATUS_SUCCESS);
    for (const VLString& file : stale)
        EXPECT_FALSE(vell::VLFileInfo::exists(file)) << file.toUtf8();
    for (const VLString& file : live)
        EXPECT_TRUE(vell::VLFileInfo::exists(file)) << file.toUtf8();
    EXPECT_EQ(database.fileCount(), 0);
}

TEST_F(SongDatabaseTest, ImportNamesFilesSafelyAndNeverOverwrites)
{
    ASSERT_EQ(database.open(folder.databaseDir()), VL_STATUS_SUCCESS);
    folder.writeSong("Holy.song", tinySong("First", {"a"}, "h-1"));
    folder.writeSong("Holy 2.song", tinySong("Second", {"b"}, "h-2"));
    writeBytes(folder.file("Holy.txt"), "Holy, holy, holy\r\nLord God almighty\r\n");

    SongDBFileEntry* entry = database.importFile(folder.file("Holy.txt"), IndexWrite::later, ImportName::fromFile);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->filename(), VLString("Holy 3.song"));
    EXPECT_TRUE(vell::VLFileInfo::isFile(folder.songFile("Holy 3.song")));
    EXPECT_TRUE(database.changed());
    // The same song again (it has the UUID now): refused, nothing written.
    EXPECT_EQ(database.importFile(folder.songFile("Holy 3.song"), IndexWrite::now, ImportName::fromTitle), nullptr);
    EXPECT_FALSE(vell::VLFileInfo::exists(folder.songFile("Holy 4.song")));

    struct Case {
        const char* title;
        const char* fileName;
    };
    const Case cases[] = {
        {"Rock & Roll", "Rock & Roll.song"},
        {"../../escape", ".._.._escape.song"},
        {"a/b", "a_b.song"},
        {"..", "_.song"},
        {"Tab\there", "Tab here.song"}, // named after the title as it is listed
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        Song song = tinySong(c.title, {"words"});
        VLString source = folder.file("source.song");
        ASSERT_EQ(song.saveToFile(source, kSongFileSong), VL_STATUS_SUCCESS);
        SongDBFileEntry* imported = database.importFile(source, IndexWrite::now, ImportName::fromTitle);
        ASSERT_NE(imported, nullptr);
        EXPECT_EQ(imported->filename().toUtf8(), c.fileName);
        EXPECT_TRUE(vell::VLFilename::isInside(database.filesDir(), imported->path()));
        EXPECT_TRUE(vell::VLFileInfo::isFile(imported->path()));
        EXPECT_FALSE(database.changed()); // save writes the index
    }
    EXPECT_FALSE(vell::VLFileInfo::exists(folder.file("escape.song")));
    EXPECT_EQ(database.importFile(folder.file("missing.song"), IndexWrite::now, ImportName::fromTitle), nullptr);
}

TEST_F(SongDatabaseTest, ImportsAFolderOnceEvenThroughLinkLoops)
{
    namespace fs = std::filesystem;
    fs::create_directories(folder.path() / "import" / "sub");
    writeBytes(folder.file("import/one.txt"), "One\r\n");
    writeBytes(folder.file("import/sub/two.TXT"), "Two\r\n");
    writeBytes(folder.file("import/sub/skip.doc"), "Skip\r\n");
    fs::create_directory_symlink(folder.path() / "import", folder.path() / "import" / "sub" / "loop");
    std::vector<bool> cursor;
    setWaitCursorHook([&cursor](bool on) { cursor.push_back(on); });
    ASSERT_EQ(database.open(folder.databaseDir()), VL_STATUS_SUCCESS);
    EXPECT_TRUE(database.importFolder(folder.file("import")));
    setWaitCursorHook({});
    EXPECT_EQ(database.fileCount(), 2);
    EXPECT_EQ(cursor, (std::vector<bool>{true, false}));
    EXPECT_FALSE(database.importFolder(folder.file("no such folder")));
}

// Songs are handed out by counted reference: removing or reloading an entry leaves every
// holder's song intact (the sanitizers watch for a song freed under its holder).
TEST_F(SongDatabaseTest, RemoveAndReloadLeaveHeldSongsIntact)
{
    VLString path = folder.writeSong("Grace.song", tinySong("Grace", {"line"}, kGraceUuid));
    folder.writeSong("Holy.song", tinySong("Holy", {"holy"}, kHolyUuid));
    ASSERT_EQ(database.open(folder.databaseDir()), VL_STATUS_SUCCESS);

    SongDBFileEntry* grace = database.findEntryByUUID(kGraceUuid);
    SongRef held = grace->song();
    folder.writeSong("Grace.song", tinySong("Grace Edited", {"edited line"}, kGraceUuid));
    ASSERT_EQ(database.reload(grace), VL_STATUS_SUCCESS);
    EXPECT_EQ(held->info().title(), VLString("Grace"));
    EXPECT_EQ(grace->song()->info().title(), VLString("Grace Edited"));
    EXPECT_EQ(textList(database), "edited line|Grace Edited|Holy|holy");

    // A reload of a file that no longer loads keeps the entry as it was.
    writeBytes(path, "<?xml version=\"1.0\"?>\n<song");
    EXPECT_EQ(database.reload(grace), VL_STATUS_PARSE_ERROR);
    EXPECT_EQ(grace->song()->info().title(), VLString("Grace Edited"));
    EXPECT_EQ(textList(database), "edited line|Grace Edited|Holy|holy");

    SongRef edited = grace->song();
    ASSERT_EQ(database.removeEntry(grace, IndexWrite::now), VL_STATUS_SUCCESS);
    EXPECT_EQ(edited->info().title(), VLString("Grace Edited"));
    EXPECT_EQ(edited->getSection(0)->getLine(0)->text(), VLString("edited line"));
    EXPECT_FALSE(vell::VLFileInfo::exists(path));
    EXPECT_EQ(database.findEntryByUUID(kGraceUuid), nullptr);
    EXPECT_EQ(textList(database), "Holy|holy");
    vell::VLIniFile written(folder.indexPath(), true);
    EXPECT_FALSE(written.hasSection(kGraceUuid));
    EXPECT_EQ(database.removeEntry(grace, IndexWrite::now), VL_STATUS_INVALID_ARGUMENT); // no longer an entry
}

// A failed index write is reported and leaves the changes pending.
TEST_F(SongDatabaseTest, FailedIndexWriteKeepsTheChangedFlag)
{
    folder.writeSong("Grace.song", tinySong("Grace", {"line"}, kGraceUuid));
    std::filesystem::create_directories(folder.indexPath().toUtf8()); // the index cannot be replaced
    EXPECT_EQ(database.open(folder.databaseDir()), VL_STATUS_NOT_A_FILE);
    EXPECT_EQ(database.fileCount(), 1);
    EXPECT_TRUE(database.changed());
    EXPECT_EQ(database.flush(), VL_STATUS_NOT_A_FILE);
    EXPECT_TRUE(database.changed());

    std::filesystem::remove(folder.indexPath().toUtf8());
    EXPECT_EQ(database.flush(), VL_STATUS_SUCCESS);
    EXPECT_FALSE(database.changed());
    EXPECT_TRUE(vell::VLFileInfo::isFile(folder.indexPath()));
}

// A song whose file cannot be deleted would come back at the next start: it stays, and the
// failure is reported.
TEST_F(SongDatabaseTest, SongWhoseFileCannotBeDeletedStays)
{
    const VLString path = folder.writeSong("Grace.song", tinySong("Grace", {"line"}, kGraceUuid));
    folder.writeSong("Holy.song", tinySong("Holy", {"holy"}, kHolyUuid));
    ASSERT_EQ(database.open(folder.databaseDir()), VL_STATUS_SUCCESS);
    // A folder in the file's place cannot be unlinked, not even by root.
    std::filesystem::remove(path.toUtf8());
    std::filesystem::create_directories(path.toUtf8() + "/kept");

    SongDBFileEntry* grace = database.findEntryByUUID(kGraceUuid);
    ASSERT_NE(grace, nullptr);
    const std::string textsBefore = textList(database);
    EXPECT_NE(database.removeEntry(grace, IndexWrite::now), VL_STATUS_SUCCESS);
    EXPECT_EQ(database.findEntryByUUID(kGraceUuid), grace);
    EXPECT_EQ(database.findEntryByFilename(grace->filename()), grace);
    EXPECT_EQ(textList(database), textsBefore);
    EXPECT_TRUE(database.index().hasSection(kGraceUuid));
}

TEST(SongDBTextEntry, BareTextKeepsLettersDigitsAndOtherScripts)
{
    const std::pair<const char16_t*, const char16_t*> cases[] = {
        {u"Amazing Grace (Live)", u"Amazing Grace Live"},
        {u"Lord, I lift Your name on high!", u"Lord I lift Your name on high"},
        {u"  \tÉl es   el Señor -- 2 ", u"Él es el Señor 2"},
        {u"...", u""},
        {u"a\x7f" u"b", u"a\x7f" u"b"},
    };
    for (const auto& [text, bare] : cases)
        EXPECT_EQ(SongDBTextEntry::makeBareText(text), VLString(bare)) << VLString(text).toUtf8();
}

TEST(SongDBTextEntry, FilterIsCaseBlindContainmentInTheBareText)
{
    SongDBTextEntry entry(nullptr, SongDBTextEntry::kTitle, u"Amazing Grace (Live)");
    const std::pair<const char*, bool> cases[] = {
        {"", true}, {"amazing gr", true}, {"GRACE LIVE", true}, {"grace (", false}, {"gracelive", false},
        {"zing", true}, {"amazing  grace", false},
    };
    for (const auto& [filter, expected] : cases)
        EXPECT_EQ(entry.matches(filter), expected) << filter;
    EXPECT_TRUE(SongDBTextEntry(nullptr, 0, u"Ärger über Öl").matches(u"über öl"));
}

TEST(SongDBTextEntry, SortIgnoresBlanksAndCase)
{
    SongDBTextEntry spaced(nullptr, 0, "Amazing Grace");
    SongDBTextEntry joined(nullptr, 0, "amazinggrace");
    SongDBTextEntry later(nullptr, 0, "Amazing Love");
    EXPECT_FALSE(spaced.sortsBefore(joined));
    EXPECT_FALSE(joined.sortsBefore(spaced));
    EXPECT_TRUE(joined.sortsBefore(later));
}

} // namespace

namespace {

std::string joinTexts(const std::vector<SongDBTextEntry*>& texts)
{
    std::string out;
    for (const SongDBTextEntry* text : texts)
        out += (out.empty() ? "" : "|") + text->text().toUtf8();
    return out;
}

// The database's one-buffer filter gives what the rule gives entry by entry, never a match
// that runs from one text into the next, and follows the list as it changes.
TEST_F(SongDatabaseTest, FilterThroughTheSearchIndexFollowsTheRule)
{
    folder.writeSong("a.song", tinySong("Amazing Grace (Live)", {"How sweet the sound"}, "u-a"));
    folder.writeSong("b.song", tinySong("Holy, holy, holy", {"Lord God almighty"}, "u-b", {"Trinity"}));
    ASSERT_EQ(database.open(folder.databaseDir()), VL_STATUS_SUCCESS);
    const std::pair<const char16_t*, const char*> cases[] = {
        {u"", "Amazing Grace (Live)|Holy, holy, holy|How sweet the sound|Lord God almighty|Trinity"},
        {u"HOLY H", "Holy, holy, holy"},
        {u"o", "Holy, holy, holy|How sweet the sound|Lord God almighty"},
        {u"livehow", ""},        // the end of one text and the start of the next
        {u"y", "Holy, holy, holy|Lord God almighty|Trinity"},
        {u"grace (", ""},
        {u"\0", ""},
    };
    for (const auto& [typed, expected] : cases) {
        // The last case is one NUL character, which no text holds.
        size_t length = typed[0] == 0 && typed != cases[0].first ? 1 : std::char_traits<char16_t>::length(typed);
        SongTextFilter filter(VLString(std::u16string(typed, length)));
        EXPECT_EQ(joinTexts(filterTextEntries(database, filter)), expected) << filter.text().toUtf8();
        EXPECT_EQ(joinTexts(filterTextEntries(database.textEntries(), filter)), expected) << filter.text().toUtf8();
    }
    // Typed one character at a time and taken back again: each answer is a full scan's.
    const std::u16string typed = u"holy g";
    std::vector<size_t> lengths;
    for (size_t n = 1; n <= typed.size(); ++n)
        lengths.push_back(n);
    for (size_t n : {5, 3, 1, 2, 6, 4})
        lengths.push_back(n);
    for (size_t n : lengths) {
        SongTextFilter filter(VLString(typed.substr(0, n)));
        EXPECT_EQ(joinTexts(filterTextEntries(database, filter)), joinTexts(filterTextEntries(database.textEntries(), filter)))
            << filter.text().toUtf8();
    }
    writeBytes(folder.file("Zion.txt"), "Zion's hill\r\n");
    ASSERT_NE(database.importFile(folder.file("Zion.txt"), IndexWrite::later, ImportName::fromFile), nullptr);
    // A song without a title: its first line, listed once.
    EXPECT_EQ(joinTexts(filterTextEntries(database, SongTextFilter("zion"))), "Zion's hill");
    database.removeEntry(database.findEntryByFilename("b.song"), IndexWrite::later);
    EXPECT_EQ(joinTexts(filterTextEntries(database, SongTextFilter("o"))), "How sweet the sound|Zion's hill");
}

} // namespace
