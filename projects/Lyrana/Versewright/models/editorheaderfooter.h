/* EditorHeader and EditorFooter: the lines the editor shows above the first section (key with
 * capo, play sequence) and below the last (author, copyright, reference), from the song's
 * information. */
#ifndef VERSEWRIGHT_MODELS_EDITORHEADERFOOTER_H
#define VERSEWRIGHT_MODELS_EDITORHEADERFOOTER_H

#include <Versewright/models/editorelement.h>

#include <Trellis/gfont.h>

#include <vellrt/vlstring.h>

#include <vector>

namespace cantica {
class SongInfo;
}

namespace versewright {

class EditorHeader : public EditorElement {
public:
    struct TextLine {
        vell::VLString text;
        GFont font;
        CSize size;
    };

    EditorHeader(cantica::SongInfo* info, EditorElement* songOwner);

    // Rebuilds lines: the key (with the capo key when the profile shows chords and a capo is
    // set) and, for a song, the play sequence.
    CSize measure(XDC& dc, const CRect& available, cantica::SongDisplayProfile* profile) override;
    // Draws the lines from the target's top; records no rectangle.
    void draw(XDC& dc, const CRect& target, cantica::SongDisplayProfile* profile) override;

    // The key text of the header for a profile ("E", "Capo 2: D (E)", "E (Capo 2: D)").
    static vell::VLString keyText(const cantica::SongInfo& info, const cantica::SongDisplayProfile& profile);

    cantica::SongInfo* info; // the song's, not owned
    std::vector<TextLine> lines;
};

class EditorFooter : public EditorElement {
public:
    EditorFooter(cantica::SongInfo* info, EditorElement* songOwner);

    CSize measure(XDC& dc, const CRect& available, cantica::SongDisplayProfile* profile) override;
    // Draws against the bottom of the target.
    void draw(XDC& dc, const CRect& target, cantica::SongDisplayProfile* profile) override;

    cantica::SongInfo* info; // the song's, not owned
};

} // namespace versewright

#endif
