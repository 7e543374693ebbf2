// ControlWnd: the command bar's buttons, their look and their row.
#include <Cuecaller/windows/controlwnd.h>

#include <Cuecaller/controllers/leadercontroller.h>
#include <Cuecaller/windows/leaderlayout.h>

#include <Cantica/cantica.h>
#include <Panekit/pktextbutton.h>

using vell::VLString;

namespace cuecaller {

namespace {

// Builds the command bar from a fixed table of buttons and keeps the row fitted to the window.
// Creation walks the table, loads each caption, lets the initial modes decide the look of the
// three switch buttons and adds the buttons; layout then takes one common gap and width from
// fitButtonRow and places them by index. Later changes go through restyleButton, which finds its
// button by command id. setInitialModes must run before the window is created, because only
// onCreate reads the modes.
constexpr int kButtonWidth = 80;
constexpr int kButtonHeight = 42;
constexpr int kMarginY = 4;

PKTextButtonStyle barStyle(const GFont& font, DWORD textColor, DWORD fillColor)
{
    PKTextButtonStyle style;
    style.font = font;
    // The colour is set on the style's own copy of the font, so the bar's shared font stays as it
    // is.
    style.font.color(textColor);
    style.textColor = textColor;
    style.fillColor = fillColor;
    style.borderColor = 0;
    style.borderWidth = 2;
    style.cornerRadius = 5;
    return style;
}

} // namespace

const std::vector<ControlButtonSpec>& controlButtons()
{
    // Built on the first call and kept, so the reference stays valid. The order here is the order
    // on the bar. Colours have blue in the high byte: 0x80FFFF is blue 80, green FF, red FF, a
    // light yellow.
    static const std::vector<ControlButtonSpec> buttons = {
        {CMD_NEW, "New", 0, 0x80FFFF},
        {CMD_LOAD, "Load", 0, 0x80FFFF},
        {CMD_SAVE, "Save", 0, 0x80FFFF},
        {CMD_SAVE_AS, "SaveAs", 0, 0x80FFFF},
        {CMD_CREATE_SONG, "CreateSong", 0, 0xF0C864},
        {CMD_ADD_SONG_FROM_FILE, "AddSongFromFile", 0, 0x64C800},
        {CMD_ADD_SONG_FROM_DB, "AddSongFromDB", 0, 0x64C800},
        {CMD_EDIT_SONG, "EditSong", 0, 0xC8F064},
        {CMD_DELETE_SONG, "DeleteSong", 0, 0x64C8F0},
        {CMD_EDIT_SEQUENCE, "EditSequence", 0, 0x0080FF},
        {CMD_TRANS_DOWN, "TransDown", 0, 0xC8C8FF},
        {CMD_TRANS_UP, "TransUp", 0, 0xC8C8FF},
        {CMD_CAPO_DOWN, "CapoDown", 0, 0xFFFFC8},
        {CMD_CAPO_UP, "CapoUp", 0, 0xFFFFC8},
        {CMD_RESET_TEMPO, "ResetTempo", 0, 0xFF80FF},
        {CMD_SELECT_PROFILE, "SelectProfile", 0, 0xFFE080},
        {CMD_UPDATES, "UpdatesAuto", 0, 0x00F000},
        {CMD_MODE, "ModeSong", 0, 0xC8FFC8},
        {CMD_CLEAR_TEXT, "ClearText", 0x0000F0, 0xC8F8F8},
        {CMD_BLACKOUT, "Blackout", 0x00F0F0, 0x202020},
    };
    return buttons;
}

ControlWnd::ControlWnd(int width) : PKComponentWnd(kBackground), m_font(VLString("Arial"), 8.0, 0, 0)
{
    setInitialSize(width, kHeight);
    // Equal minimum and maximum heights pin the bar at 50 pixels. The width of 110 holds only
    // until onCreate knows the number of buttons.
    setMinSize(110, kHeight);
    setMaxSize(0, kHeight);
}

void ControlWnd::setInitialModes(bool liveMode, bool blockMode, bool editingSequence)
{
    m_liveMode = liveMode;
    m_blockMode = blockMode;
    m_editingSequence = editingSequence;
}

PKTextButton* ControlWnd::addButton(const VLString& caption, int id, DWORD textColor, DWORD fillColor)
{
    auto* button = new PKTextButton(UINT(id), caption, m_font, kButtonWidth, kButtonHeight, this);
    button->setAllStyles(barStyle(m_font, textColor, fillColor), true);
    addComponent(button, false, false);
    return button;
}

PKTextButton* ControlWnd::button(int id) const
{
    return dynamic_cast<PKTextButton*>(getComponentByID(UINT(id)));
}

void ControlWnd::restyleButton(int id, const VLString& caption, DWORD fillColor)
{
    PKTextButton* target = button(id);
    if (!target)
        return;
    // The caller gives no text colour, so the present one is read back and carried into the new
    // style.
    PKTextButtonStyle normal;
    target->getStyle(0, normal);
    target->setText(caption);
    target->setAllStyles(barStyle(m_font, normal.textColor, fillColor), true);
    onLayoutComponents();
    if (hasWindow())
        invalidate();
}

void ControlWnd::onCreate()
{
    PKComponentWnd::onCreate();
    for (const ControlButtonSpec& spec : controlButtons()) {
        const char* key = spec.captionKey;
        DWORD fill = spec.fillColor;
        // Replaces the table's caption key and fill with those of the button's present state; the
        // text colour still comes from the table.
        const auto switched = [&](SwitchButton button, bool on) {
            const SwitchLook look = switchLook(button, on);
            key = look.captionKey;
            fill = look.fill;
        };
        if (spec.id == CMD_UPDATES)
            switched(SwitchButton::Updates, m_liveMode);
        else if (spec.id == CMD_MODE)
            switched(SwitchButton::Mode, m_blockMode);
        else if (spec.id == CMD_EDIT_SEQUENCE)
            switched(SwitchButton::Sequence, m_editingSequence);
        addButton(cantica::theBaseApp.loadString(VLString("buttons"), VLString(key), VLString()), spec.id,
                  spec.textColor, fill);
    }
    // Twenty buttons give 20 * 43 + 3 = 863 pixels, the narrowest bar that shows the whole row.
    setMinSize(minimumButtonRowWidth(getComponentCount()), kHeight);
    onLayoutComponents();
}

void ControlWnd::onLayoutComponents()
{
    const CRect client = clientRect();
    const int count = getComponentCount();
    const ButtonRow row = fitButtonRow(count, int(client.Width()));
    // At the full height of 50 this gives 50 - 2 * 4 = 42; the lower limit of 1 keeps the height
    // positive in a tiny window.
    const int height = std::max(int(client.Height()) - 2 * kMarginY, 1);
    for (int i = 0; i < count; ++i)
        getComponent(i)->setPositionAndSize(buttonLeft(row, i), kMarginY, row.width, height, false);
    if (hasWindow())
        invalidate();
}

} // namespace cuecaller
