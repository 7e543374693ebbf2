// Translation of Qt key codes to the virtual-key codes that the suite's key hooks receive.
#include "wintypes.h"

#include <Qt>

namespace desktop {

namespace {

struct KeyPair {
    int qtKey;
    UINT vk;
};

// Keys whose code is not derived from a range below.
constexpr KeyPair kFixedKeys[] = {
    {Qt::Key_Backspace, VK_BACK},       {Qt::Key_Tab, VK_TAB},
    {Qt::Key_Backtab, VK_TAB},          {Qt::Key_Clear, VK_CLEAR},
    {Qt::Key_Return, VK_RETURN},        {Qt::Key_Enter, VK_RETURN},
    {Qt::Key_Shift, VK_SHIFT},          {Qt::Key_Control, VK_CONTROL},
    {Qt::Key_Alt, VK_MENU},             {Qt::Key_AltGr, VK_MENU},
    {Qt::Key_Pause, VK_PAUSE},          {Qt::Key_CapsLock, VK_CAPITAL},
    {Qt::Key_Escape, VK_ESCAPE},        {Qt::Key_Space, VK_SPACE},
    {Qt::Key_PageUp, VK_PRIOR},         {Qt::Key_PageDown, VK_NEXT},
    {Qt::Key_End, VK_END},              {Qt::Key_Home, VK_HOME},
    {Qt::Key_Left, VK_LEFT},            {Qt::Key_Up, VK_UP},
    {Qt::Key_Right, VK_RIGHT},          {Qt::Key_Down, VK_DOWN},
    {Qt::Key_Select, VK_SELECT},        {Qt::Key_Printer, VK_PRINT},
    {Qt::Key_Print, VK_SNAPSHOT},       {Qt::Key_Insert, VK_INSERT},
    {Qt::Key_Delete, VK_DELETE},        {Qt::Key_Help, VK_HELP},
    {Qt::Key_Meta, VK_LWIN},            {Qt::Key_Super_L, VK_LWIN},
    {Qt::Key_Super_R, VK_RWIN},         {Qt::Key_Menu, VK_APPS},
    {Qt::Key_NumLock, VK_NUMLOCK},      {Qt::Key_ScrollLock, VK_SCROLL},
    {Qt::Key_VolumeMute, VK_VOLUME_MUTE}, {Qt::Key_VolumeDown, VK_VOLUME_DOWN},
    {Qt::Key_VolumeUp, VK_VOLUME_UP},   {Qt::Key_MediaNext, VK_MEDIA_NEXT_TRACK},
    {Qt::Key_MediaPrevious, VK_MEDIA_PREV_TRACK}, {Qt::Key_MediaStop, VK_MEDIA_STOP},
    {Qt::Key_MediaPlay, VK_MEDIA_PLAY_PAUSE}, {Qt::Key_MediaTogglePlayPause, VK_MEDIA_PLAY_PAUSE},
    // Punctuation of a US layout; shifted characters share their key's code.
    {Qt::Key_Semicolon, VK_OEM_1},      {Qt::Key_Colon, VK_OEM_1},
    {Qt::Key_Equal, VK_OEM_PLUS},       {Qt::Key_Plus, VK_OEM_PLUS},
    {Qt::Key_Comma, VK_OEM_COMMA},      {Qt::Key_Less, VK_OEM_COMMA},
    {Qt::Key_Minus, VK_OEM_MINUS},      {Qt::Key_Underscore, VK_OEM_MINUS},
    {Qt::Key_Period, VK_OEM_PERIOD},    {Qt::Key_Greater, VK_OEM_PERIOD},
    {Qt::Key_Slash, VK_OEM_2},          {Qt::Key_Question, VK_OEM_2},
    {Qt::Key_QuoteLeft, VK_OEM_3},      {Qt::Key_AsciiTilde, VK_OEM_3},
    {Qt::Key_BracketLeft, VK_OEM_4},    {Qt::Key_BraceLeft, VK_OEM_4},
    {Qt::Key_Backslash, VK_OEM_5},      {Qt::Key_Bar, VK_OEM_5},
    {Qt::Key_BracketRight, VK_OEM_6},   {Qt::Key_BraceRight, VK_OEM_6},
    {Qt::Key_Apostrophe, VK_OEM_7},     {Qt::Key_QuoteDbl, VK_OEM_7},
};

// Shifted digits on a US layout, in the order of the digits 0..9.
constexpr int kShiftedDigits[] = {Qt::Key_ParenRight, Qt::Key_Exclam, Qt::Key_At,
                                  Qt::Key_NumberSign, Qt::Key_Dollar, Qt::Key_Percent,
                                  Qt::Key_AsciiCircum, Qt::Key_Ampersand, Qt::Key_Asterisk,
                                  Qt::Key_ParenLeft};

UINT keypadKey(int qtKey) noexcept
{
    if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9)
        return VK_NUMPAD0 + UINT(qtKey - Qt::Key_0);
    switch (qtKey) {
    case Qt::Key_Asterisk: return VK_MULTIPLY;
    case Qt::Key_Plus: return VK_ADD;
    case Qt::Key_Minus: return VK_SUBTRACT;
    case Qt::Key_Period:
    case Qt::Key_Comma: return VK_DECIMAL;
    case Qt::Key_Slash: return VK_DIVIDE;
    case Qt::Key_Enter: return VK_RETURN;
    default: return 0;
    }
}

} // namespace

UINT virtualKeyFromQtKey(int qtKey, bool keypad) noexcept
{
    if (keypad) {
        if (const UINT vk = keypadKey(qtKey))
            return vk;
    }
    if (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z)
        return UINT('A' + (qtKey - Qt::Key_A));
    if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9)
        return UINT('0' + (qtKey - Qt::Key_0));
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F24)
        return VK_F1 + UINT(qtKey - Qt::Key_F1);
    for (int i = 0; i < 10; ++i) {
        if (kShiftedDigits[i] == qtKey)
            return UINT('0' + i);
    }
    for (const KeyPair& pair : kFixedKeys) {
        if (pair.qtKey == qtKey)
            return pair.vk;
    }
    return 0;
}

} // namespace desktop
