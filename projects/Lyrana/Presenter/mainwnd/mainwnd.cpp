// The main window: placement, the splitter of the columns, keys, commands, leader messages.
#include <Presenter/mainwnd/mainwnd.h>

#include <Presenter/app/leaderfollower.h>
#include <Presenter/app/presenter.h>
#include <Presenter/mainwnd/panes.h>

#include <Cantica/songconfig.h>
#include <Cantica/ui/songprograms.h>
#include <Panekit/pksplitterwnd.h>

#include <vellrt/vlmsg.h>

#include <Trellis/qtext.h>

#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QWidget>

#include <algorithm>

namespace presenter {

namespace {
// Runs the top-level window from placement to close. init() turns the stored placement into a
// window, shows it, and fills it with a splitter whose one pane is the PresentationPane; onClose()
// writes the placement back and lets the children go. Keys, characters and commands go on to the
// Presenter, and two private messages carry the leader's traffic to its handler. m_splitter,
// m_columns and m_progress are null before they are built and again after the close, so the sizing
// and progress code tests them first.
CRect toCRect(const QRect& rect)
{
    // QRect::right() is left + width - 1, while CRect wants the edge past the last pixel: left 100
    // and width 640 must give 740, not 739.
    return CRect(rect.left(), rect.top(), rect.left() + rect.width(), rect.top() + rect.height());
}
} // namespace

CRect virtualScreenRect()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? toCRect(screen->virtualGeometry()) : CRect(0, 0, 640, 480);
}

CRect workAreaRect()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? toCRect(screen->availableGeometry()) : CRect(0, 0, 640, 480);
}

MainWnd::MainWnd(Presenter& app) : m_app(app) {}

MainWnd::~MainWnd()
{
    // With the callback gone, a close reached through destroyWindow() neither asks the editing
    // question nor reports back to the owner.
    onClosed = nullptr;
    destroyWindow();
}

void MainWnd::getCreateStyle(DWORD& style, DWORD& exStyle, CSize& size)
{
    style = 0x10CF0000;
    exStyle = 0;
    size = CSize(640, 480);
}

CSize MainWnd::getMinSize()
{
    return m_splitter ? m_splitter->getMinSize() : PKManagerWnd::getMinSize();
}

bool MainWnd::init()
{
    DWORD style = 0;
    DWORD exStyle = 0;
    CSize size;
    getCreateStyle(style, exStyle, size);
    m_placement = placeMainWindow(readPlacement(m_app.songConfig()), virtualScreenRect(), workAreaRect());
    if (m_placement.frameless) {
        style = pk::WS_POPUP;
        exStyle = 0x8;
    }
    // Shown below, once the on-top flag is set.
    if (!createWindow(nullptr, m_placement.rect, style & ~pk::WS_VISIBLE, exStyle))
        return false;
    // Qt hides a widget when its window flags change, so the flag has to be set before the window
    // is shown.
    if (m_placement.onTop)
        widget()->setWindowFlag(Qt::WindowStaysOnTopHint, true);
    if (m_placement.showState == kShowMaximized)
        widget()->showMaximized();
    else
        widget()->show();

    // The client size is read after showing, so a maximized window gives its real area. The pane
    // starts kReservedHeight shorter: a client 800 high gives it 750, while the splitter takes all
    // 800.
    CRect client;
    getClientRect(client);
    m_columns = new PresentationPane(m_app, CSize(client.Width(), client.Height() - kReservedHeight));
    m_app.setPresentationPane(m_columns);
    m_splitter = new PKSplitterWnd(0, vell::VLString());
    m_splitter->setInitialSize(client.Width(), client.Height());
    createChildWnd(m_splitter, 0, 0);
    m_splitter->addPane(m_columns, 0, 1, 1, 0, 0x969696, false);
    setMinSize(m_splitter->getMinSize());
    return true;
}

void MainWnd::onSize(UINT type, int cx, int cy)
{
    // The splitter is never made smaller than its minimum: with a minimum of 700 by 200, a window
    // of 500 by 300 gives it 700 by 300.
    if (m_splitter && m_splitter->hasWindow()) {
        const CSize minimum = m_splitter->getMinSize();
        cx = std::max<int>(cx, minimum.cx);
        cy = std::max<int>(cy, minimum.cy);
        m_splitter->setSize(cx, cy, true);
    }
    PKManagerWnd::onSize(type, cx, cy);
    if (m_progress)
        m_progress->move(0, std::max(0, cy - m_progress->height()));
}

