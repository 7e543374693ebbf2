// Recording stand-ins for the leader's windows and dialogs, and a leader on loopback with a
// real follower server and a test follower.
#ifndef CUECALLER_TESTS_LEADERFAKES_H
#define CUECALLER_TESTS_LEADERFAKES_H

#include <Cuecaller/controllers/leaderports.h>
#include <Cuecaller/cuecaller.h>

#include "leadertestsupport.h"

#include <Cantica/songdatabase.h>
#include <Cantica/songdisplayprofile.h>
#include <Cantica/songsection.h>
#include <Hearth/appconfig.h>
#include <LeaderSync/leaderprotocol.h>
#include <vellrt/vlsocket.h>

#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <string>

namespace leadertest {

struct FakeWindows : cuecaller::LeaderWindows {
    FakeWindows() = default;
    // As the real windows are made: over the configuration.
    explicit FakeWindows(util::VLAppConfig&) {}
    void refreshSongList() override { ++listRefreshes; }
    void selectSongButton(int index) override { selectedButton = index; }
    void updateSongButton(int index) override { updatedButtons.push_back(index); }
    void enableSongList(bool enabled) override { songListEnabled = enabled; }
    void showSong(const cantica::SongRef& song, const cantica::SongDisplaySettings& s) override
    {
        shown = song;
        settings = s;
    }
    void highlightBlock(int block, int) override { highlighted.push_back(block); }
    void enableHighlightFade(bool enabled) override { fade = enabled; }
    int findBlockIndexById(const vell::VLString& id) const override
    {
        // The condition tests shown first, so with no song shown the loop is skipped and the
        // result is -1. If two sections had the same id, the first would win.
        for (int i = 0; shown && i < shown->getSectionCount(); ++i)
            if (shown->getSection(i)->id() == id)
                return i;
        return -1;
    }
    void setProfileName(const vell::VLString& name) override { profileName = name; }
    void setTimeSignature(int bpm, int) override { tempo = bpm; }
    int beatTempo() const override { return tempo; }
    std::vector<int> controlIds() const override
    {
        std::vector<int> ids;
        // The map is ordered by key, so the ids come out ascending whatever order they were added
        // in.
        for (const auto& [id, on] : controls)
            ids.push_back(id);
        return ids;
    }
    // An id that is not in the map throws here, while enableControl adds it.
    bool isControlEnabled(int id) const override { return controls.at(id); }
    void enableControl(int id, bool enabled) override { controls[id] = enabled; }
    void setSwitchButton(cuecaller::SwitchButton b, const vell::VLString&, uint32_t fill) override
    {
        fills[static_cast<int>(b)] = fill;
    }
    void setTitle(const vell::VLString& t) override { title = t; }
    void hidePanes() override { panesShown = false; }
    void showPanes() override { panesShown = true; }
    void toggleFullScreen() override { ++fullScreenToggles; }

    int listRefreshes = 0;
    int selectedButton = -1;
    std::vector<int> updatedButtons;
    bool songListEnabled = true;
    cantica::SongRef shown;
    cantica::SongDisplaySettings settings;
    std::vector<int> highlighted;
    bool fade = true;
    vell::VLString profileName;
    int tempo = 0;
    // Controls 4 and 16 start disabled, so putting back an earlier state gives a different result
    // from enabling everything.
    std::map<int, bool> controls{{1, true}, {3, true}, {4, false}, {6, true}, {8, true}, {16, false}, {22, true}};
    std::map<int, uint32_t> fills;
    vell::VLString title;
    bool panesShown = true;
    int fullScreenToggles = 0;
};

// Each answer is read when its dialog is asked for, so a test sets the fields before the call that
// leads there. With nothing set, both questions are answered Yes, the profile choice is -1 and the
// editor reports no change.
struct FakeDialogs : cuecaller::LeaderDialogs {
    cuecaller::SaveAnswer askSave(const vell::VLString&) override
    {
        // The count is raised and the hook run before the answer is read, so the hook can look at
        // the state behind an open question and even change the answer.
        ++questions;
        if (whileAskingToSave)
            whileAskingToSave();
        return answer;
    }
    cuecaller::SaveAnswer askReplaceChangedFile(const vell::VLString& path) override
    {
        ++changedFileQuestions;
        if (whileAskingAboutChange)
            whileAskingAboutChange(path);
        return changedFileAnswer;
    }
    vell::VLString chooseSongSetToOpen(const vell::VLString&) override { return openPath; }
    vell::VLString chooseSongSetToSave(const vell::VLString&) override { return savePath; }
    cantica::SongRef loadSongFile(const vell::VLString&) override { return fileSong; }
    cantica::SongRef pickDatabaseSong() override { return databaseSong; }
    int chooseProfile(int) override { return profileChoice; }
    bool editSongFile(const vell::VLString& path) override
    {
        // The path is recorded first, then the hook can rewrite the file on disk, and only then
        // does the caller learn whether anything changed.
        editedPaths.push_back(path);
        if (whileEditing)
            whileEditing(path);
        return editorChanges;
    }
    void showError(const vell::VLString& message) override { errors.push_back(message); }

