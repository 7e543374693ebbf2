/* EditorSection: one section of the editor's song (verse, chorus, ...) with its lines, its
 * properties as the song files keep them, and its layout: an information column on the left
 * (type and id, target, singers) beside the lines. */
#ifndef VERSEWRIGHT_MODELS_EDITORSECTION_H
#define VERSEWRIGHT_MODELS_EDITORSECTION_H

#include <Versewright/models/editorelement.h>
#include <Versewright/models/editorline.h>

#include <vellrt/vlstring.h>

#include <memory>
#include <vector>

namespace cantica {
class SongSection;
}

namespace versewright {

class EditorSection : public EditorElement {
public:
    EditorSection();
    // The song section's properties and a copy of each of its lines; the id stays empty.
    explicit EditorSection(const cantica::SongSection& section);
    EditorSection(const EditorSection&) = delete;
    EditorSection& operator=(const EditorSection&) = delete;
    ~EditorSection() override;

    // Destroys every line.
    void clear();
    int getLineCount() const noexcept { return int(lines.size()); }
    // Null out of range.
    EditorLine* getLine(int i) const;
    // The repeat count, at least 1.
    int repeat() const noexcept { return repeatCount < 1 ? 1 : repeatCount; }
    int hitTestLine(CPoint p, bool nearest) const;
    // The section takes the line (inserted before index, clamped to 0 .. count) and is marked
    // changed.
    EditorLine* insertLine(EditorLine* line, int index);
    EditorLine* addLine(EditorLine* line);
    // Takes line index out: destroyed (null returned) or handed to the caller, whose line
    // still names this section as owner. Marks the section changed.
    EditorLine* removeLine(int index, bool destroy);
    void transpose(int semitones);

    // The song file forms of the section (songwriter.cpp).
    vell::VLString writeToText(int fileType) const;

    CSize measure(XDC& dc, const CRect& available, cantica::SongDisplayProfile* profile) override;
    void draw(XDC& dc, const CRect& target, cantica::SongDisplayProfile* profile) override;

    vell::VLString id; // given by the song's renumbering, never taken from a file
    std::vector<std::unique_ptr<EditorLine>> lines;
    int type = 1;        // 1 Verse .. 8 Misc
    int singers = 0;     // singer code, 0 Default
    int target = 0;      // bits 1 Leader, 2 Band, 4 Audience; 0 all
    int repeatCount = 1; // below 2 no repeat
    int indent = 0;
    int spaceBefore = 0; // 0 none, 1 small, else large
    bool keepWithPrevious = false;
    // The 1-based positions at which the section was picked while the play sequence was edited
    // by hand; never written to files.
    std::vector<int> playOrder;

    // Layout results of the last measure.
    int labelWidth = 0;
    int valueWidth = 0;
    int rowHeight = 0;
    int blankWidth = 0;
    int indentWidth = 0;
    int repeatWidth = 0;

private:
    // The information column's fills and texts and the body's fill.
    void paintInformation(XDC& dc, const CRect& target, const cantica::SongDisplayProfile& profile);
};

} // namespace versewright

#endif
