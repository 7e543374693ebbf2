// The process-wide profile list: loading a folder, the built-in profiles made and saved where
// the folder lacks them, look-ups by name and target, and saves that fail.
#include <gtest/gtest.h>

#include <Cantica/canticalog.h>
#include <Cantica/songdisplayprofile.h>

#include "songfiletesthelpers.h"

#include <vellrt/vlatomicfile.h>
#include <vellrt/vlfile.h>
#include <vellrt/vlprocess.h>

#include <unistd.h>

namespace {

using cantica::SongDisplayProfile;
using songtest::TempFolder;
using vell::VLString;
namespace fs = std::filesystem;

const char* const kTableOrder[] = {
    "Words", "Chords", "GuitarWithCapo", "PianoWithLocalTranspose", "Bass", "LargePrint", "LargePrint",
    "LargePrintInverted", "ExtraLargePrint", "ExtraLargePrintInverted", "Stagemirror", "Versewright",
    "LyricglassWords", "LyricglassChords", "LyricglassLargePrint", "LyricglassLargePrint"};

std::vector<std::string> profileNames()
{
    std::vector<std::string> names;
    for (int i = 0; i < SongDisplayProfile::getProfileCount(); ++i)
        names.push_back(SongDisplayProfile::getProfile(i)->name().toUtf8());
    return names;
}

std::vector<std::string> filesIn(const fs::path& folder)
{
    std::vector<std::string> names;
    for (const VLString& name : vell::VLFolder::list(VLString(folder.string()), true, false))
        names.push_back(name.toUtf8());
    return names;
}

void writeProfile(const TempFolder& folder, const std::string& file, const char* name, int type)
{
    SongDisplayProfile profile;
    profile.create(name, name, type, 0x1, 12, 0, false, false, false);
    ASSERT_EQ(profile.saveToFile(folder.file(file)), VL_STATUS_SUCCESS);
}

TEST(SongProfileList, EmptyFolderGivesSixteenProfilesAndFifteenFiles)
{
    TempFolder folder;
    SongDisplayProfile::loadProfileList(VLString(folder.path().string()));
    EXPECT_EQ(profileNames(), std::vector<std::string>(std::begin(kTableOrder), std::end(kTableOrder)));
    const std::vector<std::string> files = filesIn(folder.path());
    EXPECT_EQ(files.size(), 15u);
    EXPECT_EQ(std::count(files.begin(), files.end(), "LargePrint (Screen).sdp"), 1);
    EXPECT_EQ(std::count(files.begin(), files.end(), "LyricglassLargePrint (Print).sdp"), 1);
    EXPECT_TRUE(SongDisplayProfile::getProfile(6)->filename().isEmpty()); // print "LargePrint"

    // The next start reads the same sixteen less the one kept in memory only.
    SongDisplayProfile::loadProfileList(VLString(folder.path().string()));
    EXPECT_EQ(SongDisplayProfile::getProfileCount(), 15);
}

TEST(SongProfileList, LookUpsTellTargetsApart)
{
    TempFolder folder;
    SongDisplayProfile::loadProfileList(VLString(folder.path().string()));
    const SongDisplayProfile* print = SongDisplayProfile::getProfileByName("LargePrint", 2);
    ASSERT_NE(print, nullptr);
    EXPECT_EQ(print->type(), 2);
    EXPECT_EQ(SongDisplayProfile::getProfileByName("LargePrint", 0)->type(), 1);
    EXPECT_EQ(SongDisplayProfile::getProfileIndex("LargePrint", 2), 6);
    EXPECT_EQ(SongDisplayProfile::getProfileIndex("largeprint", 0), -1);
    EXPECT_EQ(SongDisplayProfile::getProfileByName("Stagemirror", 1), nullptr);
    EXPECT_EQ(SongDisplayProfile::getProfile(-1), nullptr);
    EXPECT_EQ(SongDisplayProfile::getProfile(16), nullptr);

    const SongDisplayProfile* first = SongDisplayProfile::getProfile(0);
    SongDisplayProfile added;
    added.name("Mine");
    for (int i = 0; i < 100; ++i)
        SongDisplayProfile::addProfile(added);
    EXPECT_EQ(SongDisplayProfile::getProfile(0), first); // adding never moves a profile
    EXPECT_EQ(SongDisplayProfile::getProfileIndex("Mine", 0), 16);
}

TEST(SongProfileList, FolderWithOneGeneralProfileGetsOnlyTheProgramProfiles)
{
    TempFolder folder;
    writeProfile(folder, "Words.sdp", "Words", 3);
    writeProfile(folder, "mine.sdp", "Stagemirror", 1);
    songtest::writeBytes(folder.file("broken.sdp"), "not a profile");
    songtest::writeBytes(folder.file("notes.txt"), "<?xml version=\"1.0\"?><profile/>");
    SongDisplayProfile::loadProfileList(VLString(folder.path().string()));
    EXPECT_EQ(profileNames(), (std::vector<std::string>{"Words", "Stagemirror", "Versewright", "LyricglassWords",
                                                        "LyricglassChords", "LyricglassLargePrint",
                                                        "LyricglassLargePrint"}));
    EXPECT_FALSE(fs::exists(folder.path() / "Stagemirror.sdp"));
    EXPECT_FALSE(fs::exists(folder.path() / "Chords.sdp"));
    EXPECT_EQ(songtest::readBytes(folder.file("broken.sdp")), "not a profile"); // left alone
}

// A built-in profile made again never takes the place of a file that is there: a damaged file
// stays for its owner to mend, and a program profile its user renamed keeps its file.
TEST(SongProfileList, BuiltInProfilesNeverReplaceAFileThatIsThere)
{
    const std::string damaged = "<?xml version=\"1.0\"?>\n<profile>\n\t<name>Versewright</na";
    TempFolder folder;
    writeProfile(folder, "Stagemirror.sdp", "Stage Left", 8);
    songtest::writeBytes(folder.file("Versewright.sdp"), damaged);
    SongDisplayProfile::loadProfileList(VLString(folder.path().string()));
    EXPECT_EQ(songtest::readBytes(folder.file("Versewright.sdp")), damaged);
    ASSERT_NE(SongDisplayProfile::getProfileByName("Versewright", 0), nullptr);
    EXPECT_TRUE(SongDisplayProfile::getProfileByName("Versewright", 0)->filename().isEmpty());
    EXPECT_TRUE(SongDisplayProfile::getProfileByName("Stagemirror", 0)->filename().isEmpty());
    EXPECT_TRUE(fs::exists(folder.path() / "LyricglassWords.sdp")); // the names that are free are written

    SongDisplayProfile::loadProfileList(VLString(folder.path().string()));
    ASSERT_NE(SongDisplayProfile::getProfileByName("Stage Left", 0), nullptr);
    EXPECT_EQ(SongDisplayProfile::getProfileByName("Stage Left", 0)->filename(), folder.file("Stagemirror.sdp"));

    // A folder whose only profile cannot be read gets the general profiles beside it.
    TempFolder general;
    songtest::writeBytes(general.file("Words.sdp"), damaged);
    SongDisplayProfile::loadProfileList(VLString(general.path().string()));
    EXPECT_EQ(SongDisplayProfile::getProfileCount(), 16);
    EXPECT_EQ(songtest::readBytes(general.file("Words.sdp")), damaged);
    EXPECT_TRUE(fs::exists(general.path() / "Chords.sdp"));
}

// A profile another program saves under a built-in profile's file name while the list is being
// made (a Stylewright adding a profile of that name, here a process that puts its file in place
// while the built-in is written): the built-in takes its name by creating the file, so the other
// program's file stays and the built-in stays in memory.
TEST(SongProfileList, BuiltInProfilesNeverReplaceAFileSavedWhileTheyAreWritten)
{
    TempFolder folder;
    TempFolder elsewhere;
    writeProfile(elsewhere, "Words.sdp", "Words", 3);
    const std::string theirs = songtest::readBytes(elsewhere.file("Words.sdp"));
    bool put = false;
    vell::VLAtomicFile::systemCalls().write = [&](int fd, const void* data, size_t size) {
        if (!put) {
            put = true;
            vell::VLStringArray arguments;
            arguments.add(elsewhere.file("Words.sdp"));
            arguments.add(folder.file("Words.sdp"));
            int exitCode = -1;
            EXPECT_EQ(vell::VLProcess::run(VLString("/bin/cp"), arguments, 60000, exitCode), VL_STATUS_SUCCESS);
            EXPECT_EQ(exitCode, 0);
        }
        return ::write(fd, data, size);
    };
    SongDisplayProfile::loadProfileList(VLString(folder.path().string()));
    vell::VLAtomicFile::systemCalls().write = ::write;

    ASSERT_TRUE(put);
    EXPECT_EQ(songtest::readBytes(folder.file("Words.sdp")), theirs);
    ASSERT_NE(SongDisplayProfile::getProfileByName("Words", 0), nullptr);
    EXPECT_TRUE(SongDisplayProfile::getProfileByName("Words", 0)->filename().isEmpty());
    EXPECT_TRUE(fs::exists(folder.path() / "Chords.sdp"));
}

// The piano profile suggests each key's local transpose and shows it; files on disk keep what
// they hold.
TEST(SongProfileList, PianoProfileUsesTheLocalTransposeTable)
{
    TempFolder folder;
    SongDisplayProfile::loadProfileList(VLString(folder.path().string()));
    const SongDisplayProfile* piano = SongDisplayProfile::getProfileByName("PianoWithLocalTranspose", 0);
    ASSERT_NE(piano, nullptr);
    EXPECT_TRUE(piano->showLocalTranspose());
    EXPECT_EQ(piano->defaultLocalTranspose(1), -1);
    EXPECT_EQ(piano->defaultLocalTranspose(11), 1);
    EXPECT_EQ(piano->defaultCapoPosition(1), 0);
    const SongDisplayProfile* guitar = SongDisplayProfile::getProfileByName("GuitarWithCapo", 0);
    EXPECT_EQ(guitar->defaultCapoPosition(1), 1);
    EXPECT_EQ(guitar->defaultLocalTranspose(1), 0);
}

TEST(SongProfileList, FailedSaveIsLoggedAndTheProfileStaysInTheList)
{
    TempFolder folder;
    TempFolder logFolder;
    // A folder in the place of "Words.sdp": refused for every user, root included.
    fs::create_directory(folder.path() / "Words.sdp");
    ASSERT_EQ(cantica::canticaLog().setHandler("file:" + logFolder.file("cantica.log")), VL_STATUS_SUCCESS);
    SongDisplayProfile::loadProfileList(VLString(folder.path().string()));
    cantica::canticaLog().setHandler("stdout:");

    EXPECT_EQ(SongDisplayProfile::getProfileCount(), 16);
    EXPECT_EQ(filesIn(folder.path()).size(), 14u);
    const std::string log = songtest::readBytes(logFolder.file("cantica.log"));
    EXPECT_NE(log.find("\"Words\" could not be saved"), std::string::npos) << log;
    EXPECT_EQ(log.find("\"Chords\""), std::string::npos) << log;
}

TEST(SongProfileList, MissingFolderKeepsTheProfilesInMemory)
{
    TempFolder folder;
    SongDisplayProfile::loadProfileList(VLString((folder.path() / "missing").string()));
    EXPECT_EQ(SongDisplayProfile::getProfileCount(), 16);
    EXPECT_FALSE(fs::exists(folder.path() / "missing"));
}

} // namespace
