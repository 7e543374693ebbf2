// The header of a laid-out song: key, time signature, tempo and play sequence lines.
#include "songdisplayheader.h"

#include "songdisplay.h"

#include <Cantica/songdisplayprofile.h>
#include <Cantica/ui/songfonts.h>
#include <Trellis/xdc.h>
#include <desktop/dc.h>

#include <algorithm>

namespace stanzaview {

using cantica::SongDisplayProfile;

// Builds, measures and draws the text above the song. fit throws away the previous lines and makes
// them again from the song, the profile flags and the display settings, storing fonts, sizes and
// sequence widths. render draws from those stored results, so it needs a fit at the same scale
// before it. The highlight colour, the sequence index and the page numbers are instead asked of
// the display while drawing, so they can change without a new fit.
SongDisplayHeader::SongDisplayHeader(const cantica::Song* song) : m_song(song) {}

SongDisplayHeader::~SongDisplayHeader() = default;

void SongDisplayHeader::clear()
{
    m_leftLines.clear();
    m_rightLines.clear();
    m_sequence.clear();
    m_sequenceWidths.clear();
}

// Needs a song and a profile, which fit checks before the call. Since fit calls this only under
// kShowKey, time signature and tempo need that flag besides their own.
void SongDisplayHeader::addKeyLines(SongDisplay& display, double scale)
{
    const SongDisplayProfile* profile = display.getProfile();
    const cantica::SongDisplaySettings& settings = display.settings();
    const cantica::SongInfo& info = m_song->info();
    const GFont infoFont = display.font(cantica::kStyleSongInfo, scale);

    vell::VLString keyText;
    // The book number goes into the same text as the key, so a numbered song without a key still
    // gets a left line.
    if (m_song->isInBook())
        keyText = vell::VLString::number(m_song->numberInBook()) + vell::VLString("  ");
    keyText += info.keyName(settings.transpose());
    // A song without a key shows none: its transposed and capo keys would be guesses.
    if (profile->isFlagSet(SongDisplayProfile::kShowChords) && info.hasKeyNote()) {
        int keyNumber = 0;
        vell::VLString suffix;
        // Fills keyNumber and suffix with the key after the song transpose; the local transpose
        // and the capo are worked out from that number below.
        info.keyInfo(settings.transpose(), keyNumber, suffix, false);
        const int local = settings.localTranspose();
        if (local != 0) {
            // The sum is kept for the capo below: key number 7 with a local transpose of +2 is
            // named as 9, and a capo at 2 then names 9 - 2 = 7. Only a positive value needs its
            // sign added, as %d writes the minus itself.
            keyNumber += local;
            keyText += vell::VLString::format(" [Transpose %s%d: ", local > 0 ? "+" : "", local) +
                       profile->getKeyName(keyNumber) + suffix + vell::VLString("]");
        }
        const int capo = settings.capoPosition();
        if (capo > 0) {
            keyText += vell::VLString(" (Capo ") + vell::VLString::number(capo) + vell::VLString(": ") +
                       profile->getKeyName(keyNumber - capo) + suffix + vell::VLString(")");
        }
    }
    const vell::VLString timeSignature = info.getAttribute("timesignature");
    if (profile->isFlagSet(SongDisplayProfile::kShowTimeSignature) && !timeSignature.isEmpty())
        m_rightLines.push_back({vell::VLString("Time Signature: ") + vell::VLString(" ") + timeSignature, infoFont, {}});
    if (profile->isFlagSet(SongDisplayProfile::kShowTempo)) {
        // A tempo in the settings takes the place of the song's own; when both are 0 there is no
        // tempo line.
        const int tempo = settings.tempo() != 0 ? settings.tempo() : info.getAttribute("tempo").toInt();
        if (tempo != 0)
            m_rightLines.push_back({vell::VLString::format("Tempo: %d bpm", tempo), infoFont, {}});
    }
    if (!keyText.isEmpty())
        m_leftLines.push_back({keyText, display.font(cantica::kStyleNumber, scale), {}});
}

CSize SongDisplayHeader::fit(SongDisplay& display, XDC&, const CRect&, double scale)
{
    // The engine may fit the header several times while it looks for a scale, so without this the
    // lines would pile up.
    clear();
    m_size = CSize(0, 0);
    m_leftWidth = m_leftHeight = m_rightWidth = m_rightHeight = 0;
    m_sequenceWidth = m_sequenceHeight = 0;
    const SongDisplayProfile* profile = display.getProfile();
    // Without a song or a profile the header takes no room.
    if (!m_song || !profile)
        return m_size;
    SongTextMeasurer& measurer = display.measurer();
    if (profile->isFlagSet(SongDisplayProfile::kShowKey))
        addKeyLines(display, scale);

    // Stores the size in the line itself, because render steps down by these heights without
    // measuring again. The width is the widest line's, the height the sum of them.
    auto measureColumn = [&](std::vector<TextLine>& lines, int& width, int& height) {
        for (TextLine& line : lines) {
            line.size = measurer.extent(line.font, line.text);
            width = std::max(width, line.size.cx);
            height += line.size.cy;
        }
    };
    measureColumn(m_leftLines, m_leftWidth, m_leftHeight);
    measureColumn(m_rightLines, m_rightWidth, m_rightHeight);
    const GFont infoFont = display.font(cantica::kStyleSongInfo, scale);
    m_size.cx = m_leftWidth + m_rightWidth;
    m_size.cy = std::max(m_leftHeight, m_rightHeight);
    // A blank line is added only when there is at least one information line, so an empty header
    // stays at height 0.
    if (m_size.cy != 0)
        m_size.cy += measurer.extent(infoFont, vell::VLString(" ")).cy;

    if (profile->isFlagSet(SongDisplayProfile::kShowSequence)) {
        m_sequenceFont = infoFont;
        m_commaSize = measurer.extent(m_sequenceFont, vell::VLString(","));
        m_sequence = m_song->getSequence().split(vell::VLString(","), false);
        // Entries of 30, 40 and 30 with a comma of 5 come to 30 + 5 + 40 + 5 + 30 = 110. The
        // widths are stored one per entry, in step with m_sequence, for render to advance by.
        for (int i = 0; i < m_sequence.size(); ++i) {
            if (i > 0)
                m_sequenceWidth += m_commaSize.cx;
            const CSize entry = measurer.extent(m_sequenceFont, m_sequence[i]);
            m_sequenceWidths.add(entry.cx);
            m_sequenceWidth += entry.cx;
            m_sequenceHeight = std::max(m_sequenceHeight, entry.cy);
        }
        m_size.cx = std::max(m_size.cx, m_sequenceWidth);
        m_size.cy += m_sequenceHeight;
    }
    return m_size;
}

vell::VLString SongDisplayHeader::pageNumberText(const SongDisplay& display, bool printing)
{
    // A single page gets no number, even in print.
    if (!printing || display.getPageCount() <= 1)
        return vell::VLString();
    return vell::VLString::format("%d of %d", display.getCurrentPageNo(), display.getPageCount());
}

void SongDisplayHeader::render(SongDisplay& display, XDC& xdc, double scale)
{
    SongDisplayObject::render(display, xdc, scale);
    const SongDisplayProfile* profile = display.getProfile();
    if (!xdc.dc() || !profile)
        return;
    int top = m_rect.top;
    for (TextLine& line : m_rightLines) {
        line.font.select(xdc);
        CRect box(m_rect.left, top, m_rect.right, top + line.size.cy);
        xdc.drawText(line.text, box, XDC_RIGHT | XDC_NOWRAP);
        top += line.size.cy;
    }
    // Starts again at the top, as the left lines stand beside the right ones. Afterwards top is
    // just below the last left line, where the sequence begins.
    top = m_rect.top;
    for (TextLine& line : m_leftLines) {
        line.font.select(xdc);
        CRect box(m_rect.left, top, m_rect.left + m_leftWidth, top + line.size.cy);
        xdc.drawText(line.text, box, XDC_NOWRAP);
        top += line.size.cy;
    }

    if (profile->isFlagSet(SongDisplayProfile::kShowSequence)) {
        const DWORD highlight = display.getHighlightedColor();
        int x = m_rect.left;
        m_sequenceFont.select(xdc);
        for (int i = 0; i < m_sequence.size(); ++i) {
            if (i > 0) {
                CRect comma(x, top, x + m_commaSize.cx, top + m_sequenceHeight);
                xdc.drawText(vell::VLString(","), comma, XDC_NOWRAP);
                x += m_commaSize.cx;
            }
            CRect entry(x, top, x + m_sequenceWidths[i], top + m_sequenceHeight);
            UINT flags = XDC_NOWRAP;
            DWORD previousBackground = kNoColor;
            // Compares positions and not names, so of a section that is played twice only the
            // current turn is marked. kNoColor means that no highlight is fading.
            if (i == display.getSequenceIndex() && highlight != kNoColor) {
                previousBackground = xdc.SetBkColor(highlight);
                flags |= XDC_FILL;
            }
            xdc.drawText(m_sequence[i], entry, flags);
            // Puts the old background back, so that the highlight colour does not carry over into
            // later drawing.
            if (flags & XDC_FILL)
                xdc.SetBkColor(previousBackground);
            x += m_sequenceWidths[i];
        }
    }

    const vell::VLString pageText = pageNumberText(display, xdc.dc()->IsPrinting());
    if (!pageText.isEmpty()) {
        GFont font = display.font(cantica::kStylePageNo, scale);
        font.select(xdc);
        // Measured here and not in fit, because the text depends on the page being drawn and on
        // the page count of the finished layout.
        CRect box(m_rect.left, m_rect.top, m_rect.right, m_rect.top + display.measurer().extent(font, pageText).cy);
        xdc.drawText(pageText, box, XDC_RIGHT | XDC_NOWRAP);
    }
}

} // namespace stanzaview
