// MainWnd: the Presenter's one top-level window. It opens where it was closed (placement.h),
// full screen frameless and on top when so stored; its whole client area is a splitter holding
// the presentation pane; it hands keys, characters and commands to the application and the
// leader listener's messages to its leader handler. Window thread only.
#ifndef PRESENTER_MAINWND_MAINWND_H
#define PRESENTER_MAINWND_MAINWND_H

#include <Presenter/mainwnd/placement.h>

#include <Panekit/pkmanagerwnd.h>

#include <functional>

class PKSplitterWnd;
class QLabel;

namespace presenter {

class Presenter;
class PresentationPane;

class MainWnd : public PKManagerWnd {
public:
    static constexpr const char* kCloseWhileEditingQuestion =
        "A song is being edited in Versewright.<p>Close the Presenter anyway? The editor stays open, "
        "and the song saved there reaches the song database.";
    static constexpr int kReservedHeight = 50;
    static constexpr UINT kMsgLeaderMessage = 0x8001;
    static constexpr UINT kMsgLeaderConnection = 0x8002;

    explicit MainWnd(Presenter& app);
    ~MainWnd() override;

    // Creates the window where placement says, shows it and builds the columns.
    bool init() override;
    void getCreateStyle(DWORD& style, DWORD& exStyle, CSize& size) override;
    CSize getMinSize() override;
    using PKBaseWnd::setMinSize;
    // Keeps the placement, stops the display notifications, then closes the columns. The
    // operator's close while the song editor runs asks kCloseWhileEditingQuestion first and
    // leaves the window open unless answered Yes.
    void onClose() override;
    void onSize(UINT type, int cx, int cy) override;
    void onCommand(int id) override;
    void onKey(int down, int key, int repeat, int flags) override;
    void onChar(int character, int repeat) override;
    LRESULT onSentMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

    PKSplitterWnd* splitter() const noexcept { return m_splitter; }
    PresentationPane* presentationPane() const noexcept { return m_columns; }
    const Placement& placement() const noexcept { return m_placement; }
    // The window's frame on the screen.
    CRect windowRect() const;
    // The status line at the window's foot (how far the pictures are prepared); empty hides it.
    void showProgress(const vell::VLString& text);
    vell::VLString progressText() const;
    // Called once the window has closed (the program then ends).
    std::function<void()> onClosed;

private:
    Presenter& m_app;
    Placement m_placement;
    PKSplitterWnd* m_splitter = nullptr; // a child, owned by the manager
    PresentationPane* m_columns = nullptr;
    QLabel* m_progress = nullptr; // a child of the window's widget, over the columns' foot
};

// The virtual screen and the primary screen's work area.
CRect virtualScreenRect();
CRect workAreaRect();

} // namespace presenter

#endif
