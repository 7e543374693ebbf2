/* The control bar's layout as a pure function: n buttons left to right, gap 6 and width 80,
 * the gap shrinking to 3 and then the width to 40 while they do not fit the client width;
 * each button at the top margin 4 with the client height less both margins. */
#ifndef CUETAKER_CONTROLBARLAYOUT_H
#define CUETAKER_CONTROLBARLAYOUT_H

#include <desktop/wintypes.h>

#include <vector>

namespace cuetaker {

inline constexpr int kBarGap = 6;
inline constexpr int kBarMargin = 4;
inline constexpr int kBarButtonWidth = 80;

std::vector<CRect> layoutControlBar(int buttonCount, int clientWidth, int clientHeight);

} // namespace cuetaker

#endif
