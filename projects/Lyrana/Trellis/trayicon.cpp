// The tray icon on QSystemTrayIcon.
#include "trayicon.h"

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QMenu>
#include <QWidget>

#include <Trellis/internal/mainthread.h>
#include <Trellis/qtext.h>
#include <Trellis/trellisbase.h>

// Puts an icon in the notification area and answers clicks on it from a menu the object owns. The
// resource and standard icon setters go on to SetIcon(const QIcon&), which keeps the icon even
// when there is no tray, so that OnTaskBarCreate can show it later. Clicks arrive through Qt's
// activated signal, connected here to the virtual OnTrayNotify, which pops up the first sub-menu
// itself; Qt's tray object is not given the menu.
CTrayIcon::CTrayIcon(UINT id) : m_id(id)
{
    TRELLIS_ASSERT_MAIN_THREAD();
    connect(&m_tray, &QSystemTrayIcon::activated, this,
            [this](QSystemTrayIcon::ActivationReason reason) { OnTrayNotify(m_id, reason); });
}

CTrayIcon::~CTrayIcon()
{
    m_tray.hide();
}

bool CTrayIcon::isTrayAvailable()
{
    return QSystemTrayIcon::isSystemTrayAvailable();
}

void CTrayIcon::SetNotificationWnd(QWidget* window, UINT callbackMessage)
{
    // Only the pointer is kept, so the window must outlive this object or be replaced with null
    // before it goes.
    m_window = window;
    m_callbackMessage = window ? callbackMessage : 0;
}

bool CTrayIcon::SetIcon(const QIcon& icon)
{
    TRELLIS_ASSERT_MAIN_THREAD();
    if (icon.isNull()) {
        if (!m_shown)
            return true;
        m_tray.hide();
        m_icon = QIcon();
        m_shown = false;
        return true;
    }
    m_icon = icon;
    m_tray.setIcon(icon);
    if (!isTrayAvailable()) {
        // The last status keeps the warning from repeating when calls fail in a row for this
        // reason.
        if (m_status != VL_STATUS_NOT_SUPPORTED)
            qWarning("This desktop has no notification area: the tray icon is not shown");
        m_status = VL_STATUS_NOT_SUPPORTED;
        m_shown = false;
        return false;
    }
    m_tray.show();
    m_status = VL_STATUS_SUCCESS;
    m_shown = m_tray.isVisible();
    return m_shown;
}

bool CTrayIcon::SetIcon(UINT resourceId)
{
    if (resourceId == 0)
        return SetIcon(QIcon());
    // Only the low 16 bits name the resource: 65541 looks up icon 5. When nothing is found, an
    // icon already shown stays.
    const QString path = ResourceChain::instance().findResource(kResourceIcon, resourceId & 0xFFFF);
    if (path.isEmpty()) {
        m_status = VL_STATUS_NOT_FOUND;
        return false;
    }
    return SetIcon(QIcon(path));
}

bool CTrayIcon::SetStandardIcon(QStyle::StandardPixmap icon)
{
    return SetIcon(QApplication::style()->standardIcon(icon));
}

bool CTrayIcon::SetToolTip(const vell::VLString& text)
{
    m_toolTip = text.length() > kMaxToolTip ? text.left(kMaxToolTip) : text;
    m_tray.setToolTip(trellis::toQString(m_toolTip));
    return true;
}

void CTrayIcon::SetMenu(std::unique_ptr<QMenu> menu)
{
    m_menu = std::move(menu);
}

QMenu* CTrayIcon::firstSubMenu() const
{
    if (!m_menu)
        return nullptr;
    for (QAction* action : m_menu->actions()) {
        if (action->menu())
            return action->menu();
    }
    return nullptr;
}

int CTrayIcon::OnTrayNotify(UINT id, QSystemTrayIcon::ActivationReason reason)
{
    if (id != m_id || (reason != QSystemTrayIcon::Context && reason != QSystemTrayIcon::DoubleClick))
        return 0;
    QMenu* menu = firstSubMenu();
    if (!menu || menu->actions().isEmpty())
        return 0;
    QAction* first = menu->actions().first();
    if (reason == QSystemTrayIcon::Context) {
        menu->setDefaultAction(first); // shown in bold
        if (m_window)
            m_window->activateWindow();
        // popup returns at once, so the menu must stay in m_menu while it is open.
        menu->popup(QCursor::pos());
    } else {
        first->trigger();
    }
    return 1;
}

int CTrayIcon::OnTaskBarCreate()
{
    // A copy, because SetIcon takes a reference and rewrites m_icon. With m_shown cleared, a null
    // icon returns early there.
    const QIcon icon = m_icon;
    m_shown = false;
    SetIcon(icon);
    return 0;
}
