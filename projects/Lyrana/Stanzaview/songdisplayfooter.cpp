// The footer of a laid-out song: author, copyright and reference.
#include "songdisplayfooter.h"

#include "songdisplay.h"

#include <Cantica/songdisplayprofile.h>
#include <Cantica/ui/songfonts.h>
#include <Trellis/xdc.h>

#include <algorithm>

namespace stanzaview {

using cantica::SongDisplayProfile;

SongDisplayFooter::SongDisplayFooter(const cantica::Song* song) : m_song(song) {}

SongDisplayFooter::~SongDisplayFooter() = default;

vell::VLString SongDisplayFooter::authorText(const SongDisplay& display) const
{
    const SongDisplayProfile* profile = display.getProfile();
    if (!m_song || !profile || !profile->isFlagSet(SongDisplayProfile::kShowAuthor))
        return vell::VLString();
    return m_song->info().getAttribute("author");
}

vell::VLString SongDisplayFooter::copyrightText(const SongDisplay& display) const
{
    const SongDisplayProfile* profile = display.getProfile();
    if (!m_song || !profile || !profile->isFlagSet(SongDisplayProfile::kShowCopyright))
        return vell::VLString();
    return m_song->info().getAttribute("copyright");
}

vell::VLString SongDisplayFooter::referenceText() const
{
    return m_song ? m_song->info().getAttribute("reference") : vell::VLString();
}

CSize SongDisplayFooter::fit(SongDisplay& display, XDC&, const CRect& rect, double scale)
{
    SongTextMeasurer& measurer = display.measurer();
    const GFont copyrightFont = display.font(cantica::kStyleCopyright, scale);
    const int half = rect.Width() / 2;
    m_authorSize = measurer.wrappedExtent(copyrightFont, authorText(display), half);
    m_copyrightSize = measurer.wrappedExtent(copyrightFont, copyrightText(display), half);
    m_referenceSize =
        measurer.wrappedExtent(display.font(cantica::kStyleReference, scale), referenceText(), rect.Width());
    m_size = CSize(std::max(m_authorSize.cx, m_copyrightSize.cx), std::max(m_authorSize.cy, m_copyrightSize.cy));
    m_size.cy += measurer.extent(display.font(cantica::kStyleVerse, scale), vell::VLString(" ")).cy + m_referenceSize.cy;
    return m_size;
}

void SongDisplayFooter::render(SongDisplay& display, XDC& xdc, double scale)
{
    SongDisplayObject::render(display, xdc, scale);
    if (!xdc.dc())
        return;
    GFont copyrightFont = display.font(cantica::kStyleCopyright, scale);
    const vell::VLString author = authorText(display);
    if (!author.isEmpty()) {
        copyrightFont.select(xdc);
        CRect box(m_rect.left, m_rect.bottom - m_authorSize.cy, m_rect.left + m_authorSize.cx, m_rect.bottom);
        xdc.drawText(author, box, 0);
    }
    const vell::VLString copyright = copyrightText(display);
    if (!copyright.isEmpty()) {
        copyrightFont.select(xdc);
        CRect box(m_rect.right - m_copyrightSize.cx, m_rect.bottom - m_copyrightSize.cy, m_rect.right, m_rect.bottom);
        xdc.drawText(copyright, box, XDC_RIGHT);
    }
    const vell::VLString reference = referenceText();
    if (!reference.isEmpty()) {
        GFont font = display.font(cantica::kStyleReference, scale);
        font.select(xdc);
        // The reference ends where the taller of the two credits begins: with a bottom of 600,
        // credits 40 high and a reference of 25, its box runs from 535 to 560.
        const int bottom = m_rect.bottom - std::max(m_authorSize.cy, m_copyrightSize.cy);
        CRect box(m_rect.left, bottom - m_referenceSize.cy, m_rect.right, bottom);
        xdc.drawText(reference, box, XDC_CENTER);
    }
}

} // namespace stanzaview
