// Window subclassing as a chain of event filters, one chain per window.
#include "subclasswnd.h"

#include <map>

#include <QObject>
#include <QWidget>

#include <Trellis/internal/mainthread.h>

namespace trellis::internal {

/* The event filter of one hooked window, holding its newest hook. It is a child of the
 * window, so the window's end deletes it, which unhooks every hook before the window is gone.
 * It stays installed (idle) when its last hook leaves, as a hook may leave while the chain is
 * handling an event. */
class HookChain : public QObject {
public:
    explicit HookChain(QWidget* window) : QObject(window), m_window(window)
    {
        window->installEventFilter(this);
        chains()[window] = this;
    }
    ~HookChain() override
    {
        while (m_newest) {
            CSubclassWnd* hook = m_newest;
            m_newest = hook->m_next;
            hook->m_window = nullptr;
            hook->m_next = nullptr;
        }
        chains().erase(m_window);
    }

    static void hook(CSubclassWnd* hook, QWidget* window)
    {
        const auto it = chains().find(window);
        HookChain* chain = it != chains().end() ? it->second : new HookChain(window);
        hook->m_window = window;
        hook->m_next = chain->m_newest;
        chain->m_newest = hook;
    }

    static void unhook(CSubclassWnd* hook)
    {
        const auto it = chains().find(hook->m_window);
        if (it != chains().end()) {
            for (CSubclassWnd** link = &it->second->m_newest; *link; link = &(*link)->m_next) {
                if (*link == hook) {
                    *link = hook->m_next;
                    break;
                }
            }
        }
        hook->m_window = nullptr;
        hook->m_next = nullptr;
    }

    static bool passOn(CSubclassWnd* hook, QEvent* event)
    {
        if (!hook)
            return false;
        QEvent* saved = hook->m_current;
        hook->m_current = event;
        const bool swallowed = hook->WindowProc(event);
        hook->m_current = saved;
        return swallowed;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        return watched == m_window && passOn(m_newest, event);
    }

private:
    static std::map<QWidget*, HookChain*>& chains()
    {
        static std::map<QWidget*, HookChain*> table;
        return table;
    }

    QWidget* m_window;
    CSubclassWnd* m_newest = nullptr;
};

} // namespace trellis::internal

using trellis::internal::HookChain;

CSubclassWnd::~CSubclassWnd()
{
    Unhook();
}

bool CSubclassWnd::HookWindow(QWidget* window)
{
    TRELLIS_ASSERT_MAIN_THREAD();
    if (m_window)
        Unhook();
    if (window)
        HookChain::hook(this, window);
    return true;
}

void CSubclassWnd::Unhook()
{
    TRELLIS_ASSERT_MAIN_THREAD();
    if (m_window)
        HookChain::unhook(this);
}

bool CSubclassWnd::WindowProc(QEvent* event)
{
    return HookChain::passOn(m_next, event);
}

bool CSubclassWnd::Default()
{
    return m_current ? HookChain::passOn(m_next, m_current) : false;
}
