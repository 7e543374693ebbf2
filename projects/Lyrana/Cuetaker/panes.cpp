// The musicians' screen's panes and the control bar.
#include "panes.h"

#include <Cuetaker/controlbarlayout.h>
#include <Cuetaker/cuetakercontroller.h>

#include <Cantica/cantica.h>
#include <Panekit/pkmessages.h>

namespace cuetaker {

using vell::VLString;

// One static table of caption key, command and fill drives the control bar: its constructor makes
// a text button per entry with the command as component ID, and later lookup and restyling go by
// that ID. Both splitter panes allocate their children in the constructor but add them only in
// addPanes, because the widths come from the pane's size at that moment. The song window lets its
// base class handle a click before a double click reaches the callback.
const std::vector<BarButton>& barButtons()
{
    static const std::vector<BarButton> buttons = {
        {"TransDown", kCmdTransDown, 0xC8C8FF},     {"TransUp", kCmdTransUp, 0xC8C8FF},
        {"CapoDown", kCmdCapoDown, 0xFFFFC8},       {"CapoUp", kCmdCapoUp, 0xFFFFC8},
        {"SelectProfile", kCmdSelectProfile, 0xFFE080}, {"SelectLeader", kCmdSelectLeader, 0x80E0FF},
        {updatesCaptionKey(true), kCmdUpdates, kUpdatesOnFill}, {"ClearText", kCmdClearText, 0xFFE080},
        {"Blackout", kCmdBlackout, 0x202020},
    };
    return buttons;
}

namespace {

// The style goes into every button state, so a second call, as on a mode change, leaves no state
// with the old fill.
void styleButton(PKTextButton& button, const char* key, DWORD fill, DWORD textColor)
{
    button.setText(cantica::theBaseApp.loadString(VLString("buttons"), VLString(key), VLString()));
    PKTextButtonStyle style;
    style.font = GFont(VLString("Arial"), 8.0, 0, textColor);
    style.textColor = textColor;
    style.fillColor = fill;
    style.borderColor = 0;
    style.borderWidth = 2;
    style.cornerRadius = 5;
    for (int state = 0; state < pk::kButtonStateCount; ++state)
        button.setStyle(state, style);
}

} // namespace

ControlWnd::ControlWnd() : PKComponentWnd(0x505050)
{
    setMinSize(110, HeaderPane::kHeight);
    setMaxSize(0, 128);
    for (const BarButton& spec : barButtons()) {
        // The blackout button's fill is nearly black, so it alone gets a bright caption instead of
        // text colour 0.
        const DWORD text = spec.command == kCmdBlackout ? 0x00F0F0 : 0;
        auto* button = new PKTextButton(UINT(spec.command), VLString(), GFont(), kBarButtonWidth, 42, this);
        styleButton(*button, spec.key, spec.fill, text);
        if (spec.command == kCmdSelectLeader)
            button->disable(true, false); // until a leader is known
        addComponent(button, false, false);
    }
}

PKTextButton* ControlWnd::button(int command) const
{
    // The cast relies on the constructor adding nothing but PKTextButton components to this bar.
    return static_cast<PKTextButton*>(getComponentByID(UINT(command)));
}

void ControlWnd::showUpdateMode(bool followLeader)
{
    if (PKTextButton* updates = button(kCmdUpdates)) {
        styleButton(*updates, updatesCaptionKey(followLeader),
                    followLeader ? kUpdatesOnFill : kUpdatesOffFill, 0);
        // The mode can be set before the window exists; the new style is then kept and there is
        // nothing to repaint yet.
        if (hasWindow())
            invalidate();
    }
}

void ControlWnd::onLayoutComponents()
{
    const CRect client = clientRect();
    // The result is read by component index, so it must hold one rectangle per button, in the
    // order they were added.
    const std::vector<CRect> places = layoutControlBar(getComponentCount(), client.Width(), client.Height());
    for (int i = 0; i < getComponentCount(); ++i) {
        const CRect& place = places[size_t(i)];
        getComponent(i)->setPositionAndSize(place.left, place.top, place.Width(), place.Height(), false);
    }
}

FollowerSongWnd::FollowerSongWnd(std::function<void()> onDoubleClick)
    : SongWnd(400, 300), m_onDoubleClick(std::move(onDoubleClick))
{
    getSettings().displayTargetType(2); // the band
}

void FollowerSongWnd::onLeftMouseButton(int action, CPoint point)
{
    SongWnd::onLeftMouseButton(action, point);
    if (action == 2 && m_onDoubleClick)
        m_onDoubleClick();
}

HeaderPane::HeaderPane(int tempoWidth)
    : PKSplitterWnd(0, VLString("header")), m_tempoWidth(tempoWidth), m_control(new ControlWnd()),
      m_beat(new stanzaview::BeatWnd(tempoWidth, kHeight, 0x505050))
{
    setMinSize(200, kHeight);
    setMaxSize(0, kHeight);
}

void HeaderPane::addPanes()
{
    // The metronome keeps its width and the bar gets the rest, but not less than its own minimum
    // of 110: a pane 800 wide with a tempo width of 64 gives 736.
    const int width = std::max(110, size().cx - m_tempoWidth);
    addPane(m_control, width, 0, 0, 0, CLR_NONE, false);
    addPane(m_beat, m_tempoWidth, 0, 0, 0, CLR_NONE, true);
}

SongPane::SongPane(stanzaview::SongListEntries& set, int songListWidth, std::function<void()> onDoubleClick)
    : PKSplitterWnd(0, VLString("song")), m_songListWidth(songListWidth),
      m_songList(new stanzaview::SongListWnd(&set, songListWidth, 300, true, true)),
      m_songWnd(new FollowerSongWnd(std::move(onDoubleClick)))
{
}

void SongPane::addPanes()
{
    const int bar = 2 + 2 * 2;
    addPane(m_songList, m_songListWidth, 2, 2, 0, 0x969696, false);
    // With a list of 200, a pane 1000 wide leaves the song 794. At 250 the remainder would be 44,
    // so the song asks for 100 and the two together want more than there is.
    addPane(m_songWnd, std::max(100, size().cx - m_songListWidth - bar), 2, 2, 0, 0x969696, false);
    // The list takes its width whenever the pane has room for it beside the song (the song
    // asked for the rest, but a pane smaller than asked would squeeze the list to its minimum).
    setPaneSize(0, m_songListWidth);
}

} // namespace cuetaker
