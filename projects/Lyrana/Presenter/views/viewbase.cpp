// The views' shared keys, wheel and context menus.
#include <Presenter/views/viewbase.h>

#include <Presenter/ipresenter.h>
#include <Presenter/models/playlistitem.h>

#include <desktop/wintypes.h>

#include <QKeyEvent>
#include <QMenu>
#include <QWheelEvent>

namespace presenter {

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
        return kMenuItem;
    }
}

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

PresenterViewWidget::PresenterViewWidget(IPresenter& app, QWidget* parent) : QWidget(parent), m_app(app)
{
    setFocusPolicy(Qt::ClickFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void PresenterViewWidget::keyPressEvent(QKeyEvent* event)
{
    const int key = int(desktop::virtualKeyFromQtKey(event->key(), (event->modifiers() & Qt::KeypadModifier) != 0));
    if (isPassedKey(key)) {
        m_app.onKey(key);
        return;
    }
    const QString text = event->text();
    if (!text.isEmpty())
        m_app.onKey(text.at(0).unicode());
    else
        QWidget::keyPressEvent(event);
}

void PresenterViewWidget::wheelEvent(QWheelEvent* event)
{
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
    QAction* chosen = popup.exec(mapToGlobal(point));
    if (chosen && hooks.menuCommand)
        hooks.menuCommand(chosen->data().toInt());
}

void setViewHooks(QWidget* view, const ViewHooks& hooks)
{
    if (auto* presenterView = dynamic_cast<PresenterViewWidget*>(view))
        presenterView->hooks = hooks;
}

} // namespace presenter
