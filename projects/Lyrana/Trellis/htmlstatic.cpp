// The HTML text control: painting the layout, measuring, link cursor and link opening.
#include "htmlstatic.h"

#include <desktop/linkopener.h>

#include <QFileInfo>
#include <QMouseEvent>
#include <QRegularExpression>

#include <Trellis/qtext.h>
#include <Trellis/xdc.h>

using trellis::HtmlLayout;
using trellis::HtmlMeasureMode;

namespace {

/* Measures in the fonts the layout selects into a device context. */
class DcMeasurer final : public trellis::HtmlMeasurer {
public:
    explicit DcMeasurer(CDC& dc) : m_dc(dc) {}
    void setFont(const GFont& font) override
    {
        GFont selected(font);
        selected.select(m_dc);
    }
    CSize extent(const QString& text) override { return m_dc.GetTextExtent(text); }

private:
    CDC& m_dc;
};

} // namespace

CHtmlStatic::CHtmlStatic(COLORREF textColor, COLORREF backgroundColor, BorderStyle borderStyle, QWidget* parent)
    : CColorStatic(textColor, backgroundColor, borderStyle, parent)
{
    // Without tracking, Qt sends move events only while a button is held, so the cursor would not
    // change over links.
    setMouseTracking(true);
}

CHtmlStatic::~CHtmlStatic() = default;

void CHtmlStatic::measureText(CDC& dc, const LOGFONT& font, const vell::VLString& text, CSize& size, int& lines,
                              MeasureMode mode)
{
    measureText(dc, GFont(font), text, size, lines, mode);
}

void CHtmlStatic::measureText(CDC& dc, const GFont& font, const vell::VLString& text, CSize& size, int& lines,
                              MeasureMode mode)
{
    if (mode == MeasurePaint)
        return;
    // The layout selects fonts into dc through the measurer; the save gives the caller its own
    // font selection back.
    CDCSave save(dc);
    DcMeasurer measurer(dc);
    // size.cx is read here as the wrap width and overwritten below with the widest x. A caller
    // that reuses size must set cx again: with 200 going in and 143 coming out, the next call
    // would wrap at 143.
    const CRect rect = mode == MeasureOneLine ? CRect() : CRect(0, 0, size.cx, 0);
    // The cast goes by number, so the values of MeasureMode and HtmlMeasureMode must stay in step.
    const HtmlLayout layout = trellis::layoutHtml(trellis::toQString(text), font, rect, HtmlMeasureMode(mode), measurer);
    size = CSize(layout.widest, layout.bottom);
    lines = layout.lines;
}

int CHtmlStatic::getLineCharCount(CDC& dc, const vell::VLString& text, int, int width, bool words, CSize& size)
{
    DcMeasurer measurer(dc);
    const QString qtext = trellis::toQString(text);
    int used = 0;
    const int count = trellis::htmlFitText(qtext, width, words, measurer, &used);
    // The width is what htmlFitText used; the height is that of the whole normalized text.
    size = CSize(used, measurer.extent(trellis::htmlNormalize(qtext)).cy);
    return count;
}

QUrl CHtmlStatic::linkUrl(const QString& target)
{
    if (target.isEmpty())
        return QUrl();
    // Any URL scheme is a web target; a scheme has at least two characters, so a lone letter
    // and a colon is not taken for one.
    static const QRegularExpression scheme(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]+:"));
    if (scheme.match(target).hasMatch())
        return QUrl::fromUserInput(target);

    // A path, with an optional "#fragment" or "?query" after it.
    qsizetype cut = -1;
    // The search starts at 1, so a leading "#" or "?" counts as part of the path.
    // "notes/a.html?x=1#top" is cut at 12, and its suffix gives the query "x=1" and the fragment
    // "top"; "a#b?c" has no query, only the fragment "b?c".
    for (qsizetype i = 1; i < target.size() && cut < 0; ++i) {
        if (target[i] == u'#' || target[i] == u'?')
            cut = i;
    }
    const QString path = cut > 0 ? target.left(cut) : target;
    // fromLocalFile takes "#" and "?" as plain characters of a file name, so the suffix has to be
    // off before this call.
    QUrl url = QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath());
    if (cut > 0) {
        const QString suffix = target.mid(cut);
        const qsizetype hash = suffix.indexOf(u'#');
        if (suffix.startsWith(u'?'))
            url.setQuery(suffix.mid(1, hash < 0 ? -1 : hash - 1));
        if (hash >= 0)
            url.setFragment(suffix.mid(hash + 1));
    }
    return url;
}

