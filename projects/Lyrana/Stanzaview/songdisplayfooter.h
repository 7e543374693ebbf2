/* SongDisplayFooter: the lines below a laid-out song: the author bottom left and the
 * copyright bottom right (each wrapped within half the width), and the reference centred in
 * the row above them. Made and owned by its SongDisplay, on its thread. */
#ifndef STANZAVIEW_SONGDISPLAYFOOTER_H
#define STANZAVIEW_SONGDISPLAYFOOTER_H

#include <Stanzaview/songdisplayobject.h>

#include <Cantica/song.h>
#include <vellrt/vlstring.h>

namespace stanzaview {

class SongDisplayFooter : public SongDisplayObject {
public:
    explicit SongDisplayFooter(const cantica::Song* song);
    ~SongDisplayFooter() override;

    CSize fit(SongDisplay& display, XDC& xdc, const CRect& rect, double scale) override;
    void render(SongDisplay& display, XDC& xdc, double scale) override;

    CSize authorSize() const noexcept { return m_authorSize; }
    CSize copyrightSize() const noexcept { return m_copyrightSize; }
    CSize referenceSize() const noexcept { return m_referenceSize; }

private:
    /* The author and copyright texts when the profile shows them, else empty. */
    vell::VLString authorText(const SongDisplay& display) const;
    vell::VLString copyrightText(const SongDisplay& display) const;
    vell::VLString referenceText() const;

    const cantica::Song* m_song;
    CSize m_authorSize;
    CSize m_copyrightSize;
    CSize m_referenceSize;
};

} // namespace stanzaview

#endif
