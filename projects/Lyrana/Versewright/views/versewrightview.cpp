// The editor view: rendering the song into its page image, painting and scrolling it, the
// caret, and keys, text, clicks and commands handed to the editing controller.
#include "versewrightview.h"

#include "textcursor.h"

#include <Versewright/sheet/songinfowizard.h>

#include <Cantica/cantica.h>
#include <Cantica/songdisplayprofile.h>
#include <Cantica/ui/songfonts.h>

#include <Trellis/xdc.h>
#include <desktop/dc.h>

#include <QApplication>
#include <QClipboard>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>

namespace versewright {

namespace {

// Keeps a song's layout, a cached picture of its visible part, the scroll bars and the caret in
// step. Edits from keys, text and commands go through the controller and end in refreshView, which
// lays the song out again if its content changed and otherwise just moves the caret and repaints.
// renderSong measures and places without painting and marks the picture stale; drawVisiblePage
// redraws it when it is next needed. Hit tests, caret and scrolling read the rectangles the layout
// left in the song, so a changed song must pass through renderSong before they are used.
constexpr int kWheelNotch = 120;
constexpr int kVerseStyle = 1;

// The keys the controller's table handles; every other key may type its text.
bool isEditingKey(UINT key)
{
    switch (key) {
    case VK_BACK:
    case VK_TAB:
    case VK_RETURN:
    case VK_DELETE:
    case VK_LEFT:
    case VK_RIGHT:
    case VK_UP:
    case VK_DOWN:
    case VK_HOME:
    case VK_END:
    case VK_PRIOR:
    case VK_NEXT:
        return true;
    default:
        return false;
    }
}

} // namespace

// The document is held by reference and the profile as a plain pointer that is used without a null
// check, so both must outlive the view. The caret is a child of the viewport, which deletes it and
// gives it viewport coordinates.
VersewrightView::VersewrightView(EditorDocument& document, cantica::SongDisplayProfile* profile, QWidget* parent)
    : QAbstractScrollArea(parent), m_document(document), m_controller(document), m_profile(profile),
      m_caret(new TextCursor(viewport()))
{
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setFocusPolicy(Qt::StrongFocus);
    // Moves must arrive with no button held, or mouseMoveEvent could not change the pointer shape
    // while hovering.
    viewport()->setMouseTracking(true);
    setAttribute(Qt::WA_InputMethodEnabled);
    // paintEvent covers the whole viewport with the cached picture, so Qt need not erase it first.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
}

VersewrightView::~VersewrightView() = default;

int VersewrightView::lineHeight()
{
    measureSteps();
    return m_lineHeight;
}

int VersewrightView::scrollStep()
{
    measureSteps();
    return m_scrollStep;
}

void VersewrightView::measureSteps()
{
    // Zero means not measured yet. Both results are raised to at least 1, so the measuring runs
    // once and the scroll bars never get a step of zero.
    if (m_lineHeight != 0)
        return;
    // A blank of the verse style: its height is a line, four of them across a column step.
    QImage probe = desktop::newImage(QSize(1, 1));
    QPainter painter(&probe);
    CDC cdc(&painter);
    XDC dc(&cdc);
    GFont font = m_profile->getFont(kVerseStyle, 1.0);
    font.select(dc);
    m_lineHeight = std::max(1, int(dc.GetTextExtent(vell::VLString(u" ")).cy));
    m_scrollStep = std::max(1, int(dc.GetTextExtent(vell::VLString(u"    ")).cx));
}

// Lays the song out for the current viewport width and updates the scroll ranges. The order
// matters: measure has to come before songPage is read for draw, since the page rectangle is built
// from the song's size, and the ranges depend on that size as well.
void VersewrightView::renderSong()
{
    m_controller.ensureCursorElements();
    EditorSong& song = m_document.song;
    // A viewport without width still gives a column one pixel wide.
    const int width = std::max(1, viewport()->width());
    m_profile->setColumns(1, width, 0);
    m_profile->infoWidth(0);
    // Measured and placed on a device like the page's. The placing pass records where every
    // element stands (the caret, the hit tests and scrolling read it) and paints nothing: the
    // clip lies outside the page.
    QImage probe = desktop::newImage(QSize(1, 1));
    QPainter painter(&probe);
    painter.setClipRect(QRect(-2, -2, 1, 1));
    CDC cdc(&painter);
    XDC dc(&cdc);
    song.measure(dc, CRect(0, 0, width, 1), m_profile);
    song.draw(dc, songPage(), m_profile);
    // The layout now holds every change; the next paint draws the visible part (the document
    // keeps its own modified flag for saving).
    song.modified = false;
    m_laidOut = true;
    m_pageStale = true;
    setScrollRanges();
}

// The page is as large as the song's size says, but at least 1x1, so an empty song still gives a
// usable rectangle.
CRect VersewrightView::songPage() const
{
    const CSize size = m_document.song.size;
    return CRect(0, 0, std::max<int>(1, size.cx), std::max<int>(1, size.cy));
}

// Brings the picture up to date before handing it out. The reference is to the cached image
// itself, so a later redraw changes what the caller sees.
const QImage& VersewrightView::pageImage()
{
    drawVisiblePage();
    return m_page;
}

void VersewrightView::drawVisiblePage()
{
    const QSize view = viewport()->size().expandedTo(QSize(1, 1));
    // The picture is reused while neither layout, scroll position nor viewport size has changed,
    // so a caret move costs no drawing of the song.
    if (!m_pageStale && m_page.size() == view)
        return;
    if (m_page.size() != view)
        m_page = desktop::newImage(view);
    m_page.fill(Qt::white);
    // Only the rows in view are painted; the page's own edges cut what is drawn, as they cut
    // an image of the whole page.
    const CRect page = songPage();
    const QPoint origin = toViewport(CPoint(0, 0));
    QPainter painter(&m_page);
    painter.translate(origin);
    // After the translation the clip is in song coordinates. With a top margin of 10, a vertical
    // scroll of 300 and a view 600 high, origin.y is -290 and the clip covers song rows 290 to
    // 889, cut to the page.
    painter.setClipRect(page.toQRect() & QRect(-origin, view));
    CDC cdc(&painter);
    XDC dc(&cdc);
    m_document.song.draw(dc, page, m_profile);
    m_pageStale = false;
}

void VersewrightView::setScrollRanges()
{
    const QSize view = viewport()->size();
    const CRect page = songPage();
    // The margin counts above and below the page: a page 1000 high with a margin of 10 in a view
    // 600 high scrolls from 0 to 420. A page that fits gets the range 0 to 0.
    verticalScrollBar()->setRange(0, std::max(0, page.Height() + 2 * kTopMargin - view.height()));
    verticalScrollBar()->setPageStep(view.height());
    verticalScrollBar()->setSingleStep(lineHeight());
    horizontalScrollBar()->setRange(0, std::max(0, page.Width() - view.width()));
    horizontalScrollBar()->setPageStep(view.width());
    horizontalScrollBar()->setSingleStep(scrollStep());
}

// The exact inverse of toViewport; change the two together. With a margin of 10 and a vertical
// scroll of 100, viewport row 50 is song row 140, and 140 + 10 - 100 leads back to 50.
CPoint VersewrightView::toSong(const QPoint& p) const
{
    return CPoint(p.x() + horizontalScrollBar()->value(), p.y() - kTopMargin + verticalScrollBar()->value());
}

QPoint VersewrightView::toViewport(const CPoint& p) const
{
    return QPoint(p.x - horizontalScrollBar()->value(), p.y + kTopMargin - verticalScrollBar()->value());
}

// The common end of an edit or cursor move. Rendering comes first because the scrolling and the
// caret below read the line's rectangle from the layout; pass rerender whenever the content
// changed.
void VersewrightView::refreshView(bool rerender, bool keepLineVisible)
{
    if (rerender)
        renderSong();
    auto [section, line] = m_controller.ensureCursorElements();
    if (keepLineVisible) {
        // Scrolls by just the overhang: in a view 600 high, a line ending at 640 moves the bar by
        // 40, and one starting at -15 moves it back by 15. If a line sticks out at both ends, its
        // bottom is brought into view.
        const QPoint top = toViewport(CPoint(0, line->rect.top));
        const QPoint bottom = toViewport(CPoint(0, line->rect.bottom));
        QScrollBar* bar = verticalScrollBar();
        if (bottom.y() > viewport()->height())
            bar->setValue(bar->value() + bottom.y() - viewport()->height());
        else if (top.y() < 0)
            bar->setValue(bar->value() + top.y());
    }
    placeCaret();
    viewport()->update();
    updateDialogBars();
}

void VersewrightView::updateDialogBars()
{
    auto [section, line] = m_controller.ensureCursorElements();
    // The sink is optional; without one there are no dialog bars to inform.
    if (m_sink)
        m_sink->showCursorElements(*section, *line);
}

// Puts the caret at the controller's cursor, converted from song to viewport coordinates. It needs
// a current layout, and each call also restarts the drawn phase of the blinking.
void VersewrightView::placeCaret()
{
    EditorLine& line = *m_controller.ensureCursorElements().second;
    const CRect caret = line.getCursorRect(m_controller.cursor.character);
    const QPoint at = toViewport(CPoint(caret.left, caret.top));
    m_caret->moveTo(at.x(), at.y(), caret.Height(), true);
}

void VersewrightView::paintEvent(QPaintEvent*)
{
    // Edits lay the song out at once and only mark the page; however many arrive before the
    // window paints, the visible part is drawn once here.
    if (m_document.song.modified || !m_laidOut)
        renderSong();
    drawVisiblePage();
    QPainter painter(viewport());
    painter.drawImage(0, 0, m_page);
}

void VersewrightView::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    // The viewport width is the column width of the layout, so a new size needs a full layout and
    // not just a redraw. The caret follows, since its line may have moved.
    renderSong();
    placeCaret();
}

