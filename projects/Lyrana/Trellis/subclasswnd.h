/* CSubclassWnd: lets an object see the events of a window it does not own. Each hook is an
 * event filter in a chain per window, newest first: the newest hook sees an event first and
 * passes it on to the older ones with Default() (the base WindowProc does that); the window
 * itself gets the event when no hook swallowed it. Hooks can be removed in any order, and a
 * window that is destroyed unhooks all its hooks first. Main thread only (the thread that owns
 * the windows); the hook table has no lock for that reason. */
#ifndef TRELLIS_SUBCLASSWND_H
#define TRELLIS_SUBCLASSWND_H

class QEvent;
class QWidget;

namespace trellis::internal {
class HookChain;
}

class CSubclassWnd {
public:
    CSubclassWnd() = default;
    /* Unhooks. */
    virtual ~CSubclassWnd();
    CSubclassWnd(const CSubclassWnd&) = delete;
    CSubclassWnd& operator=(const CSubclassWnd&) = delete;

    /* Hooks the window (null unhooks); returns true. A hook watches one window at a time. */
    bool HookWindow(QWidget* window);
    void Unhook();
    bool IsHooked() const noexcept { return m_window != nullptr; }
    QWidget* hookedWindow() const noexcept { return m_window; }

protected:
    /* Sees each event of the window; return true to swallow it. The base passes it on. */
    virtual bool WindowProc(QEvent* event);
    /* Passes the event being handled on to the older hooks and then the window; returns
     * whether one of them swallowed it. */
    bool Default();

private:
    friend class trellis::internal::HookChain;
    QWidget* m_window = nullptr;
    CSubclassWnd* m_next = nullptr; // the hook installed before this one
    QEvent* m_current = nullptr;    // the event being handled
};

#endif
