/* EditorChord: one chord anchored at a character offset of an editor line; the chord part is
 * the song model's SongChord. Its rect is set by the line that draws it. */
#ifndef VERSEWRIGHT_MODELS_EDITORCHORD_H
#define VERSEWRIGHT_MODELS_EDITORCHORD_H

#include <Versewright/models/editorelement.h>

#include <Cantica/songchord.h>

#include <vellrt/vlstring.h>

namespace versewright {

class EditorChord : public EditorElement, public cantica::SongChord {
public:
    // Parses the text as the song model's chord does; no owner.
    EditorChord(const vell::VLString& chordText, int offset);
    explicit EditorChord(const cantica::SongChord& chord);
    EditorChord(const EditorChord& other);
    EditorChord& operator=(const EditorChord& other);
    ~EditorChord() override;

    // Parses root, suffix and bass again; the offset stays.
    EditorChord& operator=(const vell::VLString& chordText);

    // Moves the chord (wrapping notes into 0..11) and marks it, and so its line, changed.
    void transpose(int semitones);

    // The chord on its own, as the song model spells it for the profile's capo (style 9).
    CSize measure(XDC& dc, const CRect& available, cantica::SongDisplayProfile* profile) override;
    void draw(XDC& dc, const CRect& target, cantica::SongDisplayProfile* profile) override;

    const cantica::SongChord& chordPart() const noexcept { return *this; }
};

} // namespace versewright

#endif
