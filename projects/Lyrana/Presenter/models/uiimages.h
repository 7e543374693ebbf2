// The user interface images: button and media-control pictures numbered 0 to 44, loaded from
// the program's resource folder at start-up.
#ifndef PRESENTER_MODELS_UIIMAGES_H
#define PRESENTER_MODELS_UIIMAGES_H

#include <Trellis/ximage.h>

#include <vellrt/vlstring.h>

#include <functional>
#include <memory>
#include <vector>

namespace presenter {

// Media-control picture numbers (the disabled picture of each is its number + 10).
enum UIImageId {
    kImageForward = 25,
    kImageReverse = 26,
    kImageNext = 27,
    kImagePrevious = 28,
    kImagePlay = 29,
    kImageStop = 30,
    kImagePause = 31,
    kImageDisabledOffset = 10,
};
inline constexpr int kUIImageCount = 45;

// Threads: the window thread loads, draws with and frees them.
class UIImages {
public:
    // Finds a resource file by name ("" when missing).
    using Locate = std::function<vell::VLString(const vell::VLString&)>;

    // The file name of a picture number (0 to 44), else empty.
    static vell::VLString fileName(int id);

    // Adds the 45 pictures, numbers 0 to 44 in order.
    void load(const Locate& locate);
    // Nothing when the number is listed already; a picture that does not load is not listed.
    void add(int id, const vell::VLString& path);
    // The picture of the number; null when it is not listed (every caller tests for null).
    const XImage* image(int id) const;
    void clear() { m_images.clear(); }

private:
    std::vector<std::unique_ptr<XImage>> m_images;
};

} // namespace presenter

#endif