    cuecaller::SaveAnswer answer = cuecaller::SaveAnswer::Yes;
    int questions = 0;
    std::function<void()> whileAskingToSave; // runs while the save-changes question is open
    cuecaller::SaveAnswer changedFileAnswer = cuecaller::SaveAnswer::Yes;
    int changedFileQuestions = 0;
    std::function<void(const vell::VLString& path)> whileAskingAboutChange; // runs while it is asked
    vell::VLString openPath, savePath;
    cantica::SongRef fileSong, databaseSong;
    int profileChoice = -1;
    bool editorChanges = false;
    std::function<void(const vell::VLString& path)> whileEditing; // runs in place of the editor
    std::vector<vell::VLString> editedPaths;
    std::vector<vell::VLString> errors;
};

// A TCP port of loopback that was free a moment ago, for a leader started with its port setting.
inline uint16_t freePort()
{
    // Port 0 lets the system pick a free port. The number is read while the probe still exists, as
    // the return value is computed before locals are destroyed.
    vell::VLTcpSocket probe;
    EXPECT_EQ(probe.listen(vell::VLString("127.0.0.1"), 0), VL_STATUS_SUCCESS);
    return probe.localPort();
}

// A song with sections V1, C1, V2 and the given key and tempo.
inline cantica::SongRef makeSong(const char* title, const char* key = "G", int tempo = 0)
{
    cantica::Song song;
    song.info().setTitle(vell::VLString(title));
    song.info().setKey(vell::VLString(key));
    // A tempo of 0 means none: the song then has no tempo attribute at all, rather than one
    // reading "0".
    if (tempo)
        song.info().setAttribute("tempo", vell::VLString::number(tempo));
    // Type 1 is a verse and type 2 a chorus. The ids are generated after the loop, when all three
    // sections exist, so the last one can be counted as the second verse.
    for (int type : {1, 2, 1})
        song.addSection(std::make_unique<cantica::SongSection>(type));
    song.generateSectionIDs();
    return cantica::SongRef(std::move(song));
}

inline void usePrivateRegistry()
{
    // A directory set from outside is kept. This also makes later calls do nothing, since the
    // first one sets the variable, so all rigs of one process share a registry directory.
    if (const char* set = std::getenv("VL_REGISTRY_DIR"); set && *set)
        return;
    // A writable array, because mkdtemp replaces the six X characters in place.
    char pattern[] = "/tmp/cuecaller-registryXXXXXX";
    ::setenv("VL_REGISTRY_DIR", ::mkdtemp(pattern), 1);
}

// The profile list holds "Chords" (chords shown, capo 2 by default in G) and "Words".
inline void ensureProfiles()
{
    // Looking for the first profile is enough, as both are added together below. Without this
    // check every further rig in the process would add them again.
    if (cantica::SongDisplayProfile::getProfileIndex("CueChords", 1) >= 0)
        return;
    cantica::SongDisplayProfile chords;
    chords.create("CueChords", "Chords", 1, cantica::SongDisplayProfile::kShowWords | cantica::SongDisplayProfile::kShowChords,
                  12, 6, false, false, false);
    // Key 7 is G here, the default key of makeSong, so a song made without a key argument meets
    // the default capo.
    chords.defaultCapoPosition(7, 2);
    cantica::SongDisplayProfile::addProfile(chords);
    cantica::SongDisplayProfile words;
    words.create("CueWords", "Words", 1, cantica::SongDisplayProfile::kShowWords, 12, 6, false, false, false);
    cantica::SongDisplayProfile::addProfile(words);
}

// A leader with a real follower server on loopback and a temporary folder; its windows are
// the recording stand-ins or the real main window.
template <class Windows>
struct BasicLeaderRig {
    // The comma expression sets the registry directory before config is constructed. The
    // application posts its tasks through the lambda into owner, so nothing posted runs until the
    // test pumps that queue.
    BasicLeaderRig()
        : config((usePrivateRegistry(), vell::VLString("CuecallerTest"))),
          app(config, songDB, windows, dialogs, [this](std::function<void()> task) { return owner.post(std::move(task)); },
              loopbackOptions())
    {
        // Must come before selectProfile below, which looks up "CueChords" by its index in the
        // list.
        ensureProfiles();
        // The registry directory can be shared with earlier rigs, so options they left behind are
        // removed.
        config.removeRegistryKey(vell::VLString("options/Cuecaller"));
        char pattern[] = "/tmp/cuecaller-testXXXXXX";
        folder = ::mkdtemp(pattern);
        app.followerServer().start();
        owner.runPending();
        songs().selectProfile(cantica::SongDisplayProfile::getProfileIndex("CueChords", 1), cuecaller::ProfileDefaults::keep);
    }
    ~BasicLeaderRig()
    {
        // The follower goes first, while the server it is connected to still exists.
        follower.reset();
        std::error_code error;
        // The overload with an error code does not throw on a file system error, which matters in
        // a destructor.
        std::filesystem::remove_all(folder, error);
    }
    cuecaller::LeaderSongSet& songs() { return app.controller().songs(); }
    cuecaller::LeaderLive& live() { return app.controller().live(); }
    cuecaller::LeaderBroadcast& broadcast() { return app.controller().broadcast(); }