// Qt calls this when a scroll bar's value changes. No pixels are shifted: the picture is marked
// for redrawing at the new offset, and the caret, a window of its own, is moved along.
void VersewrightView::scrollContentsBy(int, int)
{
    m_pageStale = true;
    placeCaret();
    viewport()->update();
}

void VersewrightView::wheelEvent(QWheelEvent* event)
{
    // Whole notches only; touchpads send small deltas that add up across events.
    m_wheelRemainder += event->angleDelta().y();
    // Deltas of 50, 50 and 50 add up to 150, which gives one notch and keeps 30. The division
    // truncates towards zero, so the other direction works alike: -150 gives -1 and keeps -30. A
    // positive delta lowers the scroll value.
    const int notches = m_wheelRemainder / kWheelNotch;
    m_wheelRemainder -= notches * kWheelNotch;
    if (notches != 0)
        verticalScrollBar()->setValue(verticalScrollBar()->value() - notches * lineHeight());
    event->accept();
}

void VersewrightView::applyOutcome(const EditOutcome& outcome)
{
    // A change includes any cursor move, so it is tested first; an outcome with neither flag
    // repaints nothing.
    if (outcome.changed)
        refreshView(true, true);
    else if (outcome.moved)
        refreshView(false, true);
}

// Tries paste, then the controller's keys, then typed text, and leaves the rest to the base class.
// Editing keys must come before text, because Qt gives keys such as Backspace, Tab and Return a
// text of their own, which would otherwise be typed into the song.
void VersewrightView::keyPressEvent(QKeyEvent* event)
{
    const Qt::KeyboardModifiers modifiers = event->modifiers();
    const bool ctrl = modifiers & Qt::ControlModifier;
    const bool shift = modifiers & Qt::ShiftModifier;
    if ((ctrl && event->key() == Qt::Key_V) || (shift && event->key() == Qt::Key_Insert)) {
        paste();
        return;
    }
    UINT key = desktop::virtualKeyFromQtKey(event->key(), modifiers & Qt::KeypadModifier);
    bool withShift = shift;
    if (event->key() == Qt::Key_Backtab) { // Shift+Tab arrives as a key of its own
        key = VK_TAB;
        withShift = true;
    }
    if (isEditingKey(key)) {
        const int pageHeight = viewport()->height();
        // The last argument is the full scrollable height: the bar's maximum plus one view. A
        // maximum of 420 and a view of 600 give 1020.
        applyOutcome(m_controller.handleKey(key, ctrl, withShift, 1, pageHeight,
                                            verticalScrollBar()->maximum() + pageHeight));
        return;
    }
    // Ctrl combinations are not typed even if they carry a text; they go to the base class.
    if (!ctrl && !event->text().isEmpty()) {
        applyOutcome(m_controller.typeText(vell::VLString(event->text().toStdU16String())));
        return;
    }
    QAbstractScrollArea::keyPressEvent(event);
}

