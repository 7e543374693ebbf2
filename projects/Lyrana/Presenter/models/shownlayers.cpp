// The record of what the displays show, and its replay to one display that was away.
#include <Presenter/models/shownlayers.h>

#include <Cantica/ui/displayconnection.h>

#include <BeamcoreUi/projectordisplay.h>

#include <algorithm>
#include <limits>

using vell::VLString;

namespace presenter {

namespace {

// How long before the reported end a display caught up with a medium that played to its end
// plays it, to stop there on its last picture.
constexpr int64_t kEndRunUpMs = 500;

// Whether a projector's play state is the medium's state of the record.
bool playsAs(int32_t playState, int mediaState)
{
    switch (mediaState) {
    case kMediaPlaying: return playState == kPlayStatePlaying;
    case kMediaPaused: return playState == kPlayStatePaused;
    case kMediaSeeking: return playState == kPlayStateFastForward || playState == kPlayStateFastReverse;
    default: return playState != kPlayStatePlaying && playState != kPlayStatePaused
                    && playState != kPlayStateFastForward && playState != kPlayStateFastReverse;
    }
}

} // namespace

void ShownLayers::openMedium(const VLString& file)
{
    mediaState = kMediaNone;
    mediumOpenedAt = MediaClock::now();
    heldMedium = file;
    heldMediumStopped = false;
}

void ShownLayers::leavePageItem()
{
    shownFile.clear();
    // Only a medium that does not play can still be there (the stop rules ended the rest): it
    // is hidden under the page.
    if (mediaState == kMediaNone)
        closeContent(ShownContent::Medium);
}

void ShownLayers::clearAroundContent(ShownContent opened, const VLString& source, const CachedImageRef& icon)
{
    // A projector stops its medium for a slide show or web page.
    if (opened != ShownContent::Medium)
        heldMediumStopped = true;
    content = opened;
    contentSource = source;
    contentIcon = icon;
    slideSteps.clear();
    background.reset();
    foreground.reset();
    body.clear();
    header.clear();
    footer.clear();
    pageColor = Color(0);
    black = false; // the emptied texts end it
}

void ShownLayers::mediaCommand(int command)
{
    switch (command) {
    case 1:
    case 6:
    case 7:
        mediaState = kMediaPlaying;
        mediumRunFrom = MediaClock::now();
        break;
    case 2: mediaState = kMediaPaused; break;
    case 3:
        // Stopped, the medium's video leaves the page, and its preview shows the page too.
        mediaState = kMediaNone;
        contentIcon.reset();
        heldMediumStopped = true;
        break;
    case 4:
    case 5:
        mediaState = kMediaSeeking;
        mediaSeek = command;
        mediumRunFrom = MediaClock::now();
        break;
    default: break;
    }
}

bool ShownLayers::followMediumEnd(const MediumEnd& end)
{
    // Winding back ends at the start, paused; only a medium that runs forward reaches its end.
    const bool runsOn = mediaState == kMediaPlaying || (mediaState == kMediaSeeking && mediaSeek == 4);
    // A display that may have missed the command that made it run tells of an earlier run.
    if (!runsOn || content != ShownContent::Medium || contentSource != end.file || end.followsUpTo < mediumRunFrom)
        return false;
    mediaState = kMediaEnded;
    mediumEndMs = end.positionMs;
    return true;
}

void ShownLayers::slideShowCommand(int command)
{
    switch (command) {
    case 1:
        content = ShownContent::SlideShow;
        slideSteps.clear();
        break;
    case 2:
        closeContent(ShownContent::SlideShow);
        shownFile.clear(); // a closed show is opened again by the next send of its item
        break;
    case 3:
    case 4: {
        content = ShownContent::SlideShow;
        int page = 0; // the page the steps reach, were the show long enough
        for (const int8_t step : slideSteps)
            page = step == 3 ? page + 1 : std::max(0, page - 1);
        // On the first page a previous does nothing on any projector.
        if (command == 3 || page > 0)
            slideSteps.push_back(int8_t(command));
        break;
    }
    default: break;
    }
}

void ShownLayers::closeContent(ShownContent which)
{
    if (content != which)
        return;
    content = ShownContent::None;
    contentSource.clear();
    contentIcon.reset();
    slideSteps.clear();
}

CatchUpDisplayObject::CatchUpDisplayObject(ShownLayers layers, bool active, bool frozen, ShownLayers frozenPage,
                                           std::optional<MediaReport> mediumPlace)
    : DisplayObject(kKindCatchUp, 0, nullptr),
      m_layers(std::move(layers)),
      m_active(active),
      m_frozen(frozen),
      m_frozenPage(std::move(frozenPage)),
      m_mediumPlace(std::move(mediumPlace))
{
}

bool CatchUpDisplayObject::send(cantica::DisplayConnection& connection) const
{
    const ShownLayers& live = m_layers;
    // The display may still show content that went while it was away, whose close never
    // reached it: whatever is not live is closed. What is live is opened again below, as the
    // display may have started again blank; only a medium it still reports open stays.
    if (live.content != ShownContent::WebPage)
        connection.browserClose();
    if (live.content != ShownContent::SlideShow)
        connection.pptClose();
    if (live.content != ShownContent::Medium && live.mediaState == kMediaNone) {
        // The projectors that followed hold the last medium under the page, and report it: one
        // that started again and holds none opens it too, so that it reports the same. One that
        // reports a medium that shows no video is left as it is (a stop turns ready into
        // stopped); any other is stopped, also one that played to its end, whose last picture
        // still covers the page.
        const int32_t playState = connection.displayStatus().getMediaPlayState();
        if (playState == kPlayStateNone && !live.heldMedium.isEmpty()) {
            connection.mediaOpen(live.heldMedium);
            if (live.heldMediumStopped)
                connection.mediaStop();
        } else if (playState == kPlayStateNone || !playsAs(playState, kMediaNone)
                   || showsItsEnd(connection.displayStatus())) {
            connection.mediaStop();
        }
    }

    // A display that froze shows the page as it was then; the live page goes on underneath,
    // to show once the displays thaw.
    const bool frozenThere = connection.displayStatus().isFlagSet(DS_FROZEN);
    bool pageSent = true;
    if (m_frozen && !frozenThere) {
        pageSent = sendPage(connection, m_frozenPage);
        connection.setDisplayFreeze(true);
    } else if (!m_frozen && frozenThere) {
        connection.setDisplayFreeze(false);
    }
    pageSent = sendPage(connection, live) && pageSent;
    sendContent(connection);
    if (connection.displayStatus().isFlagSet(DS_INACTIVE) == m_active)
        connection.setDisplayActive(m_active);
    // The rest is sent even when a part of the page could not go (a picture that cannot be
    // read), but the catch-up then fails: the display is not what is live, which its row tells.
    // Such a failure leaves the connection standing (the display is not connected again for it).
    return connection.isConnected() && pageSent;
}

bool CatchUpDisplayObject::sendPage(cantica::DisplayConnection& connection, const ShownLayers& layers)
{
    // Every layer is sent, set or cleared: what the connection kept went with the old
    // connection, and the display may hold anything.
    bool accepted = connection.beginTransaction();
    accepted = connection.setBackgroundImage(layers.background, layers.backgroundMode) && accepted;
    accepted = connection.setForegroundImage(layers.foreground, layers.foregroundMode) && accepted;
    accepted = connection.setText(layers.body, layers.header, layers.footer) && accepted;
    // The page colour and body font as the items sent them: from the status as the texts leave
    // it, so that the black they ended stays ended.
    DisplayStatus settings = connection.displayStatus();
    bool changed = false;
    if (layers.bodyFont && *layers.bodyFont != settings.displayFont(REGION_BODY)) {
        settings.setDisplayFont(REGION_BODY, *layers.bodyFont);
        changed = true;
    }
    if (layers.pageColor && *layers.pageColor != settings.colorPageBackground()) {
        settings.colorPageBackground(*layers.pageColor);
        changed = true;
    }
    if (changed)
        accepted = connection.setDisplaySettings(settings) && accepted;
    const bool delivered = connection.endTransaction();
    connection.noteRefusal(); // a picture the display does not take
    if (layers.black)
        connection.setDisplayBlack(true);
    return accepted && delivered;
}

bool CatchUpDisplayObject::sendContent(cantica::DisplayConnection& connection) const
{
    const ShownLayers& live = m_layers;
    const VLString& source = live.contentSource;
    switch (live.content) {
    case ShownContent::WebPage:
        connection.setMediaFile(VLString());
        if (!connection.mediaStop() || !connection.browserOpen(source))
            return false;
        connection.noteRefusal();
        return true;
    case ShownContent::SlideShow:
        connection.setMediaFile(source);
        if (!connection.mediaStop() || !connection.pptOpen(source))
            return false;
        connection.noteRefusal();
        // Steps sent while the projector still converts the show are lost there, as they are
        // when it follows along.
        for (const int8_t step : live.slideSteps)
            if (!connection.pptCommand(step))
                return false;
        return true;
    case ShownContent::Medium: return sendMedium(connection);
    case ShownContent::None:
        connection.setMediaFile(VLString());
        return true;
    }
    return true;
}

bool CatchUpDisplayObject::sendMedium(cantica::DisplayConnection& connection) const
{
    const ShownLayers& live = m_layers;
    const VLString& source = live.contentSource;
    const bool stillOpen =
        connection.getMediaFile() == source && connection.displayStatus().getMediaPlayState() != kPlayStateNone;
    connection.setMediaFile(source);
    if (live.mediaState == kMediaEnded)
        return sendMediumEnd(connection, stillOpen);
    if (stillOpen) {
        // It plays on where it is, brought to the state it missed.
        if (playsAs(connection.displayStatus().getMediaPlayState(), live.mediaState))
            return true;
    } else {
        if (!connection.mediaOpen(source))
            return false;
        connection.noteRefusal();
        // Opened afresh it would start at its beginning: it goes on where the others are, or
        // where it was, as last reported; one that plays has gone on since.
        if (m_mediumPlace && live.mediaState != kMediaNone) {
            const int64_t positionMs =
                positionAt(*m_mediumPlace, live.mediaState == kMediaPlaying, MediaClock::now());
            if (positionMs > 0
                && !connection.mediaSeek(int32_t(std::min<int64_t>(positionMs, std::numeric_limits<int32_t>::max()))))
                return false;
        }
    }
    switch (live.mediaState) {
    case kMediaPlaying: return connection.mediaPlay();
    // Played first: a medium only shows once it started.
    case kMediaPaused: return connection.mediaPlay() && connection.mediaPause();
    case kMediaSeeking: return connection.mediaPlay() && connection.mediaCommand(live.mediaSeek, 0);
    // Opened, it is ready; the others report it stopped once a stop came.
    default: return stillOpen || live.heldMediumStopped ? connection.mediaStop() : true;
    }
}

bool CatchUpDisplayObject::sendMediumEnd(cantica::DisplayConnection& connection, bool stillOpen) const
{
    // One that played to its end there too stays as it is, on its last picture.
    if (stillOpen && showsItsEnd(connection.displayStatus()))
        return true;
    if (!stillOpen) {
        if (!connection.mediaOpen(m_layers.contentSource))
            return false;
        connection.noteRefusal();
    }
    // Any other plays the last moment before where the others ended and stops there by itself,
    // as they did: at the very end it would show no picture. The end is reported in whole
    // seconds, so it lies within a second after.
    const int64_t fromMs = std::max<int64_t>(0, m_layers.mediumEndMs - kEndRunUpMs);
    if (fromMs > 0 && !connection.mediaSeek(int32_t(std::min<int64_t>(fromMs, std::numeric_limits<int32_t>::max()))))
        return false;
    return connection.mediaPlay();
}

bool CatchUpDisplayObject::preview(ProjectorDisplay& display, int32_t filter) const
{
    const ShownLayers& live = m_layers;
    previewTexts(display, live.body, live.header, live.footer, filter);
    EffectiveFormat page;
    page.font = live.bodyFont.value_or(display.status().displayFont(REGION_BODY));
    page.pageColor = live.pageColor.value_or(display.status().colorPageBackground());
    page.backgroundImage = live.background;
    page.backgroundImageMode = live.backgroundMode;
    previewBackground(display, page, filter, live.bodyFont.has_value());
    if (filter & kFilterImages)
        return true;
    // Content shows as its item's picture, as its own preview does.
    if (live.content != ShownContent::None) {
        if ((filter & kFilterMedia) || !live.contentIcon)
            display.setForegroundImage(CachedImageRef(), 0);
        else
            display.setForegroundImage(live.contentIcon, 1);
    } else if (live.foreground) {
        display.setForegroundImage(live.foreground, live.foregroundMode);
    } else {
        display.clearForegroundImage();
    }
    return true;
}

} // namespace presenter
