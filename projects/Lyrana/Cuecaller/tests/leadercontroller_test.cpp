// The leader's controller against a real follower server on loopback: message sequences of the
// song set operations, the save question, failed loads, selection that follows its entry, and
// the commands, keys and characters of live control.
#include "leaderfakes.h"
#include "../../Cantica/tests/editlockholder.h"

#include <Cuecaller/controllers/leaderstartup.h>

#include <Cantica/songfiletype.h>
#include <desktop/wintypes.h>
#include <vellrt/vlfile.h>

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <iterator>

using namespace leadertest;
using namespace leadersync;
using cuecaller::AskToSave;
using cuecaller::ProfileDefaults;
using cuecaller::Remember;
using cuecaller::SaveTarget;
using cuecaller::ShiftKey;
using vell::VLString;
using A = std::vector<int32_t>;

namespace {

int32_t field(const vell::VLMsg& m, uint32_t f)
{
    int32_t v = -99;
    LeaderMessageReader::readInt(m, f, v);
    return v;
}

TEST(LeaderSongSet, LoadSendsTheSetWithTemposInLiveAndManualMode)
{
    for (bool live : {true, false}) {
        SCOPED_TRACE(live);
        LeaderRig rig;
        const VLString set = rig.writeSet("a.songset", {makeSong("One", "G", 80), makeSong("Two")}, {0, 120});
        rig.live().setModes(live, false);
        TestFollower& f = rig.join();
        ASSERT_TRUE(rig.songs().loadSongSet(set, Remember::yes));
        const A expected = live ? A{3, 20, 5, 7, 1, 4, 1, 4, 20, 8, 3, 20} : A{5, 7, 1, 4, 1, 4, 20, 8};
        EXPECT_EQ(rig.actions(expected.size()), expected);
        const auto messages = f.messages();
        if (live) {
            EXPECT_EQ(field(messages.back(), kFieldValue), 80); // the first song's own tempo
            EXPECT_EQ(field(messages[10], kFieldValue), 0);
        }
        EXPECT_EQ(field(messages[live ? 8 : 6], kFieldValue), 120);
        EXPECT_EQ(rig.config.getRegistryString("options/Cuecaller", "SelectedSongSet", ""), set);
        EXPECT_EQ(rig.windows.title, VLString("Cuecaller - a.songset"));
    }
}

TEST(LeaderSongSet, ManualModeSnapshotHoldsWhatEnterSent)
{
    LeaderRig rig;
    rig.live().setModes(false, false);
    rig.songs().loadSongSet(rig.writeSet("a.songset", {makeSong("One"), makeSong("Two")}), Remember::yes);
    rig.songs().selectSong(1, Remember::yes);
    EXPECT_EQ(rig.broadcast().snapshot()->selectedSong, -1);
    rig.live().onKey(VK_RETURN, ShiftKey::released);
    EXPECT_EQ(rig.broadcast().snapshot()->selectedSong, 1);
    rig.songs().selectSong(0, Remember::yes);
    TestFollower& f = rig.join();
    (void)f;
    // The joiner got the sync with 3 = 1, not the leader's private selection.
    EXPECT_EQ(rig.broadcast().snapshot()->selectedSong, 1);
    EXPECT_EQ(rig.broadcast().snapshot()->songs.size(), 2u);
}

TEST(LeaderSongSet, NewSetTitleAndSaveState)
{
    LeaderRig rig;
    TestFollower& f = rig.join();
    rig.songs().newSongSet(AskToSave::yes);
    EXPECT_EQ(rig.actions(3), (A{3, 20, 5}));
    EXPECT_EQ(rig.windows.title, VLString("Cuecaller - New Song Set"));
    EXPECT_FALSE(rig.windows.controls[4]);
    rig.dialogs.databaseSong = makeSong("One");
    rig.songs().addSongFromDatabase();
    EXPECT_EQ(rig.windows.title, VLString("Cuecaller - New Song Set*"));
    EXPECT_TRUE(rig.windows.controls[4]);
    EXPECT_EQ(rig.songs().songSet().entry(0).capo(), 2); // the profile's default for G
    rig.dialogs.savePath = VLString(rig.path("Bundle.SongBundle"));
    ASSERT_TRUE(rig.songs().saveSongSet(SaveTarget::currentFile));
    EXPECT_FALSE(rig.windows.controls[4]);
    EXPECT_EQ(rig.windows.title, VLString("Cuecaller - Bundle.SongBundle"));
    cantica::SongSet written;
    ASSERT_EQ(written.loadFromFile(rig.dialogs.savePath), 0);
    EXPECT_NE(written.toText(cantica::OwnSongs::embedded, "").find(VLString("<song")), -1); // embedded
    (void)f;
}

TEST(LeaderSongSet, SaveQuestionAnswersTrueOnlyWhenWritten)
{
    LeaderRig rig;
    rig.dialogs.databaseSong = makeSong("One");
    rig.songs().addSongFromDatabase();
    // Cancelled save dialog.
    rig.dialogs.savePath = VLString();
    EXPECT_FALSE(rig.songs().querySaveSongSet());
    EXPECT_TRUE(rig.songs().isModified());
    // A write that fails (the folder does not exist), its reason in words.
    rig.dialogs.savePath = VLString(rig.path("missing/x.songset"));
    EXPECT_FALSE(rig.songs().querySaveSongSet());
    EXPECT_TRUE(rig.songs().isModified());
    ASSERT_EQ(rig.dialogs.errors.size(), 1u);
    EXPECT_EQ(rig.dialogs.errors[0].toUtf8(),
              "The song set could not be written to \"" + rig.path("missing/x.songset") + "\": No such file or directory.");
    rig.songs().newSongSet(AskToSave::yes);
    EXPECT_EQ(rig.songs().songSet().size(), 1); // kept
    rig.dialogs.answer = cuecaller::SaveAnswer::No;
    EXPECT_TRUE(rig.songs().querySaveSongSet());
}

TEST(LeaderSongSet, ARecoveryFileKeepsAModifiedSetWithoutAsking)
{
    LeaderRig rig;
    vl_status status = VL_STATUS_OPERATION_FAILED;
    // Nothing to keep.
    EXPECT_TRUE(rig.songs().keepInRecoveryFile(VLString(rig.path("kept")), VLString("1"), status).isEmpty());
    EXPECT_EQ(status, VL_STATUS_SUCCESS);

    rig.dialogs.databaseSong = makeSong("One");
    rig.songs().addSongFromDatabase();
    ASSERT_TRUE(rig.songs().isModified());
    const VLString path = rig.songs().keepInRecoveryFile(VLString(rig.path("kept")), VLString("2026-01-02 030405"), status);
    EXPECT_EQ(status, VL_STATUS_SUCCESS);
    EXPECT_EQ(path, VLString(rig.path("kept/Recovered 2026-01-02 030405-0.songbundle")));
    EXPECT_TRUE(rig.songs().isModified()); // the window stays as it was
    EXPECT_EQ(rig.dialogs.questions, 0);
    // The set's one entry, as a set file holds it (a database song by reference).
    std::ifstream in(path.toUtf8());
    const std::string kept((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(kept.find("<songset"), std::string::npos) << kept;
    EXPECT_NE(kept.find("<songentry capo=\"2\">"), std::string::npos) << kept;

    // A folder that cannot be made: the set stays modified, and the save question still comes.
    rig.songs().addSongFromDatabase();
    ASSERT_TRUE(rig.songs().isModified());
    rig.songs().keepInRecoveryFile(VLString(rig.path("kept/Recovered 2026-01-02 030405-0.songbundle/sub")),
                                   VLString("x"), status);
    EXPECT_NE(status, VL_STATUS_SUCCESS);
    EXPECT_TRUE(rig.songs().isModified());
}

TEST(LeaderSongSet, RecoveryFilesOfOneSecondAreAllKept)
{
    // Two leaders (or one twice) ending in the same second: neither copy replaces the other.
    LeaderRig rig;
    rig.dialogs.databaseSong = makeSong("One");
    rig.songs().addSongFromDatabase();
    vl_status status = VL_STATUS_OPERATION_FAILED;
    const VLString folder(rig.path("kept"));
    const VLString first = rig.songs().keepInRecoveryFile(folder, VLString("2026-01-02 030405"), status);
    ASSERT_EQ(status, VL_STATUS_SUCCESS);
    rig.songs().addSongFromDatabase();
    const VLString second = rig.songs().keepInRecoveryFile(folder, VLString("2026-01-02 030405"), status);
    ASSERT_EQ(status, VL_STATUS_SUCCESS);
    EXPECT_EQ(second, VLString(rig.path("kept/Recovered 2026-01-02 030405-1.songbundle")));
    cantica::SongSet kept;
    ASSERT_EQ(kept.loadFromFile(first), 0);
    EXPECT_EQ(kept.size() + kept.leftOut().size(), 1);
    ASSERT_EQ(kept.loadFromFile(second), 0);
    EXPECT_EQ(kept.size() + kept.leftOut().size(), 2);
}

// The text of a file, empty when it cannot be read.
std::string fileText(const VLString& path)
{
    std::ifstream in(path.toUtf8());
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

TEST(LeaderSongSet, SaveOverASetChangedElsewhereAsksFirst)
{
    struct Case {
        cuecaller::SaveAnswer answer; // to "changed by another program since"
        bool written;      // the set's own file holds this set afterwards
        bool savedAsOther; // the set went to the file chosen in the save dialog
    };
    using cuecaller::SaveAnswer;
    for (const Case& c : {Case{SaveAnswer::Cancel, false, false}, Case{SaveAnswer::No, false, true},
                          Case{SaveAnswer::Yes, true, false}}) {
        SCOPED_TRACE(static_cast<int>(c.answer));
        LeaderRig rig;
        const VLString set = rig.writeSet("a.songset", {makeSong("Mine")});
        ASSERT_TRUE(rig.songs().loadSongSet(set, Remember::yes));
        rig.dialogs.databaseSong = makeSong("Added");
        rig.songs().addSongFromDatabase();
        // Unchanged since it was read: saved without a question.
        ASSERT_TRUE(rig.songs().saveSongSet(SaveTarget::currentFile));
        EXPECT_EQ(rig.dialogs.changedFileQuestions, 0);

        rig.songs().addSongFromDatabase();
        rig.writeSet("a.songset", {makeSong("Theirs")}); // another program saves the set
        rig.dialogs.changedFileAnswer = c.answer;
        rig.dialogs.savePath = VLString(rig.path("other.songset"));
        EXPECT_EQ(rig.songs().saveSongSet(SaveTarget::currentFile), c.written || c.savedAsOther);
        EXPECT_EQ(rig.dialogs.changedFileQuestions, 1);
        EXPECT_EQ(fileText(set).find("Theirs") != std::string::npos, !c.written);
        EXPECT_EQ(rig.songs().isModified(), !c.written && !c.savedAsOther);
        EXPECT_EQ(rig.songs().songSetFile(), c.savedAsOther ? rig.dialogs.savePath : set);
    }
}

TEST(LeaderSongSet, ASetChangedDuringTheQuestionIsAskedAboutAgain)
{
    LeaderRig rig;
    const VLString set = rig.writeSet("a.songset", {makeSong("Mine")});
    ASSERT_TRUE(rig.songs().loadSongSet(set, Remember::yes));
    rig.dialogs.databaseSong = makeSong("Added");
    rig.songs().addSongFromDatabase();
    rig.writeSet("a.songset", {makeSong("Theirs")});
    // The operator chooses to replace the version they compared with; another program saves a
    // newer one while the question is open: that one is asked about too, and stays on Cancel.
    rig.dialogs.whileAskingAboutChange = [&](const VLString&) {
        const bool first = rig.dialogs.changedFileQuestions == 1;
        if (first)
            rig.writeSet("a.songset", {makeSong("Newer")});
        rig.dialogs.changedFileAnswer = first ? cuecaller::SaveAnswer::Yes : cuecaller::SaveAnswer::Cancel;
    };
    EXPECT_FALSE(rig.songs().saveSongSet(SaveTarget::currentFile));
    EXPECT_EQ(rig.dialogs.changedFileQuestions, 2);
    EXPECT_NE(fileText(set).find("Newer"), std::string::npos);
    EXPECT_TRUE(rig.songs().isModified());
}

// Another program saves the set while the question whether to save the changes is open (before
// a new set, or at the end): Yes asks about that version before anything is written, and Cancel
// there keeps both the other version and this set, unsaved.
TEST(LeaderSongSet, ASetChangedDuringTheSaveChangesQuestionIsAskedAbout)
{
    LeaderRig rig;
    const VLString set = rig.writeSet("a.songset", {makeSong("Mine")});
    ASSERT_TRUE(rig.songs().loadSongSet(set, Remember::yes));
    rig.dialogs.databaseSong = makeSong("Added");
    rig.songs().addSongFromDatabase();
    rig.dialogs.answer = cuecaller::SaveAnswer::Yes;
    rig.dialogs.whileAskingToSave = [&] { rig.writeSet("a.songset", {makeSong("Theirs")}); };
    rig.dialogs.changedFileAnswer = cuecaller::SaveAnswer::Cancel;
    EXPECT_FALSE(rig.songs().querySaveSongSet());
    EXPECT_EQ(rig.dialogs.questions, 1);
    EXPECT_EQ(rig.dialogs.changedFileQuestions, 1);
    EXPECT_NE(fileText(set).find("Theirs"), std::string::npos);
    EXPECT_TRUE(rig.songs().isModified());
    EXPECT_EQ(rig.songs().songSet().size(), 2);
}

TEST(LeaderSongSet, FailedLoadAdoptsAndStoresNothing)
{
    LeaderRig rig;
    const VLString good = rig.writeSet("good.songset", {makeSong("One")});
    rig.songs().loadSongSet(good, Remember::yes);
    std::FILE* bad = std::fopen(rig.path("bad.songset").c_str(), "w");
    std::fputs("not a song set", bad);
    std::fclose(bad);
    TestFollower& f = rig.join();
    EXPECT_FALSE(rig.songs().loadSongSet(VLString(rig.path("bad.songset")), Remember::yes));
    EXPECT_EQ(rig.songs().songSetFile(), good);
    EXPECT_EQ(rig.songs().songSet().size(), 1);
    EXPECT_EQ(rig.config.getRegistryString("options/Cuecaller", "SelectedSongSet", ""), good);
    ASSERT_EQ(rig.dialogs.errors.size(), 1u);
    EXPECT_EQ(rig.dialogs.errors[0].toUtf8(),
              "The song set \"" + rig.path("bad.songset") + "\" could not be read: " + vl_status_getText(VL_STATUS_PARSE_ERROR)
                  + ".");
    EXPECT_EQ(f.count(), 0u);
}

TEST(LeaderSongSet, DeleteAndMoveKeepTheSelectionOnItsEntry)
{
    LeaderRig rig;
    rig.songs().loadSongSet(rig.writeSet("a.songset", {makeSong("A"), makeSong("B"), makeSong("C"), makeSong("D")}), Remember::yes);
    TestFollower& f = rig.join();
    rig.songs().selectSong(2, Remember::yes);
    ASSERT_TRUE(f.waitForCount(2));
    f.clear();
    rig.songs().deleteSong(0); // before the selected one
    EXPECT_EQ(rig.songs().selectedSong(), 1);
    EXPECT_EQ(rig.songs().lastSelectedSong(), 1);
    EXPECT_EQ(rig.songs().currentSong()->info().title(), VLString("C"));
    EXPECT_EQ(rig.broadcast().snapshot()->selectedSong, 1) << "a follower that joins now is sent C as the current song";
    rig.songs().moveSong(0, 2); // B across C: C is now 0
    EXPECT_EQ(rig.songs().selectedSong(), 0);
    rig.live().nextSong();
    EXPECT_EQ(rig.songs().currentSong()->info().title(), VLString("D"));
    EXPECT_EQ(rig.actions(4), (A{2, 12, 3, 20}));
    // Deleting the selected song deselects first; previous song then picks the last.
    f.clear();
    rig.songs().deleteSong(rig.songs().selectedSong());
    EXPECT_EQ(rig.actions(3), (A{3, 20, 2}));
    rig.live().previousSong();
    EXPECT_EQ(rig.songs().selectedSong(), rig.songs().songSet().size() - 1);
    // Moving the selected song sends 12 and then 3 with its new place.
    ASSERT_TRUE(f.waitForCount(5));
    f.clear();
    rig.songs().moveSong(1, 0);
    EXPECT_EQ(rig.actions(3), (A{12, 3, 20}));
    EXPECT_EQ(field(f.messages()[1], kFieldValue), 0);
    EXPECT_EQ(rig.broadcast().snapshot()->selectedSong, 0);
}

TEST(LeaderSongSet, GapIsSentAsAnEmptySongAndSelectsNoSong)
{
    LeaderRig rig;
    cantica::SongSet set;
    set.add(makeSong("One"), cantica::SongOwnership::owned, cantica::SongOrigin::file);
    set.addGap();
    set.add(makeSong("Two"), cantica::SongOwnership::owned, cantica::SongOrigin::file);
    ASSERT_EQ(set.saveToFile(VLString(rig.path("gap.songset")), cantica::OwnSongs::embedded), 0);
    rig.songs().loadSongSet(VLString(rig.path("gap.songset")), Remember::yes);
    ASSERT_EQ(rig.broadcast().snapshot()->songs.size(), 3u);
    EXPECT_NE(rig.broadcast().snapshot()->songs[1].text->find(VLString("<song")), -1);
    rig.songs().selectSong(1, Remember::yes);
    EXPECT_FALSE(rig.songs().currentSong());
    EXPECT_FALSE(rig.windows.controls[6]);
}

TEST(LeaderSongSet, ASongPastTheTextCapKeepsItsPlaceOnTheFollowers)
{
    // A song whose saved text is past what followers take: thousands of short lines.
    cantica::SongRef huge = makeSong("Huge");
    auto section = std::make_unique<cantica::SongSection>(1);
    for (int i = 0; i < 200000; ++i) {
        auto line = std::make_unique<cantica::SongLine>();
        line->setText(VLString("la"));
        section->addLine(std::move(line));
    }
    huge.edit().addSection(std::move(section));
    ASSERT_GT(utf8ByteCount(huge.edit().saveToText(cantica::kSongFileSong, cantica::XmlProlog::write)),
              kMaxSongTextBytes);

    LeaderRig rig;
    TestFollower& f = rig.join();
    for (const cantica::SongRef& song : {huge, makeSong("After")}) {
        rig.dialogs.fileSong = song;
        rig.songs().addSongFromFile();
    }
    ASSERT_EQ(rig.actions(2), (A{1, 1}));
    // Each add reaches the follower as an entry, so "After" is at index 1 there too; and the
    // follower that joins later is told the same.
    const auto messages = f.messages();
    ASSERT_TRUE(LeaderMessageReader(messages[0]).songText());
    EXPECT_EQ(LeaderMessageReader(messages[0]).songText()->find(VLString("Huge")), -1);
    ASSERT_TRUE(LeaderMessageReader(messages[1]).songText());
    EXPECT_NE(LeaderMessageReader(messages[1]).songText()->find(VLString("After")), -1);
    const leadersync::SyncSnapshotPtr joiner = rig.broadcast().snapshot();
    ASSERT_EQ(joiner->songs.size(), 2u);
    EXPECT_EQ(*joiner->songs[0].text, *LeaderMessageReader(messages[0]).songText());
}

TEST(LeaderLive, CommandsDuringBlackoutAndSequenceEditing)
{
    LeaderRig rig;
    rig.songs().loadSongSet(rig.writeSet("a.songset", {makeSong("A"), makeSong("B")}), Remember::yes);
    TestFollower& f = rig.join();
    rig.live().onCommand(cuecaller::CMD_BLACKOUT);
    rig.live().onCommand(cuecaller::CMD_BLACKOUT);
    rig.live().onCommand(cuecaller::kSongButtonBase + 1);
    EXPECT_EQ(rig.actions(4), (A{13, 13, 3, 20}));
    EXPECT_EQ(field(f.messages()[1], kFieldValue), 0);
    EXPECT_TRUE(rig.windows.panesShown);
    // Sequence editing: only 22 and Escape; disabled buttons stay disabled.
    rig.live().onCommand(cuecaller::CMD_EDIT_SEQUENCE);
    EXPECT_FALSE(rig.windows.controls[1]);
    EXPECT_FALSE(rig.windows.songListEnabled);
    f.clear();
    rig.live().onCommand(cuecaller::kSongButtonBase);
    rig.live().onKey(VK_RIGHT, ShiftKey::released);
    rig.live().onChar(U'1', ShiftKey::released);
    EXPECT_EQ(rig.songs().selectedSong(), 1);
    rig.live().addSequenceBlock(2);
    rig.live().addSequenceBlock(1);
    EXPECT_EQ(rig.songs().songSet().entry(1).sequence(), VLString("V2,C1"));
    rig.live().onKey(VK_ESCAPE, ShiftKey::released);
    EXPECT_FALSE(rig.live().editingSequence());
    EXPECT_TRUE(rig.windows.controls[1]);
    EXPECT_FALSE(rig.windows.controls[16]);
    EXPECT_TRUE(rig.windows.songListEnabled);
    EXPECT_EQ(f.count(), 0u);
}

TEST(LeaderLive, KeysCharactersCapoAndTranspose)
{
    LeaderRig rig;
    rig.live().onChar(U' ', ShiftKey::released); // empty set: nothing
    rig.live().onKey(VK_UP, ShiftKey::held);
    rig.songs().loadSongSet(rig.writeSet("a.songset", {makeSong("A"), makeSong("B"), makeSong("C")}), Remember::yes);
    TestFollower& f = rig.join();
    rig.live().onKey(VK_UP, ShiftKey::held); // Shift+Up on the first song: nothing
    rig.live().onChar(U'3', ShiftKey::released);
    rig.live().onKey(VK_DOWN, ShiftKey::held); // Shift+Down on the last: nothing
    rig.live().onKey(VK_RIGHT, ShiftKey::released); // wraps to the first
    EXPECT_EQ(rig.songs().selectedSong(), 0);
    rig.live().onKey(VK_LEFT, ShiftKey::released);
    EXPECT_EQ(rig.songs().selectedSong(), 2);
    rig.live().onKey(VK_ESCAPE, ShiftKey::released); // clears the selection
    rig.live().onKey(VK_RIGHT, ShiftKey::released); // goes on after the song selected last
    EXPECT_EQ(rig.songs().selectedSong(), 0);
    EXPECT_EQ(rig.actions(10), (A{3, 20, 3, 20, 3, 20, 3, 20, 3, 20}));
    // Capo 0..13 and local transpose -11..11, never sent.
    f.clear();
    auto& entry = rig.songs().songSet().entry(0);
    for (int i = 0; i < 20; ++i) {
        rig.live().onChar(U']', ShiftKey::released);
        rig.live().onChar(U'>', ShiftKey::released);
    }
    EXPECT_EQ(entry.capo(), 13);
    EXPECT_EQ(entry.localTranspose(), 11);
    for (int i = 0; i < 30; ++i) {
        rig.live().onCommand(cuecaller::CMD_CAPO_DOWN);
        rig.live().onChar(U',', ShiftKey::released);
    }
    EXPECT_EQ(entry.capo(), 0);
    EXPECT_EQ(entry.localTranspose(), -11);
    rig.songs().selectProfile(cantica::SongDisplayProfile::getProfileIndex("CueWords", 1), ProfileDefaults::keep);
    rig.live().onChar(U']', ShiftKey::released);
    EXPECT_EQ(entry.capo(), 0);
    // Transpose 11 -> 12 sends 4 with 1.
    entry.transpose(11);
    rig.live().onChar(U'+', ShiftKey::released);
    EXPECT_EQ(entry.transpose(), 12);
    EXPECT_EQ(rig.actions(1), (A{4}));
    EXPECT_EQ(field(f.messages()[0], kFieldValue), 1);
    EXPECT_EQ(rig.broadcast().snapshot()->songs[0].transpose, 1);
}

TEST(LeaderLive, BlocksStepAcrossSongs)
{
    LeaderRig rig;
    rig.songs().loadSongSet(rig.writeSet("a.songset", {makeSong("A"), makeSong("B")}), Remember::yes);
    TestFollower& f = rig.join();
    rig.live().onKey(VK_F1 + 7, ShiftKey::released); // block mode
    rig.songs().selectSong(1, Remember::yes);
    ASSERT_TRUE(f.waitForCount(3));
    f.clear();
    const size_t blocks = rig.songs().sequence().size();
    ASSERT_GT(blocks, 0u);
    for (size_t i = 0; i < blocks; ++i)
        rig.live().nextBlock();
    rig.live().nextBlock(); // past the last block: the first block of the first song
    EXPECT_EQ(rig.songs().selectedSong(), 0);
    EXPECT_EQ(rig.songs().selectedBlock(), rig.songs().sequence()[0]);
    rig.live().previousBlock(); // back into the last block of the last song
    EXPECT_EQ(rig.songs().selectedSong(), 1);
    EXPECT_EQ(rig.songs().sequencePosition(), static_cast<int>(rig.songs().sequence().size()) - 1);
    const auto got = rig.actions(blocks + 6);
    EXPECT_EQ(got[blocks], 3);
    EXPECT_EQ(got[blocks + 2], 6);
    EXPECT_EQ(rig.broadcast().snapshot()->blockMode, true);
}

TEST(LeaderLive, EscapeBlacksOutWithoutASelectionOrWithShift)
{
    LeaderRig rig;
    rig.songs().loadSongSet(rig.writeSet("a.songset", {makeSong("A")}), Remember::yes);
    struct Case {
        int select;
        ShiftKey shift;
        bool blackout;
    } cases[] = {{0, ShiftKey::released, false}, {-1, ShiftKey::released, true}, {0, ShiftKey::held, true}};
    for (const Case& c : cases) {
        rig.live().blackoutOff();
        rig.songs().selectSong(c.select, Remember::yes);
        rig.live().onKey(VK_ESCAPE, c.shift);
        EXPECT_EQ(rig.live().blackout(), c.blackout);
        EXPECT_EQ(rig.windows.panesShown, !c.blackout);
    }
}

TEST(LeaderSongSet, CreateSongRemovesItsFile)
{
    LeaderRig rig;
    std::filesystem::create_directories(rig.path("db/Song Files"));
    ASSERT_EQ(rig.songDB.open(VLString(rig.path("db"))), VL_STATUS_SUCCESS);
    rig.songs().createSong();
    ASSERT_EQ(rig.dialogs.editedPaths.size(), 1u);
    EXPECT_EQ(vell::VLFilename::getFolder(rig.dialogs.editedPaths[0]), rig.songDB.newSongsDir());
    EXPECT_TRUE(rig.dialogs.editedPaths[0].endsWith(VLString(".song")));
    EXPECT_FALSE(std::filesystem::exists(rig.dialogs.editedPaths[0].toUtf8()));
    EXPECT_EQ(rig.songs().songSet().size(), 0);
}

// The program ends while the editor has the new song open (a stop signal ends the wait): the
// file is left to the editor, and the next open of the database takes in what it saved.
TEST(LeaderSongSet, CreateEndedByTheProgramsEndLeavesTheNewSongToTheEditor)
{
    LeaderRig rig;
    std::filesystem::create_directories(rig.path("db/Song Files"));
    ASSERT_EQ(rig.songDB.open(VLString(rig.path("db"))), VL_STATUS_SUCCESS);
    // An editor that still runs as the program ends: a process of its own holding the editor's
    // lock beside the song.
    std::unique_ptr<cantica_testing::EditLockHolder> stillOpen;
    rig.dialogs.whileEditing = [&](const VLString& path) {
        stillOpen = std::make_unique<cantica_testing::EditLockHolder>(path);
        EXPECT_TRUE(stillOpen->holding());
    };
    rig.songs().createSong();
    ASSERT_EQ(rig.dialogs.editedPaths.size(), 1u);
    const VLString path = rig.dialogs.editedPaths[0];
    EXPECT_TRUE(std::filesystem::exists(path.toUtf8()));
    EXPECT_EQ(rig.songs().songSet().size(), 0);

    cantica::Song song;
    song.info().setTitle(VLString("Saved Later"));
    ASSERT_EQ(song.saveToFile(path, 1), VL_STATUS_SUCCESS);
    ASSERT_NE(stillOpen, nullptr);
    stillOpen->end();
    ASSERT_EQ(rig.songDB.open(VLString(rig.path("db"))), VL_STATUS_SUCCESS);
    EXPECT_NE(rig.songDB.findEntryByFilename(VLString("Saved Later.song")), nullptr);
    EXPECT_FALSE(std::filesystem::exists(path.toUtf8()));
}

TEST(LeaderStartup, ArgumentsWinOverTheStoredSet)
{
    const auto exists = [](const VLString& p) { return p == VLString("/sets/with blank.songset") || p == VLString("/s.songset"); };
    struct Case {
        std::vector<VLString> args;
        const char* stored;
        VLString path;
        bool remember;
        int song;
    } cases[] = {
        {{"Cuecaller", "--x", "/sets/with blank.songset"}, "/s.songset", "/sets/with blank.songset", true, 0},
        {{"Cuecaller"}, "/s.songset", "/s.songset", false, 3},
        {{"Cuecaller", "/gone"}, "/gone.songset", "", false, 3},
    };
    for (const Case& c : cases) {
        const auto got = cuecaller::chooseStartupSet(c.args, VLString(c.stored), 3, exists);
        EXPECT_EQ(got.path, c.path);
        EXPECT_EQ(got.remember, c.remember);
        EXPECT_EQ(got.selectSong, c.song);
    }
    ensureProfiles();
    EXPECT_EQ(cuecaller::startupProfileIndex("no such profile"), 0);
    EXPECT_EQ(cuecaller::startupProfileIndex("CueWords"), cantica::SongDisplayProfile::getProfileIndex("CueWords", 1));
}

} // namespace