void MainWnd::showProgress(const vell::VLString& text)
{
    QWidget* window = widget();
    if (!window)
        return;
    // The label is made on the first call and then reused; as a child of the window's widget it is
    // deleted with it.
    if (!m_progress) {
        m_progress = new QLabel(window);
        m_progress->setAutoFillBackground(true);
        m_progress->setContentsMargins(6, 2, 6, 2);
    }
    if (text.isEmpty()) {
        m_progress->hide();
        return;
    }
    m_progress->setText(trellis::toQString(text));
    m_progress->adjustSize();
    // The place depends on the label's height, so the text is set and the size adjusted first: a
    // label 20 high in a window 400 high goes to y 380.
    m_progress->move(0, std::max(0, window->height() - m_progress->height()));
    m_progress->raise();
    m_progress->show();
}

vell::VLString MainWnd::progressText() const
{
    // isHidden() tells whether the label itself was hidden, so the text is still reported while
    // the whole window is out of sight.
    return m_progress && !m_progress->isHidden() ? trellis::toVLString(m_progress->text()) : vell::VLString();
}

CRect MainWnd::windowRect() const
{
    return widget() ? toCRect(widget()->frameGeometry()) : CRect();
}

void MainWnd::onClose()
{
    // The operator's close while a song is being edited asks first: the editor stays open either
    // way. A stop signal (or the program's own end) closes without a question.
    if (onClosed && !m_app.stopSignalled() && cantica::runningSongEditors() > 0
        && m_app.askQuestion(vell::VLString(kCloseWhileEditingQuestion), vell::VLString(), MB_YESNO | MB_ICONQUESTION)
               != IDYES)
        return;
    if (QWidget* window = widget()) {
        // For a maximized or minimized window this is the rectangle it returns to; the current
        // geometry serves when Qt has none.
        const QRect normal = window->normalGeometry().isValid() ? window->normalGeometry() : window->geometry();
        StoredPlacement stored;
        // Taken from the placement the window was opened with, not from its present state.
        stored.fullscreen = m_placement.frameless;
        stored.x = normal.x();
        stored.y = normal.y();
        stored.width = normal.width();
        stored.height = normal.height();
        stored.state = window->isMinimized() ? kShowMinimized : window->isMaximized() ? kShowMaximized : kShowNormal;
        writePlacement(m_app.songConfig(), stored);
    }
    // Display threads stop posting to windows before the first one goes.
    m_app.clearInitialised();
    // The application lets go of the pane while it still exists; the base class closes the columns
    // next.
    m_app.setPresentationPane(nullptr);
    PKManagerWnd::onClose();
    // The manager owned these windows. Nulling the pointers makes a later onSize(), getMinSize()
    // or showProgress() pass over them.
    m_splitter = nullptr;
    m_columns = nullptr;
    m_progress = nullptr;
    if (onClosed)
        onClosed();
}

void MainWnd::onCommand(int id)
{
    m_app.onCommand(id);
}

void MainWnd::onKey(int down, int key, int, int)
{
    // Typed characters come through onChar() instead, so a live digit or space is not acted on
    // twice for one press.
    const bool function = key >= int(VK_F1) && key <= int(VK_F24);
    if (down == 1 && (key == int(VK_DOWN) || key == int(VK_UP) || function))
        m_app.onKey(key);
}

void MainWnd::onChar(int character, int)
{
    // Key codes reach the live keys through onKey. Of the typed characters only Escape, the
    // space and the digits are live keys: "(" and "&" share their numbers with Down and Up and
    // "x" with F9, so passing every character let an operator's typing step or go live.
    const bool liveCharacter =
        character == int(VK_ESCAPE) || character == ' ' || (character >= '1' && character <= '9');
    if (liveCharacter)
        m_app.onKey(character);
}

LRESULT MainWnd::onSentMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == kMsgLeaderMessage) {
        // The message is only borrowed for the call and is not deleted here, so the sender must
        // keep it alive until this returns.
        if (lParam)
            m_app.leaderFollower().onLeaderMessage(*reinterpret_cast<const vell::VLMsg*>(lParam));
        return 0;
    }
    if (message == kMsgLeaderConnection) {
        m_app.leaderFollower().onLeaderConnection(wParam != 0);
        return 0;
    }
    return PKManagerWnd::onSentMessage(message, wParam, lParam);
}

} // namespace presenter