void VersewrightView::inputMethodEvent(QInputMethodEvent* event)
{
    // Only committed text reaches the song; a composition still in progress is not shown.
    if (!event->commitString().isEmpty())
        applyOutcome(m_controller.typeText(vell::VLString(event->commitString().toStdU16String())));
    event->accept();
}

QVariant VersewrightView::inputMethodQuery(Qt::InputMethodQuery query) const
{
    // The caret's rectangle tells the input method where text is being entered, so that its window
    // can stand there.
    if (query == Qt::ImCursorRectangle)
        return m_caret->geometry();
    if (query == Qt::ImEnabled)
        return true;
    return QAbstractScrollArea::inputMethodQuery(query);
}

bool VersewrightView::focusNextPrevChild(bool)
{
    // QWidget asks this before it passes a Tab on; false lets the key reach keyPressEvent instead
    // of moving the focus.
    return false; // Tab and Shift+Tab indent lines
}

// Finds the line at a height regardless of p.x, for clicks beside the text. Bottom edges are
// exclusive, so a row shared by two touching lines belongs to the lower one. A point in no line
// gives {-1, -1}.
std::pair<int, int> VersewrightView::rowAt(const CPoint& p) const
{
    const EditorSong& song = m_document.song;
    for (int s = 0; s < song.getSectionCount(); ++s) {
        const EditorSection& section = *song.getSection(s);
        if (p.y < section.rect.top || p.y >= section.rect.bottom)
            continue;
        for (int l = 0; l < section.getLineCount(); ++l) {
            const EditorLine& line = *section.getLine(l);
            if (p.y >= line.rect.top && p.y < line.rect.bottom)
                return {s, l};
        }
    }
    return {-1, -1};
}

