// The shared pop-up chooser: countdown prompt, big buttons, modal run.
#include "chooserwnd.h"

#include "songtextmeasurer.h"

#include <Cantica/cantica.h>
#include <Panekit/pkmessages.h>
#include <desktop/exitsignals.h>

#include <QApplication>
#include <QEventLoop>
#include <QPointer>
#include <QWidget>

namespace stanzaview {

namespace {

// Runs a pop-up with a countdown and a set of buttons, and returns the value of the one picked.
// beginChoices resets the state and creates the prompt, addChoice adds buttons, and showChoices
// lays them out and starts the timer. runModal then waits in a nested event loop. A click or the
// end of the countdown goes through choose, which stores the value, hides the window and quits the
// loop. A negative m_chosen means no choice yet, so the values of choices must not be negative.
constexpr DWORD kChooserBackground = 0x505050;

} // namespace

// Replaces the first "%d" by hand and does no printf formatting, so other percent signs in the
// prompt stay as they are. "Choose in %d s" with 9 finds the mark at 10 and joins the text before
// it, "9" and the text from 12 on.
vell::VLString formatCountdown(const vell::VLString& prompt, int seconds)
{
    vell::VLString text = prompt;
    const int at = text.find(vell::VLString("%d"));
    if (at >= 0)
        text = text.left(at) + vell::VLString::number(seconds) + text.mid(at + 2);
    return text;
}

void styleChoiceButton(PKTextButton& button, const GFont& font, int borderWidth, int cornerRadius, bool shade)
{
    PKTextButtonStyle style;
    style.font = font;
    style.textColor = 0x000000;
    style.borderWidth = borderWidth;
    style.cornerRadius = cornerRadius;
    style.fillColor = 0xE4F8FF;
    style.borderColor = 0x000000;
    button.setAllUnselectedStyles(style, shade);
    // The one style object is reused, so selected buttons differ from the others only in fill and
    // border colour.
    style.fillColor = 0x80E0FF;
    style.borderColor = 0x0080FF;
    button.setAllSelectedStyles(style, shade);
}

ChooserWnd::ChooserWnd(int width, int height, const vell::VLString& promptKey)
    : PKComponentWnd(kChooserBackground), m_promptKey(promptKey),
      m_font(vell::VLString("Arial"), 12.0, GFONT_BOLD, RGB(0, 0, 0))
{
    setInitialSize(width, height);
}

ChooserWnd::~ChooserWnd() = default;

void ChooserWnd::getCreateStyle(DWORD& style, DWORD& exStyle, CSize& size)
{
    style = pk::WS_POPUP | pk::WS_VISIBLE;
    exStyle = 0;
    size = this->size();
}

vell::VLString ChooserWnd::promptText() const
{
    return m_prompt ? m_prompt->text() : vell::VLString();
}

vell::VLString ChooserWnd::getChoiceCaption(int i) const
{
    return i >= 0 && i < int(m_buttons.size()) ? m_buttons[size_t(i)].button->text() : vell::VLString();
}

bool ChooserWnd::isChoiceSelected(int i) const
{
    return i >= 0 && i < int(m_buttons.size()) && m_buttons[size_t(i)].button->isSelected();
}

// Starts from the stored prompt each time, because the displayed text no longer contains a "%d" to
// replace. m_prompt must exist, so beginChoices has to come first.
void ChooserWnd::formatPrompt()
{
    const vell::VLString prompt = cantica::theBaseApp.loadString("prompts", m_promptKey, vell::VLString());
    m_prompt->text(formatCountdown(prompt, m_secondsLeft));
}

void ChooserWnd::beginChoices(int seconds, int defaultValue)
{
    clearComponents();
    // The entries hold plain pointers to button components, so the list is emptied together with
    // the components.
    m_buttons.clear();
    m_chosen = -1;
    m_pressed = -1;
    m_secondsLeft = seconds;
    m_default = defaultValue;
    m_prompt = new PKText(vell::VLString(), GFont(vell::VLString("Arial"), 14.0, GFONT_BOLD, RGB(255, 255, 255)),
                          XDC_CENTER | XDC_VCENTER, 0, this);
    formatPrompt();
    addComponent(m_prompt, false, false);
}

void ChooserWnd::addChoice(const vell::VLString& caption, UINT id, int value, bool selected)
{
    // The size given here is provisional; onLayoutComponents sets the real one. Until then the
    // entry's rectangle is empty and no click can hit it.
    auto* button = new PKTextButton(id, caption, m_font, size().cx - 2 * m_horizontalMargin, 100, this);
    styleChoiceButton(*button, m_font, m_borderWidth, m_cornerRadius, false);
    button->select(selected, false);
    addComponent(button, false, false);
    m_buttons.push_back({CRect(), button, value});
}

void ChooserWnd::showChoices()
{
    onLayoutComponents();
    m_timer = kCountdownTimerId;
    setTimer(m_timer, kCountdownMs);
    show();
    setFocus();
    invalidate();
}

// Measures the wrapped prompt first, since its height decides where the grid begins. Each grid
// cell is also kept in the button's entry, where the mouse handler uses it for hit testing. Before
// a window exists, the configured size stands in for the client area.
void ChooserWnd::onLayoutComponents()
{
    const CRect client = hasWindow() ? clientRect() : CRect(CPoint(0, 0), size());
    auto measurer = makeDeviceMeasurer(nullptr);
    int top = 0;
    if (m_prompt) {
        const CSize prompt = measurer->wrappedExtent(m_prompt->font(), m_prompt->text(), client.Width());
        m_prompt->setPositionAndSize(0, 0, client.Width(), prompt.cy, false);
        top = prompt.cy;
    }
    const int lineHeight = measurer->extent(m_font, vell::VLString(" ")).cy;
    m_grid = layoutButtonGrid(client.Width(), client.Height(), top, int(m_buttons.size()), lineHeight,
                              m_horizontalMargin, m_verticalMargin);
    for (size_t i = 0; i < m_buttons.size(); ++i) {
        const CRect& cell = m_grid.cells[i];
        m_buttons[i].rect = cell;
        m_buttons[i].button->setPositionAndSize(cell.left, cell.top, cell.Width(), cell.Height(), false);
    }
}

void ChooserWnd::hide()
{
    if (m_timer != 0) {
        killTimer(m_timer);
        // Zero marks the countdown as stopped, so a tick that still arrives is not counted by
        // onTimer.
        m_timer = 0;
    }
    PKComponentWnd::hide();
}

// The value is stored before the loop is told to quit, because runModal reads it on return. If no
// loop is running yet, the value stays, and runModal later returns it without waiting.
void ChooserWnd::choose(int value)
{
    m_chosen = value;
    hide();
    if (m_loop)
        m_loop->quit();
}

void ChooserWnd::onTimer(int timerId)
{
    if (timerId != kCountdownTimerId || m_timer == 0) {
        PKComponentWnd::onTimer(timerId);
        return;
    }
    // Starting from 3 seconds, two ticks show 2 and 1, and the third picks the default. A negative
    // default counts as 0.
    if (--m_secondsLeft < 1) {
        choose(m_default < 0 ? 0 : m_default);
        return;
    }
    formatPrompt();
    invalidate();
}

// A choice needs press and release on the same button; sliding off before the release cancels it.
// The pressed index is cleared on each release, so an old press cannot pair with a later one.
void ChooserWnd::onLeftMouseButton(int action, CPoint point)
{
    int under = -1;
    for (size_t i = 0; i < m_buttons.size(); ++i) {
        if (m_buttons[i].rect.PtInRect(point))
            under = int(i);
    }
    if (action == 1 || action == 2) {
        m_pressed = under;
    } else if (action == 0) {
        const int pressed = m_pressed;
        m_pressed = -1;
        if (pressed >= 0 && pressed == under) {
            choose(m_buttons[size_t(pressed)].value);
            return;
        }
    }
    PKComponentWnd::onLeftMouseButton(action, point);
}

bool ChooserWnd::createOver(PKBaseWnd* parent)
{
    assertOwningThread();
    QWidget* parentWidget = parent ? parent->widget() : nullptr;
    // A pop-up of its own over the parent (not a child of it), so that disabling the parent
    // leaves the chooser working.
    CRect area = parentWidget ? CRect(parentWidget->rect()) : CRect(CPoint(0, 0), size());
    if (parentWidget) {
        // The pop-up has no parent window, so it needs screen coordinates, while the parent's
        // rectangle starts at its own origin.
        const QPoint origin = parentWidget->mapToGlobal(QPoint(0, 0));
        area.OffsetRect(origin.x(), origin.y());
    }
    DWORD style = 0;
    DWORD exStyle = 0;
    CSize chooserSize;
    getCreateStyle(style, exStyle, chooserSize);
    return createWindow(nullptr, CRect(pk::centeredOver(area, chooserSize), chooserSize), style, exStyle);
}

// Waits only if nothing is chosen yet and the window exists. Otherwise it returns at once with the
// stored choice, or 0 if there is none; kCancelled comes only from a wait that ended without a
// choice.
int ChooserWnd::runModal(PKBaseWnd* parent)
{
    assertOwningThread();
    // The parent's window can close while the chooser runs (the program ending under it): it
    // is held by a guarded pointer, never touched once gone, and its going ends the run.
    const QPointer<QWidget> parentWidget = parent ? parent->widget() : nullptr;
    // Remembered before the parent is disabled, since disabling a widget takes the focus from it.
    // The guarded pointer turns null if the widget is deleted meanwhile.
    QPointer<QWidget> focus = QApplication::focusWidget();
    bool ran = false;
    if (m_chosen < 0 && hasWindow()) {
        QEventLoop loop;
        m_loop = &loop;
        // A program that is stopped ends the run without a choice.
        const desktop::NestedLoopCloser closer([&loop] { loop.quit(); });
        // Closing the chooser itself ends the run too: its countdown goes with its window.
        QObject::connect(widget(), &QObject::destroyed, &loop, &QEventLoop::quit);
        if (parentWidget) {
            QObject::connect(parentWidget, &QObject::destroyed, &loop, &QEventLoop::quit);
            parentWidget->setEnabled(false);
        }
        loop.exec();
        // The loop is a local object, so the pointer is cleared before it goes out of scope; a
        // later choose would otherwise call quit on a destroyed loop.
        m_loop = nullptr;
        ran = true;
        if (parentWidget)
            parentWidget->setEnabled(true);
    }
    destroyWindow();
    if (focus)
        focus->setFocus();
    // A run that ended without a choice (a window closed, the program quitting) chose nothing.
    if (ran && m_chosen < 0)
        return kCancelled;
    return m_chosen < 0 ? 0 : m_chosen;
}

} // namespace stanzaview
