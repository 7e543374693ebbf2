// Songs and leader messages for the followers' tests.
#ifndef FOLLOWERCORE_TESTS_FOLLOWERTESTSUPPORT_H
#define FOLLOWERCORE_TESTS_FOLLOWERTESTSUPPORT_H

#include <LeaderSync/leaderprotocol.h>

#include <Cantica/enumnames.h>
#include <Cantica/song.h>
#include <Cantica/songdisplayprofile.h>
#include <Cantica/songfiletype.h>

#include <memory>
#include <string>

namespace followertest {

/* A one-line song in the ".song" form: title, key and a chord over its first word. */
inline vell::VLString songText(const std::string& title, const std::string& key = "C", const std::string& chord = "C")
{
    cantica::Song song;
    song.info().setTitle(vell::VLString(title));
    song.info().setKey(vell::VLString(key));
    auto section = std::make_unique<cantica::SongSection>(cantica::kSectionVerse);
    auto line = std::make_unique<cantica::SongLine>();
    line->setText(vell::VLString("Hallelujah to the king"));
    line->addChord(cantica::SongChord(vell::VLString(chord), 0));
    section->addLine(std::move(line));
    song.addSection(std::move(section));
    song.generateSectionIDs();
    return song.saveToText(cantica::kSongFileSong, cantica::XmlProlog::write);
}

inline vell::VLMsg addSong(const std::string& title, const std::string& key = "C")
{
    return leadersync::buildAddSong(songText(title, key, key));
}

inline vell::VLMsg action(int32_t code, int32_t index, int32_t value)
{
    return leadersync::buildLeaderMessage(code, index, value);
}

/* A profile whose capo default is key + 1 and local transpose default -(key + 1) for every key,
 * so a test sees which key the defaults were taken from. */
inline cantica::SongDisplayProfile capoProfile()
{
    cantica::SongDisplayProfile profile;
    profile.useBuiltInKeyTables(false, false);
    for (int key = 0; key < cantica::SongDisplayProfile::kKeyCount; ++key) {
        profile.defaultCapoPosition(key, key + 1);
        profile.defaultLocalTranspose(key, -(key + 1));
    }
    return profile;
}

} // namespace followertest

#endif