    // A follower that has its whole sync of n songs.
    TestFollower& join()
    {
        // Joining again replaces the earlier follower, and the wait below expects the server to
        // count exactly one.
        follower = std::make_unique<TestFollower>(app.followerServer().port());
        EXPECT_TRUE(follower->connected());
        size_t syncLength = 0;
        // Counts the messages of the current snapshot. The lambda returns true each time so that
        // the walk goes on to the end.
        forEachSyncMessage(*broadcast().snapshot(), [&](const vell::VLMsg&) { return ++syncLength, true; });
        // The owner queue is pumped while waiting, because the application's tasks run only from
        // there.
        EXPECT_TRUE(owner.runUntil(
            [&] { return app.followerServer().followerCount() == 1 && follower->count() >= syncLength; }));
        // Drops the sync, so that actions later counts only what was sent after joining.
        follower->clear();
        return *follower;
    }
    // The actions the follower received after the last clear, once n arrived.
    std::vector<int32_t> actions(size_t n)
    {
        // Needs an earlier join, as the follower is null until then.
        EXPECT_TRUE(follower->waitForCount(n)) << follower->count();
        return follower->actions();
    }
    std::string path(const char* name) const { return (std::filesystem::path(folder) / name).string(); }
    // A set file of the given songs (embedded) with the given tempos.
    vell::VLString writeSet(const char* name, std::vector<cantica::SongRef> songs, std::vector<int> tempos = {})
    {
        cantica::SongSet set;
        for (size_t i = 0; i < songs.size(); ++i) {
            // The reference is used only before the next add. Tempos are matched by position: two
            // songs with tempos {96} give the first entry 96 and leave the second without a call.
            auto& entry = set.add(songs[i], cantica::SongOwnership::owned, cantica::SongOrigin::file);
            if (i < tempos.size())
                entry.tempo(tempos[i]);
        }
        const vell::VLString p(path(name));
        EXPECT_EQ(set.saveToFile(p, cantica::OwnSongs::embedded), 0);
        return p;
    }

    // The member order matters. The application refers to config, songDB, windows and dialogs and
    // posts into owner, so it is declared after them and destroyed before them.
    OwnerQueue owner;
    util::VLAppConfig config;
    cantica::SongDatabase songDB;
    Windows windows{config};
    FakeDialogs dialogs;
    cuecaller::Cuecaller app;
    std::unique_ptr<TestFollower> follower;
    std::string folder;
};

using LeaderRig = BasicLeaderRig<FakeWindows>;

} // namespace leadertest

#endif
