// The chord element: construction, re-parsing, transposition and its own measure and draw.
#include "editorchord.h"

#include <Cantica/ui/songfonts.h>

#include <Trellis/xdc.h>

namespace versewright {

namespace {

// Measuring and drawing share ownText and the same profile font, so the size stored is that of the
// text painted. Parsing, spelling and note arithmetic stay with cantica::SongChord; this layer
// adds the changed flag and the place on screen.
constexpr int kChordStyle = 9;

vell::VLString ownText(const EditorChord& chord, const cantica::SongDisplayProfile& profile)
{
    // The capo goes in negated: a capo at 2 passes -2.
    return chord.toString(-profile.capoPosition(), profile.capoChordsInBrackets());
}

} // namespace

EditorChord::EditorChord(const vell::VLString& chordText, int offset) : cantica::SongChord(chordText, offset) {}

EditorChord::EditorChord(const cantica::SongChord& chord) : cantica::SongChord(chord) {}

EditorChord::EditorChord(const EditorChord& other) = default;

EditorChord& EditorChord::operator=(const EditorChord& other) = default;

EditorChord::~EditorChord() = default;

EditorChord& EditorChord::operator=(const vell::VLString& chordText)
{
    // Only the chord part is assigned; owner, size, rect and the changed flag are not touched.
    cantica::SongChord::operator=(chordText);
    return *this;
}

void EditorChord::transpose(int semitones)
{
    cantica::SongChord::transpose(semitones);
    // The owning line's override also sets layoutDirty.
    setModified(true);
}

CSize EditorChord::measure(XDC& dc, const CRect&, cantica::SongDisplayProfile* profile)
{
    GFont font = profile->getFont(kChordStyle, 1.0);
    font.select(dc);
    size = dc.GetTextExtent(ownText(*this, *profile));
    setModified(false);
    return size;
}

void EditorChord::draw(XDC& dc, const CRect& target, cantica::SongDisplayProfile* profile)
{
    rect = target;
    GFont font = profile->getFont(kChordStyle, 1.0);
    font.select(dc);
    CRect box = target;
    dc.drawText(ownText(*this, *profile), box, 0);
}

} // namespace versewright
