// How the operator's views draw a picture of the image cache without decoding on the window
// thread: a box the picture's preview fills (a playlist row's or a section's sample box) shows
// the preview, made while the picture was prepared; a larger one (the picture of the live or the
// selected item) shows the picture itself when its pixels are decoded now, else the preview
// scaled up while IPresenter::wantPixels has them decoded beside the work and the views drawn
// again. Window thread.
#ifndef PRESENTER_MODELS_VIEWPICTURES_H
#define PRESENTER_MODELS_VIEWPICTURES_H

#include <Trellis/cachedimage.h>
#include <desktop/wintypes.h>

class XDC;

namespace presenter {

class IPresenter;

// Draws image into box by the draw flags (imageplacement.h); drawn, when not null, receives the
// rectangle used. Nothing for null or an image that did not load.
void drawViewPicture(IPresenter& app, XDC& dc, const CachedImageRef& image, const CRect& box, UINT flags,
                     CRect* drawn = nullptr);

} // namespace presenter

#endif
