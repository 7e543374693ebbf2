// How the Presenter's pictures are prepared for its displays: no larger than the largest
// display shows them (a Full HD screen until a display says it is larger), and never more than
// one request to a projector carries. Set before anything loads a picture.
#ifndef PRESENTER_MODELS_PICTURESFORDISPLAYS_H
#define PRESENTER_MODELS_PICTURESFORDISPLAYS_H

#include <desktop/wintypes.h>

namespace presenter {

class PicturesForDisplays {
public:
    static constexpr int kDefaultWidth = 1920;
    static constexpr int kDefaultHeight = 1080;

    // Pictures loaded from now on are prepared within the default size.
    PicturesForDisplays();

    // Any thread: a display of size connected; pictures loaded from now on are prepared
    // within it too.
    static void displayConnected(CSize size);
};

} // namespace presenter

#endif
