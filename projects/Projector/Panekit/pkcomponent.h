/* PKComponent: a windowless element of a framework window: a rectangle in its owner's client
 * area with a command id, state flags, three sizes and a free value. The owner draws it and
 * feeds it mouse events; a component window owns, lays out and deletes its components.
 * Every live component is in one process-wide list, through which enableAllWithID and
 * disableAllWithID reach every component with an id in whatever window it lies.
 *
 * Threads: a component belongs to the thread that made it (its owner's thread); its
 * operations run there. The state flags may also be changed by enableAllWithID and
 * disableAllWithID, which are safe from any thread: called elsewhere, they change the flags at
 * once and repaint the owners on their own thread a little later. */
#ifndef PANEKIT_PKCOMPONENT_H
#define PANEKIT_PKCOMPONENT_H

#include <atomic>

#include <Trellis/xdc.h>
#include <desktop/wintypes.h>
#include <vellrt/vlthreadowner.h>
#include <vellrt/vlvalue.h>

class PKBaseWnd;

class PKComponent {
public:
    /* State flags. */
    static constexpr UINT kDisabled = 1;
    static constexpr UINT kMouseOver = 2;
    static constexpr UINT kSelected = 4;
    static constexpr UINT kPressed = 8;
    static constexpr UINT kVisible = 16;
    static constexpr UINT kOpen = 32;

    /* Visible only, at (0, 0) with every size 0 x 0, empty data; enters the list of all
     * components. The owner (not owned) draws the component and gets its commands. */
    explicit PKComponent(UINT id = 0, PKBaseWnd* owner = nullptr);
    /* A copy is a live component of its own and enters the list too. */
    PKComponent(const PKComponent& other);
    /* Copies every member; the target keeps its place in the list. */
    PKComponent& operator=(const PKComponent& other);
    /* Leaves the list. */
    virtual ~PKComponent();

    // ---- virtual operations ------------------------------------------------------------------
    virtual CSize getMinSize();
    virtual void setMinSize(const CSize& size);
    virtual CSize getMaxSize();
    virtual void setMaxSize(const CSize& size);
    virtual CSize getContentsSize();
    virtual bool init();
    virtual void getCreateStyle(DWORD& style, DWORD& exStyle, CSize& size);
    /* Clears the open flag. */
    virtual void onClose();
    /* Sets the open flag. */
    virtual void onCreate();
    virtual void onEraseBackground(XDC& dc);
    /* Fills the rectangle with white. */
    virtual void onDraw(XDC& dc);
    virtual void onSize(UINT type, int cx, int cy);
    /* In the client area: the owner's arrow cursor, true. */
    virtual bool onSetCursor(UINT hitTest, UINT message);
    virtual void getPosition(int& x, int& y);
    /* rect = (x, y, x + size.cx, y + size.cy); redraw invalidates the owner. */
    virtual void setPosition(int x, int y, bool redraw);
    virtual void getSize(int& cx, int& cy);
    virtual void setSize(int cx, int cy, bool redraw);
    virtual void getPositionAndSize(int& x, int& y, int& cx, int& cy);
    virtual void setPositionAndSize(int x, int y, int cx, int cy, bool redraw);
    virtual void onCommand(int id);
    virtual void onTimer(int timerId);
    virtual void onKey(int down, int key, int repeat, int flags);
    virtual void onChar(int character, int repeat);
    /* action 0 released, 1 pressed, 2 double click; the owner's client coordinates. */
    virtual void onLeftMouseButton(int action, CPoint point);
    virtual void onRightMouseButton(int action, CPoint point);
    virtual void onMiddleMouseButton(int action, CPoint point);
    virtual void onMouseMove(UINT keyFlags, CPoint point);
    virtual void onMouseEnter();
    virtual void onMouseLeave();
    virtual void onMouseWheel(UINT keyFlags, int delta, CPoint point);

    // ---- plain operations --------------------------------------------------------------------
    UINT id() const noexcept { return m_id.load(std::memory_order_relaxed); }
    PKBaseWnd* getOwner() const noexcept { return m_owner; }
    CRect rect() const noexcept { return m_rect; }
    void getClientRect(CRect& rect) const noexcept { rect = m_rect; }

    bool isEnabled() const noexcept { return !hasFlags(kDisabled); }
    bool isDisabled() const noexcept { return hasFlags(kDisabled); }
    bool isMouseOver() const noexcept { return hasFlags(kMouseOver); }
    bool isPressed() const noexcept { return hasFlags(kPressed); }
    bool isSelected() const noexcept { return hasFlags(kSelected); }
    bool isVisible() const noexcept { return hasFlags(kVisible); }
    bool isOpen() const noexcept { return hasFlags(kOpen); }
    /* The state flags as one value. */
    UINT state() const noexcept { return m_state.load(std::memory_order_relaxed); }

    /* Each changes its flag and, with redraw, invalidates the owner. */
    void enable(bool enable, bool redraw);
    void disable(bool disable, bool redraw);
    void select(bool select, bool redraw);
    void show(bool redraw);
    void hide(bool redraw);

    CSize size() const noexcept { return m_size; }
    CSize getInitialSize() const noexcept { return m_size; }
    /* Changes the size alone: the rectangle follows at the next position or size change. */
    void setInitialSize(const CSize& size) noexcept { m_size = size; }
    void setInitialSize(int cx, int cy) noexcept { m_size = CSize(cx, cy); }
    void setMinSize(int cx, int cy) { setMinSize(CSize(cx, cy)); }
    void setMaxSize(int cx, int cy) { setMaxSize(CSize(cx, cy)); }

    vell::VLValue& data() noexcept { return m_data; }
    const vell::VLValue& getData() const noexcept { return m_data; }
    void setData(const vell::VLValue& data) { m_data = data; }

    /* Repaints the owner's whole client area, when there is an owner with a window. */
    void invalidate();

    /* Enables (or disables) every live component with this id in the process; with redraw,
     * each one's owner is repainted. Any thread. */
    static void enableAllWithID(int id, bool enable, bool redraw);
    /* Disables (or enables) every live component with this id and repaints each owner. Any
     * thread. */
    static void disableAllWithID(int id, bool disable);

protected:
    void setFlags(int bits) noexcept { m_state.fetch_or(UINT(bits), std::memory_order_relaxed); }
    void clearFlags(int bits) noexcept { m_state.fetch_and(~UINT(bits), std::memory_order_relaxed); }
    bool hasFlags(UINT bits) const noexcept { return (state() & bits) != 0; }
    void assertOwningThread() const { VL_ASSERT_OWNING_THREAD(m_thread); }

private:
    static void setDisabledAllWithID(int id, bool disabled, bool redraw);
    friend class PKComponentList;

    vell::VLThreadOwner m_thread;
    PKBaseWnd* m_owner = nullptr;
    std::atomic<UINT> m_state{kVisible};
    std::atomic<UINT> m_id{0};
    CRect m_rect;
    CSize m_size;
    CSize m_minSize;
    CSize m_maxSize;
    vell::VLValue m_data;
};

#endif
