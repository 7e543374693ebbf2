// Small songs and profiles for the layout tests: every style of a profile has one size, so
// that with the fixed-advance measurer a character is that many pixels wide.
#ifndef STANZAVIEW_TESTS_SONGFIXTURES_H
#define STANZAVIEW_TESTS_SONGFIXTURES_H

#include <Cantica/enumnames.h>
#include <Cantica/song.h>
#include <Cantica/songdisplayprofile.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace fixtures {

/* Every style at size points (minimum minimum, maximum 200), black text on a white page,
 * the built-in key names and spellings. */
inline cantica::SongDisplayProfile makeProfile(int flags, double size = 10.0, double minimum = 10.0)
{
    cantica::SongDisplayProfile profile;
    for (int i = 0; i < cantica::kStyleCount; ++i) {
        cantica::SongTextStyle& style = profile.style(i);
        style.pointSize(size);
        style.minPointSize(minimum);
        style.maxPointSize(200.0);
    }
    profile.flags(flags);
    profile.pageBackgroundColor(0xFFFFFF);
    for (int i = 0; i < cantica::SongDisplayProfile::kLineColorCount; ++i)
        profile.setLineColor(i, 0x000000);
    profile.useBuiltInKeyTables(false, false);
    return profile;
}

struct ChordAt {
    const char* name;
    int offset;
};

inline std::unique_ptr<cantica::SongLine> makeLine(const char* text, std::vector<ChordAt> chords = {})
{
    auto line = std::make_unique<cantica::SongLine>();
    line->setText(text);
    for (const ChordAt& chord : chords)
        line->addChord(cantica::SongChord(chord.name, chord.offset));
    return line;
}

/* A section of the type with the lines, named id. */
inline std::unique_ptr<cantica::SongSection> makeSection(int type, const char* id, std::vector<const char*> lines,
                                                         bool keepWithPrevious = false)
{
    auto section = std::make_unique<cantica::SongSection>(type);
    section->id(id);
    section->keepWithPrevious(keepWithPrevious);
    for (const char* text : lines)
        section->addLine(makeLine(text));
    return section;
}

/* blocks sections of lineCount lines "word word" each. */
inline cantica::Song makeUniformSong(int blocks, int lineCount)
{
    cantica::Song song;
    for (int b = 0; b < blocks; ++b) {
        std::vector<const char*> lines(size_t(lineCount), "word word");
        song.addSection(makeSection(cantica::kSectionVerse, ("V" + std::to_string(b + 1)).c_str(), lines));
    }
    return song;
}

} // namespace fixtures

#endif
