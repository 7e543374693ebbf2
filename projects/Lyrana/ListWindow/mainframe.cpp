// MainFrame: the list programs' main window around the list view.
#include <ListWindow/mainframe.h>

#include <QAction>
#include <QKeySequence>
#include <QMenuBar>
#include <QStatusBar>

#include <ListWindow/childview.h>
#include <Trellis/qtext.h>

// Hosts the view as the central widget and turns menu entries into integer commands. A triggered
// action goes through runCommand to the view's onCommand, and the handler installed on the view
// here leads back to onFrameCommand, where the exit id closes the window. The view is held by
// reference and the destructor still calls it, so it must outlive the frame.
MainFrame::MainFrame(ChildView& view, const vell::VLString& title) : m_view(view)
{
    setWindowTitle(trellis::toQString(title));
    view.setFrameCommandHandler([this](int id) { onFrameCommand(id); });
    // A width of zero or less counts as not set; a size the caller has already given is kept.
    if (view.getInitialSize().cx <= 0)
        view.setInitialSize(640, 400);
    if (view.createWindow(PKParent(static_cast<QWidget*>(this)), CRect(0, 0, 640, 400),
                          pk::WS_CHILD | pk::WS_VISIBLE | pk::WS_BORDER)) {
        setCentralWidget(view.widget());
        setFocusProxy(view.widget());
        view.widget()->setFocusPolicy(Qt::StrongFocus);
    }
    // The status bar has its message pane only: lock key indicators are not shown.
    statusBar()->showMessage(QStringLiteral("Ready"));
    resize(720, 520);
}

MainFrame::~MainFrame()
{
    // The handler captures this; left in place, it would call a destroyed frame.
    m_view.setFrameCommandHandler({});
}

void MainFrame::fillMenu(QMenu* menu, const std::vector<MenuEntry>& entries)
{
    for (const MenuEntry& entry : entries) {
        if (entry.id == 0) {
            menu->addSeparator();
            continue;
        }
        QAction* action = menu->addAction(QString::fromUtf8(entry.text));
        if (entry.shortcut)
            action->setShortcut(QKeySequence(QString::fromUtf8(entry.shortcut)));
        // The lambda copies the id because entry refers into the caller's vector, which may be
        // gone when the action fires.
        const int id = entry.id;
        connect(action, &QAction::triggered, this, [this, id] { runCommand(id); });
    }
}

QMenu* MainFrame::addMenu(const char* title, const std::vector<MenuEntry>& entries)
{
    QMenu* menu = menuBar()->addMenu(QString::fromUtf8(title));
    fillMenu(menu, entries);
    return menu;
}

QMenu* MainFrame::makePopupMenu(const char* title, const std::vector<MenuEntry>& entries)
{
    auto* menu = new QMenu(QString::fromUtf8(title), this);
    fillMenu(menu, entries);
    return menu;
}

void MainFrame::runCommand(int id)
{
    m_view.onCommand(id);
}

void MainFrame::onFrameCommand(int id)
{
    if (id == ID_APP_EXIT)
        close();
}
