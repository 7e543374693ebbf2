/* The splash screen: a picture shown while the program starts, on the main thread (widgets
 * live on one thread only; a program that works long before its event loop runs calls
 * CVellApp::DoMessageProcessing so that the splash paints).
 *
 * Lifetime: the CSplash object ends itself. The creator keeps the pointer in a variable whose
 * address it passes as back pointer; whenever the splash ends (its time is up, a key or click
 * with flag 1, Kill, or it never shows because the command line asks for none) that variable
 * is set to null on the main thread before the object is deleted, so it never dangles. Kill
 * may be called from any thread with any pointer value: one that is not a live splash is
 * ignored. A splash needs the process's QApplication. */
#ifndef TRELLIS_SPLASH_H
#define TRELLIS_SPLASH_H

#include <QSplashScreen>
#include <QStringList>
#include <QTimer>

#include <Trellis/picture.h>
#include <desktop/wintypes.h>
#include <vellrt/vlstring.h>

class CSplash;

/* Flags of CSplash. */
inline constexpr WORD SPLASH_CLOSE_ON_INPUT = 0x1; // a key or mouse-button press closes it
inline constexpr WORD SPLASH_ALWAYS_SHOW = 0x2;    // whatever the command line says
inline constexpr WORD SPLASH_NO_WAIT = 0x4;        // close on time even without a main window
/* Duration that means "no timer". */
inline constexpr DWORD SPLASH_NO_TIMER = 0xFFFFFFFFu;

/* The window that shows the picture. */
class CSplashWnd : public QSplashScreen {
    Q_OBJECT
public:
    /* Window style bits kept from the original interface; 0x8 in the extended style keeps the
     * splash above other windows. A program may change them before it creates a splash. */
    static DWORD g_dwStyleDefault;
    static DWORD g_dwStyleDefaultEx;

    explicit CSplashWnd(CSplash* splash);
    ~CSplashWnd() override;

    /* Loads the picture and sizes the window to it; false when the picture cannot be loaded. */
    virtual bool Create(const vell::VLString& path, DWORD duration, WORD flags);
    virtual bool Create(UINT resourceId, DWORD duration, WORD flags);
    /* Centres, shows and raises the window and starts the timer. */
    void start();
    const CPicture& picture() const noexcept { return m_picture; }

protected:
    bool event(QEvent* event) override;
    /* Clicks close the splash only with flag 1 (handled in event()). */
    void mousePressEvent(QMouseEvent* event) override;

private:
    bool finishCreate(DWORD duration, WORD flags);
    void onTimer();

    CSplash* m_splash;
    CPicture m_picture;
    DWORD m_duration = SPLASH_NO_TIMER;
    WORD m_flags = 0;
    QTimer m_timer;
};

class CSplash {
public:
    /* Start the splash on the main thread's next event-loop turn. backPointer may be null. */
    CSplash(UINT resourceId, DWORD duration, WORD flags, CSplash** backPointer);
    CSplash(const vell::VLString& path, DWORD duration, WORD flags, CSplash** backPointer);
    virtual ~CSplash();
    CSplash(const CSplash&) = delete;
    CSplash& operator=(const CSplash&) = delete;

    /* Closes the splash from any thread; null or a splash that has ended is ignored. On the
     * main thread the creator's variable is null when Kill returns; from other threads it
     * becomes null when the main thread handles the close. */
    static void Kill(CSplash* splash);

    /* True when the command line asks for no splash (a start for embedding, automation,
     * printing or registration). */
    static bool commandLineSuppressesSplash(const QStringList& arguments);

    CSplashWnd* window() const noexcept { return m_window; }

protected:
    /* Make and create the window; a program may show its own. Null when there is none. */
    virtual CSplashWnd* OnCreateSplashWnd(const vell::VLString& path, DWORD duration, WORD flags);
    virtual CSplashWnd* OnCreateSplashWnd(UINT resourceId, DWORD duration, WORD flags);

private:
    friend class CSplashWnd;
    void begin();
    /* Main thread: clears the creator's variable, closes the window, deletes this. */
    void end();
    /* Queues end() to the main thread; the one place a close is posted. */
    static void postEnd(CSplash* splash);

    UINT m_resourceId = 0;
    vell::VLString m_path;
    DWORD m_duration;
    WORD m_flags;
    CSplash** m_backPointer;
    CSplashWnd* m_window = nullptr;
    bool m_ending = false;
};

#endif
