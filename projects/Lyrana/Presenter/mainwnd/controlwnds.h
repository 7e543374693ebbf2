// The three button bars: DisplayControlWnd (what goes to the projectors besides the live item),
// PlaylistControlWnd and SelectionControlWnd. Each holds text buttons in one look whose clicks
// reach the application's command dispatch, and lays them out in rows that wrap at its width;
// the splitter pane holding a bar grows to the rows.
// Window thread only.
#ifndef PRESENTER_MAINWND_CONTROLWNDS_H
#define PRESENTER_MAINWND_CONTROLWNDS_H

#include <Presenter/models/displayconfig.h>

#include <Panekit/pkcomponentwnd.h>

#include <memory>
#include <vector>

namespace presenter {

class Presenter;

// Whether a bar's button can be pressed when the bar is made.
enum class ButtonState { Disabled, Enabled };

// The rows of a bar: positions of the buttons of the given sizes and the height they need
// (never below 24).
struct ControlFlow {
    std::vector<CPoint> positions;
    int neededHeight = 0;
};
ControlFlow controlFlow(const std::vector<CSize>& sizes, int clientWidth, int horizontalGap, int verticalGap);

class ControlWnd : public PKComponentWnd {
public:
    static constexpr int kMinHeight = 24;

    int horizontalGap() const noexcept { return m_horizontalGap; }
    int verticalGap() const noexcept { return m_verticalGap; }

    // Clears the components, adds the bar's buttons and places them once in a single row.
    void onCreate() override;
    // The flow layout; the needed height becomes the minimum height and, soon after, the
    // height of the bar's pane in its splitter.
    void onLayoutComponents() override;
    // Sizes the bar's pane to the rows now.
    void fitPane();
    int neededHeight() const noexcept { return m_neededHeight; }

protected:
    ControlWnd(Presenter& app, int horizontalGap, int verticalGap);
    virtual void addButtons() = 0;
    // Adds a text button in the button font: all eight looks from one with border width 0,
    // the disabled look grey on dark grey, padding 4, 4, 2, 2.
    void addButton(int id, const char* caption, Color text, Color fill, ButtonState state);
    // The minimum size after the single row of the creation, from its end and tallest button.
    virtual CSize createdMinSize(int rowEnd, int tallest) const;
    // The minimum width kept by the layout (0: the one set at creation).
    virtual int layoutMinWidth() { return getMinSize().cx; }

    Presenter& m_app;

private:
    int m_horizontalGap;
    int m_verticalGap;
    int m_neededHeight = kMinHeight;
    bool m_fitQueued = false;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true); // queued fits test it
};

class DisplayControlWnd : public ControlWnd {
public:
    static constexpr const char* kWidthValue = "DisplayControlWidth";
    static constexpr const char* kHeightValue = "DisplayControlHeight";

    explicit DisplayControlWnd(Presenter& app);
    // A press of the right button on Black, Clear or Logo sets the menu scope and opens the
    // button's menu; other buttons open nothing and leave the scope alone.
    void onRightMouseButton(int action, CPoint point) override;
    // Keeps the bar's size, then closes as a component window.
    void onClose() override;

protected:
    void addButtons() override;
};

class PlaylistControlWnd : public ControlWnd {
public:
    static constexpr int kMinWidth = 250;
    explicit PlaylistControlWnd(Presenter& app);

protected:
    void addButtons() override;
    CSize createdMinSize(int rowEnd, int tallest) const override;
    int layoutMinWidth() override { return kMinWidth; }
};

class SelectionControlWnd : public ControlWnd {
public:
    explicit SelectionControlWnd(Presenter& app);

protected:
    void addButtons() override;
};

// The group of the window values: "windows/" and the program name.
vell::VLString windowsGroup();

} // namespace presenter

#endif
