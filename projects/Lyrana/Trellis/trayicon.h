/* CTrayIcon: an icon with a tooltip in the desktop's notification area. A right click opens
 * the context menu's first sub-menu with its first item as the default, a double click runs
 * that item. When the desktop has no notification area (many do not, and offscreen tests
 * never do), SetIcon returns false and status() is VL_STATUS_NOT_SUPPORTED, with a warning in
 * the log once; everything else still works on the stored values, so the icon appears as
 * soon as a tray does. Main thread only. */
#ifndef TRELLIS_TRAYICON_H
#define TRELLIS_TRAYICON_H

#include <memory>

#include <QIcon>
#include <QString>
#include <QStyle>
#include <QSystemTrayIcon>

#include <Basalt/vl_status.h>
#include <desktop/wintypes.h>
#include <vellrt/vlstring.h>

class QMenu;
class QWidget;

class CTrayIcon : public QObject {
    Q_OBJECT
public:
    /* The longest tooltip kept (longer ones are cut). */
    static constexpr int kMaxToolTip = 127;

    explicit CTrayIcon(UINT id);
    ~CTrayIcon() override;

    /* True when the desktop shows tray icons. */
    static bool isTrayAvailable();

    /* The window that receives the icon's commands, and the message id the original
     * interface passed (kept; Qt delivers clicks as signals). */
    void SetNotificationWnd(QWidget* window, UINT callbackMessage);
    /* Shows, replaces or (with a null icon) removes the icon. Removing with no icon shown
     * returns true. */
    bool SetIcon(const QIcon& icon);
    /* Icon resource id from the resource chain; 0 removes the icon. */
    bool SetIcon(UINT resourceId);
    bool SetStandardIcon(QStyle::StandardPixmap icon);
    /* Keeps at most kMaxToolTip characters. */
    bool SetToolTip(const vell::VLString& text);
    /* The context menu (owned); its first sub-menu is what the icon offers. */
    void SetMenu(std::unique_ptr<QMenu> menu);

    /* A click on the icon: the context click shows the first sub-menu, the double click runs
     * its first item. 1 when handled, 0 for another id, another click or no usable menu. */
    virtual int OnTrayNotify(UINT id, QSystemTrayIcon::ActivationReason reason);
    /* The desktop's tray came back: shows the icon again. */
    virtual int OnTaskBarCreate();

    UINT id() const noexcept { return m_id; }
    bool isIconShown() const noexcept { return m_shown; }
    const vell::VLString& toolTip() const noexcept { return m_toolTip; }
    vl_status status() const noexcept { return m_status; }
    QMenu* menu() const noexcept { return m_menu.get(); }

private:
    QMenu* firstSubMenu() const;

    UINT m_id;
    QWidget* m_window = nullptr;
    UINT m_callbackMessage = 0;
    QSystemTrayIcon m_tray;
    QIcon m_icon;
    bool m_shown = false;
    vell::VLString m_toolTip;
    std::unique_ptr<QMenu> m_menu;
    vl_status m_status = VL_STATUS_SUCCESS;
};

#endif
