// Layout of the whole editor song: the header (key with capo, play sequence), the sections one
// below the other with a gap unless a section keeps with the previous one, and the footer
// (author, copyright, reference) against the bottom.
#include "editorsong.h"

#include <Cantica/ui/songfonts.h>

#include <Trellis/xdc.h>

#include <algorithm>

namespace versewright {

namespace {

using vell::VLString;

// Sizes and paints a song in two passes over the same parts. Measuring comes first: the header
// keeps its ready text lines with their fonts, while the footer keeps just its size and collects
// its texts again when drawn. Drawing then stacks the parts from their stored sizes, so it must
// follow a measure made with the same profile. The height of a verse-style blank is the gap
// between sections, and both passes decide on it by the same test, so a change to that test in one
// has to be made in the other.
constexpr int kVerseStyle = 1;
constexpr int kNumberStyle = 11;
constexpr int kReferenceStyle = 12;
constexpr int kCopyrightStyle = 13;
constexpr int kSongInfoStyle = 15;
constexpr int kKeyTextLimit = 39;

// Height of a blank in a style's font.
int blankHeight(XDC& dc, const cantica::SongDisplayProfile& profile, int style)
{
    GFont font = profile.getFont(style, 1.0);
    // Selecting changes the font that dc measures with, so callers select their own before they
    // measure or draw text.
    font.select(dc);
    return dc.GetTextExtent(VLString(u" ")).cy;
}

struct FooterText {
    VLString text;
    int style;
};

std::vector<FooterText> footerTexts(const cantica::SongInfo& info)
{
    std::vector<FooterText> texts;
    const FooterText candidates[] = {{info.author(), kCopyrightStyle},
                                     {info.copyright(), kCopyrightStyle},
                                     {info.getAttribute(VLString(u"reference")), kReferenceStyle}};
    for (const FooterText& candidate : candidates) {
        if (!candidate.text.isEmpty())
            texts.push_back(candidate);
    }
    return texts;
}

} // namespace

EditorHeader::EditorHeader(cantica::SongInfo* songInfo, EditorElement* songOwner) : info(songInfo)
{
    owner = songOwner;
}

// Gives the plain key name unless chords are shown, a capo is set and the song has a key. With a
// key named G, capo 2 and a capo key F the result is "G (Capo 2: F)", or "Capo 2: F (G)" when
// brackets are off. Either form is cut to 39 characters.
VLString EditorHeader::keyText(const cantica::SongInfo& songInfo, const cantica::SongDisplayProfile& profile)
{
    const VLString keyName = songInfo.keyName(0);
    const int capo = profile.capoPosition();
    // A song without a key has no capo key to name.
    if (!profile.showChords() || capo < 1 || !songInfo.hasKeyNote())
        return keyName.left(kKeyTextLimit);
    int note = 0;
    VLString suffix;
    songInfo.keyInfo(0, note, suffix, false);
    // A capo raises the pitch, so the chords are played in a key that many steps lower: note 7
    // with capo 2 asks for the name of note 5. The suffix of the song's key carries over
    // unchanged.
    const VLString capoKey = profile.getKeyName(note - capo) + suffix;
    const VLString text = profile.capoChordsInBrackets()
        ? VLString::format("%s (Capo %d: %s)", keyName.toUtf8().c_str(), capo, capoKey.toUtf8().c_str())
        : VLString::format("Capo %d: %s (%s)", capo, capoKey.toUtf8().c_str(), keyName.toUtf8().c_str());
    return text.left(kKeyTextLimit);
}

// Rebuilds the lines from nothing. Drawing uses these stored texts and fonts and ignores its own
// profile argument, so a later change of the info or profile shows only after another measure.
CSize EditorHeader::measure(XDC& dc, const CRect&, cantica::SongDisplayProfile* profile)
{
    lines.clear();
    size = CSize(0, 0);
    if (profile->showKey()) {
        const VLString key = keyText(*info, *profile);
        if (!key.isEmpty())
            lines.push_back({key, profile->getFont(kNumberStyle, 1.0), CSize()});
    }
    // The cast gives null when there is no owner or the owner is not an EditorSong; the sequence
    // line is then left out.
    if (const auto* song = dynamic_cast<const EditorSong*>(owner); song && profile->showSequence()) {
        const VLString text = VLString(song->autoSequence ? u"Auto" : u"Manual") + VLString(u" Play Sequence: ")
            + song->sequence;
        lines.push_back({text, profile->getFont(kSongInfoStyle, 1.0), CSize()});
    }
    for (TextLine& line : lines) {
        line.font.select(dc);
        line.size = dc.GetTextExtent(line.text);
        size.cx = std::max(size.cx, line.size.cx);
        size.cy += line.size.cy;
    }
    // This blank is what separates the header from the first section, since the song's draw adds
    // no gap there. Lines of 20 and 15 with a blank of 12 give 47; a header without lines stays at
    // 0.
    if (size.cy != 0)
        size.cy += blankHeight(dc, *profile, kNumberStyle);
    setModified(false);
    return size;
}

void EditorHeader::draw(XDC& dc, const CRect& target, cantica::SongDisplayProfile*)
{
    int top = target.top;
    for (TextLine& line : lines) {
        line.font.select(dc);
        CRect box(target.left, top, target.right, top + line.size.cy);
        dc.drawText(line.text, box, 0);
        top += line.size.cy;
    }
}

EditorFooter::EditorFooter(cantica::SongInfo* songInfo, EditorElement* songOwner) : info(songInfo)
{
    owner = songOwner;
}

CSize EditorFooter::measure(XDC& dc, const CRect&, cantica::SongDisplayProfile* profile)
{
    // The blank above the texts counts even when there are none, and draw skips the same height
    // before the first row.
    size = CSize(0, blankHeight(dc, *profile, kVerseStyle));
    for (const FooterText& text : footerTexts(*info)) {
        GFont font = profile->getFont(text.style, 1.0);
        font.select(dc);
        const CSize extent = dc.GetTextExtent(text.text);
        size.cx = std::max(size.cx, extent.cx);
        size.cy += extent.cy;
    }
    setModified(false);
    return size;
}

void EditorFooter::draw(XDC& dc, const CRect& target, cantica::SongDisplayProfile* profile)
{
    rect = target;
    CRect box = target;
    // In a rectangle taller than the footer the block moves down to end at the bottom: top 0,
    // bottom 100 and height 30 start it at 70. Otherwise it starts at the top.
    if (target.bottom - size.cy > target.top)
        box.top = target.bottom - size.cy;
    box.top += blankHeight(dc, *profile, kVerseStyle);
    for (const FooterText& text : footerTexts(*info)) {
        GFont font = profile->getFont(text.style, 1.0);
        font.select(dc);
        const int height = dc.GetTextExtent(text.text).cy;
        CRect row(box.left, box.top, box.right, box.top + height);
        dc.drawText(text.text, row, 0);
        box.top += height;
    }
}

CSize EditorSong::measure(XDC& dc, const CRect& available, cantica::SongDisplayProfile* profile)
{
    const int gap = blankHeight(dc, *profile, kVerseStyle);
    size = CSize(0, 0);
    // The casts give both parts one pointer type, which the braced list needs to be deduced.
    for (EditorElement* part : {static_cast<EditorElement*>(&header), static_cast<EditorElement*>(&footer)}) {
        const CSize partSize = part->measure(dc, available, profile);
        size.cx = std::max(size.cx, partSize.cx);
        // A header of 40 and a footer of 30 with a gap of 10 bring the height to 90 before any
        // section is added.
        size.cy += partSize.cy + gap;
    }
    for (std::size_t i = 0; i < sections.size(); ++i) {
        EditorSection& section = *sections[i];
        if (i > 0 && !section.keepWithPrevious)
            size.cy += gap;
        const CSize sectionSize = section.measure(dc, available, profile);
        size.cx = std::max(size.cx, sectionSize.cx);
        size.cy += sectionSize.cy;
    }
    // Added after the widest part is known, so it widens the whole song: parts of 200 and 320 with
    // an info width of 40 give 360.
    size.cx += profile->infoWidth();
    return size;
}

void EditorSong::draw(XDC& dc, const CRect& target, cantica::SongDisplayProfile* profile)
{
    rect = target;
    const int gap = blankHeight(dc, *profile, kVerseStyle);
    header.draw(dc, CRect(target.left, target.top, target.right, target.top + header.size.cy), profile);
    // y is an offset from target.top. With a header of 40, a gap of 10 and sections of 100 and 60,
    // the sections start at 40 and 150 and the footer at 210; if the second keeps with the
    // previous one, they start at 40 and 140 and the footer at 200.
    int y = header.size.cy;
    for (std::size_t i = 0; i < sections.size(); ++i) {
        EditorSection& section = *sections[i];
        if (i > 0 && !section.keepWithPrevious)
            y += gap;
        section.draw(dc, CRect(target.left, target.top + y, target.right, target.top + y + section.size.cy),
                     profile);
        y += section.size.cy;
    }
    footer.draw(dc, CRect(target.left, target.top + y, target.right, target.top + y + footer.size.cy), profile);
}

} // namespace versewright
