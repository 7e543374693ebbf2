// Drawing cached pictures in the operator's views from what is decoded already.
#include <Presenter/models/viewpictures.h>

#include <Presenter/ipresenter.h>

#include <Trellis/xdc.h>

namespace presenter {

void drawViewPicture(IPresenter& app, XDC& dc, const CachedImageRef& image, const CRect& box, UINT flags, CRect* drawn)
{
    if (!image || !image->isLoaded())
        return;
    const XImage& preview = image->preview();
    const bool previewFills = box.Width() <= preview.width() && box.Height() <= preview.height();
    if (!previewFills) {
        // Taken as they are now: pixels let go meanwhile are never decoded here.
        if (const QImage held = image->heldPixels(); !held.isNull()) {
            XImage whole;
            whole.adoptPixels(held);
            whole.draw(dc, box, flags, 255, drawn);
            return;
        }
        app.wantPixels(image);
    }
    preview.draw(dc, box, flags, 255, drawn);
}

} // namespace presenter
