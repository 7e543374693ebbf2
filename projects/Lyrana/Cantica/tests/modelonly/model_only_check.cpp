// Built from the song model's sources and the runtime alone, without the song file code and
// the XML library: a const shared song laid out with a display profile must need neither, as
// the layout engine and the display threads do. It also fails to compile when a model header
// starts to include the file code.
#include <Cantica/cantica.h>
#include <Cantica/chordline.h>
#include <Cantica/enumnames.h>
#include <Cantica/guihooks.h>
#include <Cantica/keys.h>
#include <Cantica/keytables.h>
#include <Cantica/notes.h>
#include <Cantica/song.h>
#include <Cantica/songbook.h>
#include <Cantica/songchord.h>
#include <Cantica/songdisplayprofile.h>
#include <Cantica/songinfo.h>
#include <Cantica/songline.h>
#include <Cantica/songref.h>
#include <Cantica/songreference.h>
#include <Cantica/songsection.h>
#include <Cantica/songtextstyle.h>

#if defined(CANTICA_SONGFILE_H) || defined(CANTICA_SONGFILETYPE_H) || defined(CANTICA_SONGXML_H)     \
    || defined(CANTICA_SONGTEXT_H) || defined(CANTICA_SONGSNG_H) || defined(CANTICA_OPENSONG_H)      \
    || defined(CANTICA_TUNEWISE_H) || defined(CANTICA_INTERNAL_SONGFILEHELPERS_H)                   \
    || defined(MARKLOOM_XMLNODE_H) || defined(MARKLOOM_XMLFILE_H) || defined(MARKLOOM_XMLOBJECT_H)     \
    || defined(CANTICA_SONGCONFIG_H) || defined(HEARTH_APPCONFIG_H)
#error "a song model header includes the song file or configuration code"
#endif

#include <cstdio>
#include <memory>
#include <string>

using namespace cantica;

namespace {

// What a layout engine does with its input, in small: reads a const song and a profile and
// gives each line as its chords (spelled by the profile, transposed) over its lyric.
std::string chordSheet(const Song& song, const SongDisplayProfile& profile, int transpose)
{
    std::string sheet;
    for (int s = 0; s < song.getSectionCount(); ++s) {
        const SongSection* section = song.getSection(s);
        sheet += "[" + section->id().toUtf8() + "]\n";
        for (int l = 0; l < section->getLineCount(); ++l) {
            const SongLine* line = section->getLine(l);
            std::string chords;
            for (int c = 0; c < line->getChordCount(); ++c) {
                const SongChord* chord = line->getChord(c);
                const size_t offset = static_cast<size_t>(chord->offset());
                if (chords.size() < offset)
                    chords.append(offset - chords.size(), ' ');
                else if (!chords.empty())
                    chords += ' ';
                chords += chord->getDisplayString(&profile, transpose, 0, 0).toUtf8();
            }
            if (!chords.empty())
                sheet += chords + "\n";
            sheet += line->text().toUtf8() + "\n";
        }
    }
    return sheet;
}

SongRef makeSong()
{
    Song song;
    auto verse = std::make_unique<SongSection>(kSectionVerse);
    auto line = std::make_unique<SongLine>();
    line->setText("Amazing grace");
    line->addChord(SongChord("G", 0));
    line->addChord(SongChord("Em7", 8));
    verse->addLine(std::move(line));
    song.addSection(std::move(verse));
    song.generateSectionIDs();
    return SongRef(std::move(song));
}

} // namespace

int main()
{
    SongDisplayProfile profile;
    profile.useBuiltInKeyTables(false, false);
    profile.showChords(true);
    const SongRef shared = makeSong();
    const SongRef display = shared; // a second holder, as a display thread would keep
    const std::string sheet = chordSheet(*display, profile, 2);
    const std::string expected = "[V1]\nA       F#m7\nAmazing grace\n";
    if (sheet != expected) {
        std::fprintf(stderr, "laid out:\n%s\nexpected:\n%s\n", sheet.c_str(), expected.c_str());
        return 1;
    }
    return 0;
}
