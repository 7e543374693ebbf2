// The bound of the pictures prepared for the displays, in the process's image cache.
#include <Presenter/models/picturesfordisplays.h>

#include <Beamlink/beamlink.h>
#include <Trellis/cachedimage.h>

#include <vellrt/vlmsgcodec.h>

namespace presenter {

PicturesForDisplays::PicturesForDisplays()
{
    theImageMgr.setPreparedBound(CSize(kDefaultWidth, kDefaultHeight),
                                 vell::VLMsgCodec::kMaxFrameBytes - Beamlink::kImageFrameReserve);
}

void PicturesForDisplays::displayConnected(CSize size)
{
    if (size.cx > 0 && size.cy > 0)
        theImageMgr.widenPreparedBound(size);
}

} // namespace presenter
