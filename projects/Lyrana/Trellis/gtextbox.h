/* GTextBox: a boxed page object holding word-wrapped text in its own font, with a text padding
 * in screen pixels inside the box's border and padding. Window thread only. */
#ifndef TRELLIS_GTEXTBOX_H
#define TRELLIS_GTEXTBOX_H

#include <vellrt/vlstring.h>

#include "gblockobject.h"
#include "gfont.h"

class GTextBox : public GBlockObject {
public:
    explicit GTextBox(const vell::VLString& text = vell::VLString(), const GFont& font = GFont(),
                      const GPadding& textPadding = GPadding(4, 4, 1, 1));
    GTextBox(GObject* owner, const vell::VLString& text, const GFont& font, const GPadding& textPadding);

    const GPadding& padding() const noexcept { return m_textPadding; }
    void setPadding(const GPadding& padding) noexcept { m_textPadding = padding; }
    void setPadding(int left, int right, int top, int bottom) noexcept { m_textPadding = GPadding(left, right, top, bottom); }
    const vell::VLString& text() const noexcept { return m_text; }

    /* The wrapped text's size plus the text padding (at least one line high); -1 when wider
     * than rect. */
    int fitContents(CDC* dc, CRect rect) override;
    int drawContents(CDC* dc, CRect rect) override;

private:
    /* The DT_ alignment bits of the box's alignment. */
    UINT alignFormat() const;
    /* rect less the text padding in device units. */
    CRect textRect(CDC* dc, const CRect& rect) const;

    vell::VLString m_text;
    GFont m_font;
    GPadding m_textPadding;
};

#endif
