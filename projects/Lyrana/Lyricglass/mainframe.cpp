// CMainFrame: the viewer's menus, tool bar, keys, song windows and dropped files.
#include "mainframe.h"

#include <QAction>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QKeySequence>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QMimeData>
#include <QStatusBar>
#include <QToolBar>

#include <Trellis/document/mdidocument.h>

#include "commandids.h"
#include "lyricglassdoc.h"
#include "lyricglassview.h"

namespace lyricglass {

// Turns menu items, keys and buttons into numbered commands and routes them. addCommand keeps one
// QAction per id in m_actions, and triggering it calls runCommand, which tries the active view,
// then frameCommand, then the application's callback. After each command, and when another song
// window becomes active, updateCommandStates sets every item from the current view. The menus must
// be built before the tool bar, which takes its actions from m_actions.
CMainFrame::CMainFrame(std::function<bool(int)> appCommand, std::function<void(const QString&)> openFile,
                       std::function<QStringList()> recentFiles)
    : m_appCommand(std::move(appCommand)), m_openFile(std::move(openFile)), m_recentFiles(std::move(recentFiles))
{
    setWindowTitle(QStringLiteral("Lyricglass"));
    m_area = new QMdiArea(this);
    setCentralWidget(m_area);
    setAcceptDrops(true);
    buildMenus();
    buildToolBar();
    statusBar()->showMessage(QStringLiteral("Ready"));
    // Connected only after the menus and the tool bar exist, because updateCommandStates uses both
    // without a null check.
    connect(m_area, &QMdiArea::subWindowActivated, this, [this] { updateCommandStates(); });
    resize(800, 600);
    updateCommandStates();
}

// Deleting the area closes song windows, which can signal an activation; without the disconnect,
// updateCommandStates would run in the middle of that. Left to the base destructor, the area would
// outlive m_actions and the other members.
CMainFrame::~CMainFrame()
{
    disconnect(m_area, nullptr, this, nullptr);
    delete m_area;
    m_area = nullptr;
}

// An id that already has an action gets no second one: the existing action is added to the further
// menu, and the new text and shortcut are ignored.
QAction* CMainFrame::addCommand(QMenu* menu, const char* text, int id, const char* shortcut)
{
    // count comes first because operator[] would insert a null action for an unknown id, which
    // updateCommandStates would then dereference.
    QAction* action = m_actions.count(id) ? m_actions[id] : nullptr;
    if (!action) {
        action = new QAction(QString::fromUtf8(text), this);
        if (shortcut)
            action->setShortcut(QKeySequence(QString::fromUtf8(shortcut)));
        connect(action, &QAction::triggered, this, [this, id] { runCommand(id); });
        m_actions[id] = action;
        addAction(action); // its keys work with every menu hidden
    }
    if (menu)
        menu->addAction(action);
    return action;
}

void CMainFrame::buildMenus()
{
    QMenu* file = menuBar()->addMenu(QStringLiteral("&File"));
    addCommand(file, "&Open...", cmd::kFileOpen, "Ctrl+O");
    m_songOnly.push_back(addCommand(file, "&Close", cmd::kFileClose));
    m_songOnly.push_back(file->addSeparator());
    m_songOnly.push_back(addCommand(file, "&Print...", cmd::kFilePrint, "Ctrl+P"));
    m_songOnly.push_back(addCommand(file, "Print Pre&view", cmd::kFilePrintPreview));
    addCommand(file, "P&rint Setup...", cmd::kFilePrintSetup);
    file->addSeparator();
    m_recentMenu = file->addMenu(QStringLiteral("Recent File"));
    // Filled each time the File menu opens, so the list is current without anyone having to report
    // a change.
    connect(file, &QMenu::aboutToShow, this, [this] { fillRecentFiles(); });
    file->addSeparator();
    addCommand(file, "E&xit", cmd::kAppExit);

    QMenu* edit = menuBar()->addMenu(QStringLiteral("&Edit"));
    addCommand(edit, "&Copy song text to clipboard", cmd::kCopySongText);
    // Hiding the action of a menu removes the whole menu from the bar, so its items need no
    // entries of their own.
    m_songOnly.push_back(edit->menuAction());

    QMenu* view = menuBar()->addMenu(QStringLiteral("&View"));
    // The order here is the order in the menu, and a null text stands for a separator. Separators
    // go into m_songOnly as well, so that no stray lines remain when the items are hidden.
    const std::pair<const char*, int> songItems[] = {
        {"Songsheet", cmd::kWords},
        {"Songsheet with Chords", cmd::kChords},
        {"Songsheet with Bass Notes", cmd::kBassNotes},
        {"Large Print Songsheet", cmd::kLargePrint},
        {"OHP", cmd::kOhp},
        {nullptr, 0},
        {"&Multi-Column", cmd::kMultiColumn},
        {"Capo chords in &brackets", cmd::kCapoBrackets},
        {nullptr, 0},
        {"Refresh", cmd::kRefresh},
        {nullptr, 0},
    };
    for (const auto& [text, id] : songItems)
        m_songOnly.push_back(text ? addCommand(view, text, id) : view->addSeparator());
    m_actions[cmd::kRefresh]->setShortcut(QKeySequence(Qt::Key_F5));
    // updateCommandStates sets a check mark only on checkable items, so a command whose state can
    // be checked has to be made checkable here.
    m_actions[cmd::kMultiColumn]->setCheckable(true);
    m_actions[cmd::kCapoBrackets]->setCheckable(true);
    addCommand(view, "&Toolbar", cmd::kViewToolbar)->setCheckable(true);
    addCommand(view, "&Status Bar", cmd::kViewStatusBar)->setCheckable(true);

    // The keys are those the items show.
    QMenu* key = menuBar()->addMenu(QStringLiteral("&Key"));
    addCommand(key, "Transpose &Up", cmd::kTransposeUp, "Shift+F4");
    addCommand(key, "Transpose &Down", cmd::kTransposeDown, "Shift+F3");
    addCommand(key, "Capo U&p", cmd::kCapoUp, "F4");
    addCommand(key, "Capo D&own", cmd::kCapoDown, "F3");
    m_songOnly.push_back(key->menuAction());

    QMenu* window = menuBar()->addMenu(QStringLiteral("&Window"));
    addCommand(window, "&New Window", cmd::kWindowNew);
    addCommand(window, "&Cascade", cmd::kWindowCascade);
    addCommand(window, "&Tile", cmd::kWindowTile);
    addCommand(window, "&Arrange Icons", cmd::kWindowArrange);
    m_songOnly.push_back(window->menuAction());

    QMenu* help = menuBar()->addMenu(QStringLiteral("&Help"));
    addCommand(help, "&About Lyricglass...", cmd::kAppAbout);

    // Keys without an item.
    addCommand(nullptr, "New", cmd::kFileNew, "Ctrl+N");
    addCommand(nullptr, "Save", cmd::kFileSave, "Ctrl+S");
    addCommand(nullptr, "Next Window", cmd::kNextPane, "F6");
    addCommand(nullptr, "Previous Window", cmd::kPrevPane, "Shift+F6");
}

void CMainFrame::buildToolBar()
{
    m_toolBar = addToolBar(QStringLiteral("Toolbar"));
    m_toolBar->setObjectName(QStringLiteral("Toolbar"));
    // 0 marks a separator. Each other id must have been given to addCommand before, or the lookup
    // would yield a null action.
    for (int id : {cmd::kFileOpen, cmd::kFilePrint, 0, cmd::kTransposeDown, cmd::kTransposeUp, cmd::kCapoDown,
                   cmd::kCapoUp, 0, cmd::kWords, cmd::kChords, cmd::kLargePrint}) {
        if (id == 0)
            m_toolBar->addSeparator();
        else
            m_toolBar->addAction(m_actions[id]);
    }
}

void CMainFrame::fillRecentFiles()
{
    m_recentMenu->clear();
    const QStringList files = m_recentFiles ? m_recentFiles() : QStringList();
    for (int i = 0; i < files.size(); ++i) {
        // Copied into the handler below, since the list is gone by the time the item is chosen.
        const QString path = files[i];
        // The number counts from 1 and is the item's access key: the third file, /x/plain.song,
        // reads "&3 plain.song".
        QAction* item = m_recentMenu->addAction(QStringLiteral("&%1 %2").arg(i + 1).arg(QFileInfo(path).fileName()));
        connect(item, &QAction::triggered, this, [this, path] {
            if (m_openFile)
                m_openFile(path);
        });
    }
    m_recentMenu->setEnabled(!files.isEmpty());
}

// When no song window is active, the last one in the area's list stands in, so commands still have
// a target. The result is null without any window, or when the window holds another kind of
// widget.
CLyricglassView* CMainFrame::activeView() const
{
    QMdiSubWindow* window = m_area->activeSubWindow();
    if (!window && !m_area->subWindowList().isEmpty())
        window = m_area->subWindowList().back();
    return window ? dynamic_cast<CLyricglassView*>(window->widget()) : nullptr;
}

QAction* CMainFrame::action(int id) const
{
    // find leaves the map unchanged for an unknown id.
    const auto it = m_actions.find(id);
    return it == m_actions.end() ? nullptr : it->second;
}

// True means that the command is the frame's, even if there was no window to act on; only false
// passes it on to the application.
bool CMainFrame::frameCommand(int id)
{
    switch (id) {
    case cmd::kFileClose:
        if (QMdiSubWindow* window = m_area->activeSubWindow())
            window->close();
        return true;
    case cmd::kWindowNew:
        if (CLyricglassView* view = activeView()) {
            LyricglassDoc& document = view->document();
            if (document.GetDocTemplate())
                document.GetDocTemplate()->OpenNewWindow(document);
        }
        return true;
    case cmd::kWindowCascade:
        m_area->cascadeSubWindows();
        return true;
    case cmd::kWindowTile:
        m_area->tileSubWindows();
        return true;
    case cmd::kWindowArrange:
        return true;
    case cmd::kNextPane:
        m_area->activateNextSubWindow();
        return true;
    case cmd::kPrevPane:
        m_area->activatePreviousSubWindow();
        return true;
    case cmd::kViewToolbar:
        m_toolBar->setVisible(!m_toolBar->isVisible());
        return true;
    case cmd::kViewStatusBar:
        statusBar()->setVisible(!statusBar()->isVisible());
        return true;
    case cmd::kFileSave:
        // The viewer never changes its songs: there is nothing to save.
        return true;
    default:
        return false;
    }
}

// A command goes on to the next receiver when the view has no state for it or has it disabled.
// Open, for example, has no state in the view and no case in frameCommand, so it reaches
// m_appCommand.
void CMainFrame::runCommand(int id)
{
    CLyricglassView* view = activeView();
    if (!(view && view->commandState(id) && view->commandState(id)->enabled && view->onCommand(id)))
        if (!frameCommand(id) && m_appCommand)
            m_appCommand(id);
    // Qt flips a checkable action when it is triggered, and this puts the mark back in line with
    // the real state. The view is looked up afresh, as the command may have closed its window.
    updateCommandStates();
}

void CMainFrame::updateCommandStates()
{
    CLyricglassView* view = activeView();
    // This has to come before the two items below: they are in m_songOnly too, and the loop would
    // show them again in a ".sng" window.
    for (QAction* item : m_songOnly)
        item->setVisible(view != nullptr);
    const bool sng = view && view->document().isSngFile();
    for (int id : {cmd::kBassNotes, cmd::kMultiColumn})
        m_actions[id]->setVisible(view && !sng);
    for (const auto& [id, item] : m_actions) {
        // A state from the view decides first. Without one, the song commands are disabled by the
        // two id ranges, which rely on the numeric order of the ids; other items keep their state.
        // Disabling also stops the keys of the Key menu, whose items are hidden only through their
        // menu.
        if (const auto state = view ? view->commandState(id) : std::nullopt) {
            item->setEnabled(state->enabled);
            if (item->isCheckable())
                item->setChecked(state->checked);
        } else if (id >= cmd::kTransposeUp && id <= cmd::kCapoDown) {
            item->setEnabled(false);
        } else if (id >= cmd::kWords && id <= cmd::kOhp) {
            item->setEnabled(false);
        }
    }
    m_actions[cmd::kFileSave]->setEnabled(view && view->document().IsModified());
    m_actions[cmd::kWindowNew]->setEnabled(view != nullptr);
    // isVisibleTo ignores that the frame itself is not shown yet. The constructor already comes
    // through here, and isVisible would report both bars as hidden then.
    m_actions[cmd::kViewToolbar]->setChecked(m_toolBar->isVisibleTo(this));
    m_actions[cmd::kViewStatusBar]->setChecked(statusBar()->isVisibleTo(this));
}

void CMainFrame::dragEnterEvent(QDragEnterEvent* event)
{
    // Qt delivers a drop only if the drag was accepted on entering, so drags without URLs end
    // here.
    if (event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

void CMainFrame::dropEvent(QDropEvent* event)
{
    // Each local path goes to the callback on its own, so several files dropped together open one
    // after another. Other URLs are skipped.
    for (const QUrl& url : event->mimeData()->urls())
        if (url.isLocalFile() && m_openFile)
            m_openFile(url.toLocalFile());
    event->acceptProposedAction();
}

} // namespace lyricglass
