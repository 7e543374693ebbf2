// The QMenu behind the context menus, and the replaceable runner.
#include <Presenter/mainwnd/contextmenu.h>

#include <QAction>
#include <QMenu>
#include <QPoint>
#include <QVariant>

namespace presenter {

namespace {

// The menu lives on the stack and exec() blocks until it closes. A dismissed menu gives no action
// and so 0, which means an entry must not use 0 as its id.
int runQMenu(QWidget* parent, const std::vector<MenuEntry>& entries, const QPoint& global)
{
    QMenu menu(parent);
    for (const MenuEntry& entry : entries)
        menu.addAction(QString::fromUtf8(entry.text))->setData(entry.id);
    QAction* chosen = menu.exec(global);
    return chosen ? chosen->data().toInt() : 0;
}

} // namespace

MenuRunner& contextMenuRunner()
{
    // Made on the first call and handed out by reference, so assigning to the result replaces the
    // runner for later menus.
    static MenuRunner runner = runQMenu;
    return runner;
}

int runContextMenu(QWidget* parent, const std::vector<MenuEntry>& entries, const QPoint& global)
{
    // Calling an empty std::function would throw.
    return contextMenuRunner() ? contextMenuRunner()(parent, entries, global) : 0;
}

} // namespace presenter
