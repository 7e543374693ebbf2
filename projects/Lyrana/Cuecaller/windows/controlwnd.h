/* ControlWnd: the leader's command bar, a row of twenty text buttons on a dark strip 50 pixels
 * high. A press sends the button's command id up the window tree to the main window. The
 * buttons shrink their gaps and then their widths to fit the bar (leaderlayout.h); the
 * application keeps their enabled states and re-captions the three switch buttons. Window
 * thread. */
#ifndef CUECALLER_WINDOWS_CONTROLWND_H
#define CUECALLER_WINDOWS_CONTROLWND_H

#include <Panekit/pkcomponentwnd.h>
#include <Trellis/gfont.h>

#include <vector>

class PKTextButton;

namespace cuecaller {

// One button of the bar: command id, caption key in the string-table section "buttons",
// text and fill colours (0x00BBGGRR).
struct ControlButtonSpec {
    int id;
    const char* captionKey;
    DWORD textColor;
    DWORD fillColor;
};

// The twenty buttons, left to right, as the bar is built in song mode with live updates.
const std::vector<ControlButtonSpec>& controlButtons();

class ControlWnd : public PKComponentWnd {
public:
    static constexpr DWORD kBackground = 0x505050;
    static constexpr int kHeight = 50;

    explicit ControlWnd(int width);

    /* The modes the Updates, Mode and EditSequence buttons show when the bar is built. */
    void setInitialModes(bool liveMode, bool blockMode, bool editingSequence);

    /* Makes and adds one button with the bar's font and the style of the bar. */
    PKTextButton* addButton(const vell::VLString& caption, int id, DWORD textColor, DWORD fillColor);
    PKTextButton* button(int id) const;
    /* A new caption and fill for a button; repaints. */
    void restyleButton(int id, const vell::VLString& caption, DWORD fillColor);

    void onCreate() override;
    void onLayoutComponents() override;

private:
    GFont m_font;
    bool m_liveMode = true;
    bool m_blockMode = false;
    bool m_editingSequence = false;
};

} // namespace cuecaller

#endif
