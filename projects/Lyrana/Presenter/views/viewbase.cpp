// The views' shared keys, wheel and context menus.
#include <Presenter/views/viewbase.h>

#include <Presenter/ipresenter.h>
#include <Presenter/models/playlistitem.h>

#include <desktop/wintypes.h>

#include <QKeyEvent>
#include <QMenu>
#include <QWheelEvent>

namespace presenter {

// Fixed tables turn an item kind into a menu id, a menu id into labelled commands, and a Qt key
// into a live key. Key events look up their live key and pass it straight to the application,
// while a command chosen in a context menu leaves through hooks.menuCommand. The hooks must
// therefore be set before a menu opens, or the choice has no effect.
int menuOfKind(int itemKind) noexcept
{
    switch (itemKind) {
    case kItemSong:
        return kMenuSong;
    case kItemText:
        return kMenuText;
    case kItemWebpage:
        return 0;
    default:
        // Unlisted kinds, unknown numbers included, land here; a kind that should have no menu
        // needs its own case returning 0.
        return kMenuItem;
    }
}

// Order matters: showMenu greys by position, so in the song and text menus the convert or edit
// command must stay first.
std::vector<std::pair<int, const char*>> menuEntries(int menu)
{
    switch (menu) {
    case kMenuSong:
        return {{kCommandConvertOrEdit, "Convert to Text and &Edit"}, {kCommandSetEffect, "Set &Effect"},
                {kCommandSetBackground, "Set &Background"}, {kCommandSetFont, "Set &Font"},
                {kCommandReset, "&Reset to defaults"}};
    case kMenuItem:
        return {{kCommandSetEffect, "Set &Effect"}, {kCommandSetBackground, "Set &Background"},
                {kCommandReset, "&Reset to defaults"}};
    case kMenuText:
        return {{kCommandConvertOrEdit, "&Edit"}, {kCommandSetEffect, "Set &Effect"},
                {kCommandSetBackground, "Set &Background"}, {kCommandSetFont, "Set &Font"},
                {kCommandReset, "&Reset to defaults"}};
    default:
        return {};
    }
}

int liveKeyOf(int qtKey) noexcept
{
    // Relies on Qt numbering the digit keys consecutively: Key_3 gives '1' + 2, which is '3'.
    if (qtKey >= Qt::Key_1 && qtKey <= Qt::Key_9)
        return '1' + (qtKey - Qt::Key_1);
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F24)
        return int(VK_F1) + (qtKey - Qt::Key_F1);
    switch (qtKey) {
    case Qt::Key_Escape: return int(VK_ESCAPE);
    case Qt::Key_Space: return int(VK_SPACE);
    case Qt::Key_Up: return int(VK_UP);
    case Qt::Key_Down: return int(VK_DOWN);
    default: return 0;
    }
}

PresenterViewWidget::PresenterViewWidget(IPresenter& app, QWidget* parent) : QWidget(parent), m_app(app)
{
    setFocusPolicy(Qt::ClickFocus);
    // Qt then skips erasing the background, so a derived view's painting must cover its whole
    // area.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void PresenterViewWidget::keyPressEvent(QKeyEvent* event)
{
    if (const int key = liveKeyOf(event->key()))
        m_app.onKey(key);
    // Taken here also when it is no live key: passed up, a typed character would reach the
    // main window's character handling.
    event->accept();
}

void PresenterViewWidget::wheelEvent(QWheelEvent* event)
{
    // A delta of 240 gives 2 and scrolls up twice, -120 gives -1 and scrolls down once, and 60
    // gives 0, so neither loop runs.
    const int steps = wheelSteps(event->angleDelta().y());
    for (int i = 0; i < steps; ++i)
        scrollUp();
    for (int i = 0; i > steps; --i)
        scrollDown();
    event->accept();
}

void PresenterViewWidget::showMenu(int menu, const QPoint& point, bool firstGreyed)
{
    const auto entries = menuEntries(menu);
    if (entries.empty())
        return;
    // Comes before the popup is built because exec would block until someone closes it.
    if (menuOpener) {
        menuOpener(menu, firstGreyed);
        return;
    }
    QMenu popup(this);
    for (size_t i = 0; i < entries.size(); ++i) {
        QAction* action = popup.addAction(QString::fromUtf8(entries[i].second));
        action->setData(entries[i].first);
        action->setEnabled(!(firstGreyed && i == 0));
    }
    // Null when the menu is dismissed. The action belongs to popup, so its data must be read
    // before this method returns.
    QAction* chosen = popup.exec(mapToGlobal(point));
    if (chosen && hooks.menuCommand)
        hooks.menuCommand(chosen->data().toInt());
}

void setViewHooks(QWidget* view, const ViewHooks& hooks)
{
    // A null view fails the cast too. The whole set is replaced, so a member left empty clears the
    // earlier hook.
    if (auto* presenterView = dynamic_cast<PresenterViewWidget*>(view))
        presenterView->hooks = hooks;
}

} // namespace presenter
