// The user interface images by number.
#include <Presenter/models/uiimages.h>

namespace presenter {

namespace {

// The position in the list is the picture number, so the order must match UIImageId: entry 25 is
// the normal forward picture and entry 35, ten further on, the disabled one. A new name needs
// kUIImageCount raised with it.
constexpr const char* kFiles[kUIImageCount] = {
    "btn-display-none.png", "btn-display-off.png", "btn-display-on.png", "btn-display-remove.png",
    "btn-display-connect.png", "btn-freeze-none.png", "btn-freeze-off.png", "btn-freeze-on.png",
    "btn-settings-normal.png", "btn-settings-none.png", "btn-halign-left.png", "btn-halign-center.png",
    "btn-halign-right.png", "btn-valign-top.png", "btn-valign-middle.png", "btn-valign-bottom.png", "btn-font.png",
    "btn-bgcolor.png", "btn-bgimage.png", "btn-transition.png", "default-background-color.png",
    "default-background-image.png", "default-text-color.png", "btn-resize.png", "btn-no-resize.png",
    "mp-forward-normal.png", "mp-reverse-normal.png", "mp-next-normal.png", "mp-previous-normal.png",
    "mp-play-normal.png", "mp-stop-normal.png", "mp-pause-normal.png", "mp-volume-up-normal.png",
    "mp-volume-down-normal.png", "mp-volume-mute-normal.png", "mp-forward-disabled.png", "mp-reverse-disabled.png",
    "mp-next-disabled.png", "mp-previous-disabled.png", "mp-play-disabled.png", "mp-stop-disabled.png",
    "mp-pause-disabled.png", "mp-volume-up-disabled.png", "mp-volume-down-disabled.png",
    "mp-volume-mute-disabled.png"};

} // namespace

vell::VLString UIImages::fileName(int id)
{
    return id >= 0 && id < kUIImageCount ? vell::VLString(kFiles[id]) : vell::VLString();
}

// A file that Locate does not find gives an empty path, which add skips; the later pictures still
// keep their numbers.
void UIImages::load(const Locate& locate)
{
    for (int id = 0; id < kUIImageCount; ++id)
        add(id, locate(fileName(id)));
}

void UIImages::add(int id, const vell::VLString& path)
{
    // The first picture of a number wins, so a second load fills only the gaps.
    if (image(id) != nullptr || path.isEmpty())
        return;
    auto picture = std::make_unique<XImage>();
    if (picture->load(path, static_cast<unsigned>(id)))
        m_images.push_back(std::move(picture));
}

// Searches by number because skipped pictures make the position in the list differ from it. The
// pointer stays valid while pictures are added, and ends with clear().
const XImage* UIImages::image(int id) const
{
    for (const auto& picture : m_images)
        if (picture->id() == static_cast<unsigned>(id))
            return picture.get();
    return nullptr;
}

} // namespace presenter
