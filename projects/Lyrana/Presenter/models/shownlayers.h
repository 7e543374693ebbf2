// ShownLayers: what a display that took every object sent to all displays shows, layer by
// layer, and the catch-up object that replays it whole to one display that was away or
// started again. Each display object kind writes into it what its send leaves on a display
// (DisplayObject::record, beside each send), so the record follows the sends by construction.
#ifndef PRESENTER_MODELS_SHOWNLAYERS_H
#define PRESENTER_MODELS_SHOWNLAYERS_H

#include <Presenter/ipresenter.h>
#include <Presenter/models/displayobject.h>
#include <Presenter/models/mediaplace.h>

#include <cstdint>
#include <optional>
#include <vector>

namespace presenter {

// The content a projector shows over its page.
enum class ShownContent { None, Medium, SlideShow, WebPage };

struct ShownLayers {
    // The page, from the bottom up. A value never sent is left to the projector (none yet).
    std::optional<Color> pageColor; // kNoColor where the page has a background picture
    std::optional<DisplayFont> bodyFont;
    CachedImageRef background;
    int32_t backgroundMode = 0;
    CachedImageRef foreground; // a picture or the logo
    int32_t foregroundMode = 1;
    vell::VLString body;
    vell::VLString header;
    vell::VLString footer;
    bool black = false;

    // The content over the page: its file or address, and the picture the previews show in
    // its place.
    ShownContent content = ShownContent::None;
    vell::VLString contentSource;
    CachedImageRef contentIcon;
    // The medium's state (MediaState), and the command of a seek (4 forward, 5 back).
    int mediaState = kMediaNone;
    int mediaSeek = 4;
    // When the medium last began to run (played or wound), and where it ended once it played to
    // its end (kMediaEnded), as a display reported.
    MediaClock::time_point mediumRunFrom;
    int64_t mediumEndMs = 0;
    // When the medium was last opened: where it is comes from the displays' reports
    // (mediaplace.h), of which those read before are of an earlier showing.
    MediaClock::time_point mediumOpenedAt;
    // The medium the projectors hold, shown or hidden under the page: a projector keeps the last
    // medium opened until another opens, and it reports that medium's state, stopped once a stop
    // came (its own or the one a slide show or web page makes), else ready.
    vell::VLString heldMedium;
    bool heldMediumStopped = false;
    // The slide show's steps since it opened (3 next, 4 previous), in order: a projector stops
    // at the last page, which the Presenter does not know, so the steps are replayed rather
    // than a page number. A previous on the first page is left out (it does nothing anywhere).
    std::vector<int8_t> slideSteps;

    // The medium or slide show the connections take as shown (DisplayConnection::getMediaFile),
    // which decides whether the next send of an item opens its file again.
    vell::VLString shownFile;

    // Steps of the sends that several kinds share.
    // A medium opened afresh, at its start.
    void openMedium(const vell::VLString& file);
    // The page a texts-and-pictures item leaves: a medium opened and not played is hidden
    // under it, and the next send of that medium opens it again.
    void leavePageItem();
    // The cleared page around a medium, slide show or web page that opened (their clearAround).
    void clearAroundContent(ShownContent opened, const vell::VLString& source, const CachedImageRef& icon);
    // A media command (MediaDisplayObject's numbers).
    void mediaCommand(int command);
    // A display reported the medium played to its end: the record follows it there when it is
    // the live medium running forward and the display had every command since it began to run.
    // True when it did.
    bool followMediumEnd(const MediumEnd& end);
    // A slide-show command (1 open, 2 close, 3 next, 4 previous).
    void slideShowCommand(int command);
    // The content is closed, when it is the one shown.
    void closeContent(ShownContent which);
};

// What is live replayed whole to one display, whatever it showed: the content that is not live
// is closed, the page is sent layer by layer, then black, the content, and the On/Off and Freeze
// of every display. Queued to that display alone, it goes through the display's send, refusal
// notice and preview as any object does, and the preview shows what was sent.
class CatchUpDisplayObject : public DisplayObject {
public:
    // frozenPage: the page as it was when the displays froze, which a frozen display keeps
    // showing (the page underneath follows, to show once they thaw); read only when frozen.
    // mediumPlace: the freshest report of the live medium (none: it starts at its beginning).
    CatchUpDisplayObject(ShownLayers layers, bool active, bool frozen, ShownLayers frozenPage,
                         std::optional<MediaReport> mediumPlace = std::nullopt);
    bool send(cantica::DisplayConnection& connection) const override;
    bool preview(ProjectorDisplay& display, int32_t filter) const override;
    const ShownLayers& layers() const noexcept { return m_layers; }

protected:
    DisplayObject* clone() const override { return new CatchUpDisplayObject(*this); }

private:
    static bool sendPage(cantica::DisplayConnection& connection, const ShownLayers& layers);
    bool sendContent(cantica::DisplayConnection& connection) const;
    bool sendMedium(cantica::DisplayConnection& connection) const;
    bool sendMediumEnd(cantica::DisplayConnection& connection, bool stillOpen) const;

    ShownLayers m_layers;
    bool m_active;
    bool m_frozen;
    ShownLayers m_frozenPage;
    std::optional<MediaReport> m_mediumPlace;
};

} // namespace presenter

#endif