// Narrows the point down from section to line to character or chord, stopping at the first level
// that misses. Callers read a negative index as no hit.
VersewrightView::Hit VersewrightView::hitTest(const CPoint& p) const
{
    Hit hit;
    const EditorSong& song = m_document.song;
    hit.section = song.hitTestSection(p, false);
    if (hit.section < 0)
        return hit;
    const EditorSection& section = *song.getSection(hit.section);
    hit.line = section.hitTestLine(p, false);
    if (hit.line >= 0)
        section.getLine(hit.line)->hitTest(p, hit.position, hit.chord, hit.area);
    return hit;
}

void VersewrightView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const CPoint p = toSong(event->position().toPoint());
    const Hit hit = hitTest(p);
    // In this mode a click adds the section under it to the sequence and leaves the text cursor
    // alone.
    if (m_controller.mode == 1) {
        if (hit.section >= 0)
            m_controller.appendToSequence(hit.section);
        return;
    }
    if (hit.line >= 0 && hit.position >= 0) {
        m_controller.cursor = {hit.section, hit.line, hit.position};
    } else {
        const auto [rowSection, rowLine] = rowAt(p);
        if (rowSection < 0)
            return;
        const EditorLine& line = *m_document.song.getSection(rowSection)->getLine(rowLine);
        // Left of the text, within the indent, the cursor goes before the first character;
        // elsewhere in the row it goes after the last one.
        const int character = p.x < line.rect.left + line.indentWidth ? 0 : line.text.length();
        m_controller.cursor = {rowSection, rowLine, character};
    }
    m_controller.ensureCursorElements();
    placeCaret();
    updateDialogBars();
    viewport()->update();
}

void VersewrightView::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const Hit hit = hitTest(toSong(event->position().toPoint()));
    // Goes on for an existing chord, or for a character position within the chord row (area 1),
    // where hit.chord is negative.
    if (hit.line < 0 || (hit.chord < 0 && !(hit.area == 1 && hit.position >= 0)))
        return;
    // No scrolling to the cursor line: the chord that was clicked is already in view, and the
    // cursor may be elsewhere.
    if (m_controller.editChordAt(hit.section, hit.line, hit.chord, hit.position, chordDialog()))
        refreshView(true, false);
}