void CHtmlStatic::onClickLink(const vell::VLString& target)
{
    const QUrl url = linkUrl(trellis::toQString(target));
    if (url.isValid())
        desktop::openLink(url); // a failure to open is not reported, as for any click
}

void CHtmlStatic::paintText(CDC& dc, CRect& rect)
{
    GFont font = textFont();
    font.color(GetTextColor());
    paintText(dc, rect, font, GetWindowText());
}

void CHtmlStatic::paintText(CDC& dc, CRect& rect, const GFont& font, const vell::VLString& text)
{
    CDCSave save(dc);
    DcMeasurer measurer(dc);
    const QString markup = trellis::toQString(text);
    int startY = 0;
    if (GetStyle() & SS_CENTERIMAGE) {
        CRect probe = rect;
        probe.bottom = probe.top;
        // A first pass finds the height of the wrapped block, since startY must be known before
        // the painting pass places the runs. A height of 100 and a block of 40 give 30; a block of
        // 140 gives -20.
        const HtmlLayout measured = trellis::layoutHtml(markup, font, probe, HtmlMeasureMode::Wrapped, measurer);
        startY = (rect.Height() - measured.bottom) / 2; // negative when the text is taller
    }
    // findLink reads this layout, so links answer the mouse where they were last drawn. Replacing
    // it ends any HtmlLink pointer taken earlier.
    m_layout = trellis::layoutHtml(markup, font, rect, HtmlMeasureMode::Paint, measurer, startY);

    dc.SetBkMode(TRANSPARENT);
    int selected = -1;
    for (const trellis::HtmlRun& run : m_layout.runs) {
        // Neighbouring runs often share a font: fonts 0, 0, 1 in a row cause two selections.
        if (run.font != selected) {
            GFont runFont = m_layout.fonts[size_t(run.font)];
            runFont.select(dc);
            selected = run.font;
        }
        // The layout has already broken the lines, so each run is drawn from its own origin;
        // DT_NOPREFIX keeps "&" as a plain character.
        CRect place(run.origin.x, run.origin.y, rect.right, rect.bottom);
        drawText(dc, trellis::toVLString(run.text), place, DT_NOPREFIX, 0);
    }
}

void CHtmlStatic::mouseMoveEvent(QMouseEvent* event)
{
    CColorStatic::mouseMoveEvent(event);
    if (!isEnabled())
        return;
    const trellis::HtmlLink* link = findLink(CPoint(event->position().toPoint()));
    if (!link)
        setCursor(Qt::ArrowCursor);
    else if (link->target.isEmpty())
        setCursor(Qt::ForbiddenCursor);
    else
        setCursor(Qt::PointingHandCursor);
}

void CHtmlStatic::mouseReleaseEvent(QMouseEvent* event)
{
    CColorStatic::mouseReleaseEvent(event);
    // A link is found by where the left button is released; where it was pressed plays no part.
    if (!isEnabled() || event->button() != Qt::LeftButton)
        return;
    if (const trellis::HtmlLink* link = findLink(CPoint(event->position().toPoint()))) {
        // A copy: opening the link may repaint, which replaces the layout.
        const QString target = link->target;
        onClickLink(trellis::toVLString(target));
    }
}
