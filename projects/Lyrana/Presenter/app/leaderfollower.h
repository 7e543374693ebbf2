// The leaders seen through discovery, Select Leader, and the messages of the followed leader:
// its song set mirrored in the leader songs and in the playlist's leader items. The first
// leader seen is followed automatically; what it sends is capped and range-checked.
// Threads: the window thread unless a function says otherwise (presenterrules.h).
#ifndef PRESENTER_APP_LEADERFOLLOWER_H
#define PRESENTER_APP_LEADERFOLLOWER_H

#include <Cantica/songset.h>
#include <TesselBase/connection.h>

#include <vellrt/vlmsg.h>
#include <vellrt/vlstring.h>

#include <mutex>
#include <vector>

class LeaderListener;
class QWidget;

namespace cantica {
class SongConfig;
}

namespace presenter {

class IPresenter;
class PresenterDialogs;

class LeaderFollower {
public:
    // At most this many songs are mirrored from a leader; more are dropped.
    static constexpr int kMaxLeaderSongs = 1000;
    // Leader transpositions outside this many semitones either way are refused.
    static constexpr int kMaxTranspose = 11;

    // app: the playlist and live views the leader's changes reach; dialogs: Select Leader's
    // list; store and optionsKey: where the chosen leader is remembered.
    LeaderFollower(IPresenter& app, PresenterDialogs& dialogs, cantica::SongConfig& store, vell::VLString optionsKey);
    LeaderFollower(const LeaderFollower&) = delete;
    LeaderFollower& operator=(const LeaderFollower&) = delete;

    // The listener that connects to the followed leader, while it runs; null before start-up
    // and once it is gone.
    void setListener(LeaderListener* listener) noexcept { m_listener = listener; }
    LeaderListener* listener() const noexcept { return m_listener; }

    // A leader came or went: the first one known is followed; when the followed one goes, the
    // next one known is.
    void addLeader(const Connection& connection);
    void removeLeader(const Connection& connection);
    // Any thread: a copy of the leaders seen through discovery, in the order seen.
    std::vector<Connection> leaders() const;
    bool leadersKnown() const;
    // The list of leaders over parent; the one chosen is remembered and followed.
    void selectLeader(QWidget* parent);

    // A followed leader's message, valid during the call.
    void onLeaderMessage(const vell::VLMsg& message);
    // The connection to the followed leader came up or went down: what the leader marked
    // (its song and section) is no longer known, until it tells again.
    void onLeaderConnection(bool connected);
    const cantica::SongSet& leaderSongs() const noexcept { return m_leaderSongs; }
    // The mirrored songs in the leader's order.
    std::vector<cantica::SongRef> leaderSongList() const;
    int leaderSelectedSong() const noexcept { return m_leaderSelected; }
    bool leaderBulk() const noexcept { return m_leaderBulk; }
    void clearLeaderSongs() { m_leaderSongs.clear(); }

private:
    // The leader's song from a message (text, else file bytes read in memory); empty when none.
    static cantica::SongRef songFromMessage(const vell::VLMsg& message);
    void leaderAddSong(const vell::VLMsg& message);
    void leaderReplaceSong(const vell::VLMsg& message);

    IPresenter& m_app;
    PresenterDialogs& m_dialogs;
    cantica::SongConfig& m_store;
    const vell::VLString m_optionsKey;
    LeaderListener* m_listener = nullptr;

    bool m_leaderBulk = false;
    cantica::SongSet m_leaderSongs;
    int m_leaderSelected = -1;
    mutable std::mutex m_leadersMutex; // guards m_leaders
    std::vector<Connection> m_leaders;
};

} // namespace presenter

#endif