// Sorts the point from the most specific target to the least: chord, character or chord row, the
// empty start or end of a line, nothing. The order counts, because a chord hit may also carry a
// line and a position.
void VersewrightView::mouseMoveEvent(QMouseEvent* event)
{
    const CPoint p = toSong(event->position().toPoint());
    const Hit hit = hitTest(p);
    if (hit.chord >= 0) {
        m_cursorKind = OverChord;
    } else if (hit.line >= 0 && hit.position >= 0) {
        m_cursorKind = hit.area == 1 ? OverChordRow : OverCharacter;
    } else if (const auto [rowSection, rowLine] = rowAt(p); rowSection >= 0) {
        const EditorLine& line = *m_document.song.getSection(rowSection)->getLine(rowLine);
        m_cursorKind = p.x < line.rect.left + line.indentWidth ? LineStart : LineEnd;
    } else {
        m_cursorKind = OverNothing;
    }
    // The application's editing cursors; the platform's shapes stand in for a missing one.
    if (const QCursor* own = m_cursorLookup ? m_cursorLookup(m_cursorKind, m_controller.mode) : nullptr) {
        viewport()->setCursor(*own);
        return;
    }
    Qt::CursorShape shape = Qt::ArrowCursor;
    if (m_controller.mode == 1)
        shape = m_cursorKind == OverNothing || m_cursorKind == OverChordRow ? Qt::ForbiddenCursor : Qt::PointingHandCursor;
    else if (m_cursorKind == OverCharacter)
        shape = Qt::IBeamCursor;
    else if (m_cursorKind == OverChord || m_cursorKind == OverChordRow)
        shape = Qt::CrossCursor;
    viewport()->setCursor(shape);
}

// The wait cursor covers both the insertion and the new layout. Override cursors form a stack, so
// each path out of here has to restore the one that was set. A clipboard without text passes an
// empty string on.
void VersewrightView::paste()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const QMimeData* data = QApplication::clipboard()->mimeData();
    const QString text = data && data->hasText() ? data->text() : QString();
    const EditOutcome outcome = m_controller.pasteText(vell::VLString(text.toStdU16String()));
    applyOutcome(outcome);
    QApplication::restoreOverrideCursor();
}

EditController::ChordDialog VersewrightView::chordDialog()
{
    // The callback holds this view, so it must not be kept longer than the view lives. Which
    // dialog runs is decided at the call, not when the callback is made.
    return [this](cantica::SongChord& chord) {
        if (m_chordDialog)
            return m_chordDialog(chord, this);
        return cantica::theBaseApp.dlgEditChord(chord, this) == IDOK;
    };
}

bool VersewrightView::showSongInformation()
{
    const bool confirmed = m_songInfoDialog ? m_songInfoDialog(m_document.song.info, this)
                                            : runSongInfoWizard(m_document.song.info, this);
    if (confirmed)
        m_document.modified = true;
    // Refreshed after a cancel too, so the page shows the information as the dialog left it; only
    // a confirmation marks the document as modified.
    refreshView(true, false);
    return confirmed;
}

bool VersewrightView::onCommand(int id)
{
    bool changed = false;
    if (id == cmd::kPaste) {
        paste();
        // Reports true whatever the clipboard held; paste has already refreshed the view by then.
        return true;
    }
    if (id == cmd::kSongInformation)
        return showSongInformation();
    if (id == cmd::kEditChord) {
        changed = m_controller.editChordAtCursor(chordDialog());
    } else {
        changed = m_controller.onCommand(id);
    }
    // paste and showSongInformation refresh for themselves and have returned above; the commands
    // that reach this point are refreshed here, and only if they changed something.
    if (changed)
        refreshView(true, true);
    return changed;
}

std::optional<CommandState> VersewrightView::updateRule(int id)
{
    if (id == cmd::kPaste) {
        const QMimeData* data = QApplication::clipboard()->mimeData();
        // The same test that paste makes, so the command is enabled just when there is text to
        // insert.
        return CommandState{data && data->hasText(), false};
    }
    if (id == cmd::kEditChord)
        return CommandState{true, false};
    return m_controller.updateRule(id);
}

} // namespace versewright
