/* ChooserWnd: what the leader and profile choosers share: a pop-up over the program's window
 * with a prompt that counts down the seconds and one big button per choice laid out by the
 * button grid. It runs modally (the parent disabled, a local event loop) until a button is
 * clicked or the countdown chooses the default, or until it or its parent closes. Window
 * thread only. */
#ifndef STANZAVIEW_CHOOSERWND_H
#define STANZAVIEW_CHOOSERWND_H

#include <Stanzaview/buttongrid.h>

#include <Panekit/pkcomponentwnd.h>
#include <Panekit/pktext.h>
#include <Panekit/pktextbutton.h>
#include <Trellis/gfont.h>
#include <vellrt/vlstring.h>

#include <vector>

class QEventLoop;

namespace stanzaview {

class ChooserWnd : public PKComponentWnd {
public:
    static constexpr int kCountdownTimerId = 1;
    static constexpr UINT kCountdownMs = 1000;
    // What runModal gives when the run ended without a choice.
    static constexpr int kCancelled = -1;

    /* A chooser of width x height whose prompt is the string-table entry promptKey of section
     * "prompts" with "%d" standing for the seconds left. */
    ChooserWnd(int width, int height, const vell::VLString& promptKey);
    ~ChooserWnd() override;

    /* A visible pop-up without a frame. */
    void getCreateStyle(DWORD& style, DWORD& exStyle, CSize& size) override;

    /* The chosen result: a button's value, or the default when the countdown ran out; -1 while
     * nothing is chosen. */
    int getSelected() const noexcept { return m_chosen; }
    int secondsLeft() const noexcept { return m_secondsLeft; }
    /* The prompt as shown: empty when the string tables have no entry for it. */
    vell::VLString promptText() const;
    int getChoiceCount() const noexcept { return int(m_buttons.size()); }
    /* Button i's caption and whether it is selected (the default). */
    vell::VLString getChoiceCaption(int i) const;
    bool isChoiceSelected(int i) const;
    const ButtonGrid& grid() const noexcept { return m_grid; }

    /* Makes the window: a pop-up centred over the parent's client area. */
    bool createOver(PKBaseWnd* parent);
    /* Disables the parent, runs until a choice, enables the parent again, closes and gives
     * the focus back; returns the choice. Closing the chooser, the parent's window going or
     * the program quitting ends the run with kCancelled; the parent is not touched once its
     * window has gone. */
    int runModal(PKBaseWnd* parent);

    /* Stops the countdown, then hides. */
    void hide() override;
    /* Counts down one second; at none left the default (0 when there is none) is chosen. */
    void onTimer(int timerId) override;
    /* A press on a button and the release on the same one choose its value. */
    void onLeftMouseButton(int action, CPoint point) override;
    /* The prompt across the top, the buttons in the grid below it. */
    void onLayoutComponents() override;

protected:
    /* The steps of display(): forget the last choices, add each, then show and count down. */
    void beginChoices(int seconds, int defaultValue);
    void addChoice(const vell::VLString& caption, UINT id, int value, bool selected);
    void showChoices();
    /* Records the choice and ends the modal run. */
    void choose(int value);

private:
    struct Button {
        CRect rect;
        PKTextButton* button = nullptr; // owned by the window's components
        int value = 0;
    };
    void formatPrompt();

    vell::VLString m_promptKey;
    std::vector<Button> m_buttons;
    int m_chosen = -1;
    int m_pressed = -1;
    int m_horizontalMargin = 48;
    int m_verticalMargin = 24;
    int m_cornerRadius = 5;
    int m_borderWidth = 2;
    GFont m_font;
    int m_timer = 0;
    int m_default = -1;
    PKText* m_prompt = nullptr; // owned by the window's components
    int m_secondsLeft = 0;
    ButtonGrid m_grid;
    QEventLoop* m_loop = nullptr;
};

/* The prompt text with its first "%d" replaced by the number; nothing else of it is read as a
 * format, so a string table cannot make it read arguments that are not there. */
vell::VLString formatCountdown(const vell::VLString& prompt, int seconds);

/* The looks of the big buttons: black text, light fill and black border, or, selected, a
 * deeper fill with an orange border. */
void styleChoiceButton(PKTextButton& button, const GFont& font, int borderWidth, int cornerRadius, bool shade);

} // namespace stanzaview

#endif
