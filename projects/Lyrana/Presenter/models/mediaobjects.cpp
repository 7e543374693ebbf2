// Sending, previewing, drawing and clicking media, slide shows, web pages and their commands.
#include <Presenter/models/mediaobjects.h>

#include <Presenter/ipresenter.h>
#include <Presenter/presenterrules.h>
#include <Presenter/models/shownlayers.h>
#include <Presenter/models/uiimages.h>

#include <Cantica/ui/displayconnection.h>

#include <BeamcoreUi/projectordisplay.h>
#include <Trellis/xdc.h>

using vell::VLString;

namespace presenter {

namespace {

// The bar's layout, in the units of the rectangle given to draw. With the 2 that draw leaves above
// it, a button of height 16 leaves 2 free below it in a bar of kBarHeight 20, so a change to one
// of these needs the others checked.
constexpr Color kBarColor = 0x646464;
constexpr int kButtonLeft = 8;
constexpr int kButtonGap = 8;
constexpr int kEmptyGap = 12;
constexpr int kButtonHeight = 16;
constexpr UINT kButtonDrawFlags = 0xD00004;

// Empties all three texts in one call. The transition may be null and is passed on as it is.
bool emptyTexts(cantica::DisplayConnection& connection, const DisplayTransition* transition)
{
    return connection.setText(VLString(), VLString(), VLString(), transition);
}

// The display around a file the projector shows itself: no images, no texts, a black page.
bool clearAround(cantica::DisplayConnection& connection, int32_t imageMode, const DisplayTransition& effective,
                 const DisplayTransition* given)
{
    // The chain stops at the first call that fails, so a false result can leave the later parts of
    // the display as they were. The images change with the effective transition, the texts with
    // the given one, which may be null.
    return connection.setBackgroundImage(nullptr, imageMode, &effective)
           && connection.setForegroundImage(nullptr, imageMode, &effective) && emptyTexts(connection, given)
           && connection.setBackgroundColor(0, nullptr);
}

// Region 0 emptied, the header and footer unless filtered; the icon in place of the pictures.
void previewIcon(ProjectorDisplay& display, const CachedImageRef& icon, int32_t mode, int32_t filter)
{
    // The body is emptied whatever the filter says; only the header and footer can be kept.
    display.setRegionText(VLString(), REGION_BODY);
    if (!(filter & kFilterHeaders))
        display.setRegionText(VLString(), REGION_HEADER);
    if (!(filter & kFilterFooters))
        display.setRegionText(VLString(), REGION_FOOTER);
    // With images filtered, both pictures stay as they are, the background too.
    if (filter & kFilterImages)
        return;
    display.clearBackgroundImage();
    // Filtering media still clears the background and empties the foreground; only the icon is
    // withheld. An object without an icon previews the same way.
    if ((filter & kFilterMedia) || !icon)
        display.setForegroundImage(CachedImageRef(), 0);
    else
        display.setForegroundImage(icon, mode);
}

// A disabled button is drawn from its own picture number. The commandFor switches list the enabled
// numbers only, so a click on a disabled button falls to their default, 0, and stores no command.
int enabledOr(bool enabled, int image) { return enabled ? image : image + kImageDisabledOffset; }

} // namespace

ControlBarDisplayObject::ControlBarDisplayObject(int kind, std::weak_ptr<PlaylistItem> owner, const VLString& path,
                                                 CachedImageRef icon, const DisplayTransition* given)
    : DisplayObject(kind, 0, given, std::move(owner)), m_path(path), m_icon(std::move(icon))
{
}

// Besides drawing, this records each button's rectangle and picture number in m_buttons, which
// click searches. A click therefore acts on the row as it was last drawn, not on the state the
// application has since reached.
int ControlBarDisplayObject::draw(IPresenter& app, int view, XDC& dc, const CRect& rect, Color, Color)
{
    // Emptied before the view is looked at, so that a draw in the selected-item view, which shows
    // no bar, leaves no earlier rectangles to be hit.
    m_buttons.clear();
    if (view == kViewSelectedItem) {
        m_drawnRect = CRect(rect.left, rect.top, rect.right, rect.top);
        return 0;
    }
    m_drawnRect = CRect(rect.left, rect.top, rect.right, rect.top + kBarHeight);
    dc.FillRect(&m_drawnRect, kBarColor);
    int x = rect.left + kButtonLeft;
    for (int id : buttonImages(app)) {
        // A picture the application does not have is treated like a gap: it takes kEmptyGap and
        // gets no button.
        const XImage* image = id == 0 ? nullptr : app.uiImage(id);
        if (image == nullptr) {
            x += kEmptyGap;
            continue;
        }
        // The width comes from the picture, the height is fixed. With rect.left 0 and pictures 16
        // wide, the first two buttons start at 8 and 32; x is then 56, and a gap of 12 puts the
        // next button at 68.
        const CRect button(x, rect.top + 2, x + image->width(), rect.top + 2 + kButtonHeight);
        image->draw(dc, button, kButtonDrawFlags, 255);
        m_buttons.emplace_back(button, id);
        x += image->width() + kButtonGap;
    }
    return kBarHeight;
}

bool ControlBarDisplayObject::click(const CPoint& point)
{
    PRESENTER_ASSERT_WINDOW_THREAD();
    // Dropped before the search, so a click beside the buttons also takes back a command left from
    // an earlier click.
    m_pending = 0;
    for (const auto& [rect, id] : m_buttons) {
        if (rect.PtInRect(point)) {
            m_pending = commandFor(id);
            break;
        }
    }
    return m_pending == 0;
}

bool ControlBarDisplayObject::preview(ProjectorDisplay& display, int32_t filter) const
{
    previewIcon(display, m_icon, m_iconMode, filter);
    return true;
}

bool ControlBarDisplayObject::openUnlessShown(cantica::DisplayConnection& connection,
                                              bool (*open)(cantica::DisplayConnection&, const VLString&)) const
{
    // A file already shown is neither opened again nor cleared around, so a button click on a
    // running medium sends just its command.
    if (connection.getMediaFile() == m_path)
        return true;
    if (!open(connection, m_path))
        return false;
    // Noted only once the open has succeeded; after a failed one the paths still differ and the
    // next send tries again.
    connection.setMediaFile(m_path);
    return emptyTexts(connection, givenPtr()) && clearAround(connection, m_iconMode, effective().transition, givenPtr());
}

bool MediaDisplayObject::send(cantica::DisplayConnection& connection) const
{
    // The lambda captures nothing, since openUnlessShown takes a plain function pointer; the path
    // comes in as an argument.
    const bool opened = openUnlessShown(connection, [](cantica::DisplayConnection& c, const VLString& path) {
        const bool sent = c.mediaOpen(path);
        c.noteRefusal();
        return sent;
    });
    // Sent after the opening, so a first send with play pending opens the file and then starts it.
    // The result returned tells of the opening alone, not of this command.
    if (pendingCommand() != 0)
        connection.mediaCommand(pendingCommand(), 0);
    return opened;
}

void MediaDisplayObject::record(ShownLayers& layers) const
{
    // Opened unless the connections show it already: the player starts stopped.
    if (layers.shownFile != path()) {
        // This branch must mirror openUnlessShown: what a real send clears and opens is noted here
        // for the layers, under the same condition.
        layers.clearAroundContent(ShownContent::Medium, path(), icon());
        layers.shownFile = path();
        layers.openMedium(path());
    } else {
        layers.content = ShownContent::Medium;
        layers.contentSource = path();
        layers.contentIcon = icon();
    }
    layers.mediaCommand(pendingCommand());
}

std::vector<int> MediaDisplayObject::buttonImages(const IPresenter& app) const
{
    const int state = app.mediaState();
    const bool active = state != kMediaNone;
    // With no medium only play is enabled. While one plays, play is disabled and the rest are
    // enabled; while it seeks, both pause and play are enabled, so that either can end the
    // seeking.
    return {enabledOr(active, kImageReverse),
            enabledOr(active, kImagePrevious),
            0,
            enabledOr(active, kImageStop),
            enabledOr(state == kMediaPlaying || state == kMediaSeeking, kImagePause),
            enabledOr(state != kMediaPlaying, kImagePlay),
            0,
            enabledOr(active, kImageNext),
            enabledOr(active, kImageForward)};
}

// These numbers are the media commands and differ from the slide show's for the same pictures:
// stop is 3 here but 2 there, and next is 6 here but 3 there.
int MediaDisplayObject::commandFor(int imageId) const
{
    switch (imageId) {
    case kImageForward: return 4;
    case kImageReverse: return 5;
    case kImageNext: return 6;
    case kImagePrevious: return 7;
    case kImagePlay: return 1;
    case kImageStop: return 3;
    case kImagePause: return 2;
    default: return 0;
    }
}

bool PowerpointDisplayObject::send(cantica::DisplayConnection& connection) const
{
    const bool opened = openUnlessShown(connection, [](cantica::DisplayConnection& c, const VLString& path) {
        // The media is stopped only when the show is really opened; a show already up gets its
        // commands without this.
        c.mediaStop();
        const bool sent = c.pptOpen(path);
        c.noteRefusal();
        return sent;
    });
    const int pending = pendingCommand();
    // Command 1 is not sent, because openUnlessShown has already done the opening. After a close
    // the connection's file is empty, so a click on play finds a different path and opens the show
    // again.
    if (pending != 0 && pending != 1) {
        connection.pptCommand(pending);
        // A closed show is opened again by the next send.
        if (pending == 2)
            connection.setMediaFile(VLString());
    }
    return opened;
}

void PowerpointDisplayObject::record(ShownLayers& layers) const
{
    // Opened unless the connections show it already, which stops the media.
    if (layers.shownFile != path()) {
        layers.clearAroundContent(ShownContent::SlideShow, path(), icon());
        layers.shownFile = path();
        layers.mediaState = kMediaNone;
    } else {
        // The media state is left alone here, as send stops the media only when it opens the show.
        layers.content = ShownContent::SlideShow;
        layers.contentSource = path();
        layers.contentIcon = icon();
    }
    // Skips 0 and 1 just as send does; the opening is already recorded above.
    if (pendingCommand() != 0 && pendingCommand() != 1)
        layers.slideShowCommand(pendingCommand());
}

std::vector<int> PowerpointDisplayObject::buttonImages(const IPresenter& app) const
{
    const bool open = app.slideShowOpen();
    // Play is the one button enabled while no show is open, and the one disabled while a show is.
    return {enabledOr(open, kImagePrevious), 0, enabledOr(open, kImageStop), enabledOr(!open, kImagePlay), 0,
            enabledOr(open, kImageNext)};
}

int PowerpointDisplayObject::commandFor(int imageId) const
{
    switch (imageId) {
    case kImageNext: return 3;
    case kImagePrevious: return 4;
    case kImagePlay: return 1;
    case kImageStop: return 2;
    default: return 0;
    }
}

WebpageDisplayObject::WebpageDisplayObject(std::weak_ptr<PlaylistItem> owner, const VLString& url, CachedImageRef icon,
                                           const DisplayTransition* given)
    : DisplayObject(kKindWebpage, 0, given, std::move(owner)), m_url(url), m_icon(std::move(icon))
{
}

int WebpageDisplayObject::draw(IPresenter&, int, XDC& dc, const CRect& rect, Color text, Color background)
{
    // Measured at the width of rect, so a long address that wraps gets a taller row.
    const int height = dc.getTextHeight(m_url, rect.Width(), 0);
    m_drawnRect = CRect(rect.left, rect.top, rect.right, rect.top + height);
    if (background != kNoColor)
        dc.FillRect(&m_drawnRect, background);
    if (text != kNoColor)
        dc.setTextColor(text);
    // A copy is handed to drawText, so m_drawnRect keeps the measured rectangle whatever happens
    // to area.
    CRect area = m_drawnRect;
    dc.drawText(m_url, area, 0); // the drawing context wraps unless told not to
    return height;
}

bool WebpageDisplayObject::send(cantica::DisplayConnection& connection) const
{
    // The media is stopped before the page opens, and if either call fails the display around it
    // is not cleared.
    if (!connection.mediaStop() || !connection.browserOpen(m_url))
        return false;
    connection.noteRefusal(); // an address the projector does not allow
    return clearAround(connection, 0, effective().transition, givenPtr());
}

void WebpageDisplayObject::record(ShownLayers& layers) const
{
    // Opened afresh: the media stopped, the page around cleared. The connections' shown file
    // stays as it was.
    layers.mediaState = kMediaNone;
    layers.clearAroundContent(ShownContent::WebPage, m_url, m_icon);
}

bool WebpageDisplayObject::preview(ProjectorDisplay& display, int32_t filter) const
{
    previewIcon(display, m_icon, 1, filter);
    return true;
}

bool CommandDisplayObject::send(cantica::DisplayConnection& connection) const
{
    switch (kind()) {
    // The caller gets the command's own result here, unlike the control bars, which report only
    // the opening.
    case kKindMediaCommand: return connection.mediaCommand(m_command, m_value);
    case kKindSlideShowCommand:
        // A closed show is opened again by the next send of its item.
        if (m_command == 2)
            connection.setMediaFile(VLString());
        return connection.pptCommand(m_command, vell::VLValue(int32_t(m_value)));
    case kKindBrowserCommand: return connection.browserCommand(m_command, vell::VLValue(int32_t(m_value)));
    // Other kinds have nothing to send, which counts as success.
    default: return true;
    }
}

bool CommandDisplayObject::preview(ProjectorDisplay& display, int32_t filter) const
{
    // A closed show or page leaves the page; so does a stopped medium, whose video no longer
    // covers it.
    const bool closes = (m_command == 2 && (kind() == kKindSlideShowCommand || kind() == kKindBrowserCommand))
                        || (m_command == 3 && kind() == kKindMediaCommand);
    if (closes && !(filter & kFilterImages))
        display.clearForegroundImage();
    return true;
}

void CommandDisplayObject::record(ShownLayers& layers) const
{
    // The layers are told the command number alone; m_value goes only to the connection.
    switch (kind()) {
    case kKindMediaCommand: layers.mediaCommand(m_command); break;
    case kKindSlideShowCommand: layers.slideShowCommand(m_command); break;
    case kKindBrowserCommand:
        // Browser commands other than 1 and 2 leave the recorded content unchanged.
        if (m_command == 1)
            layers.content = ShownContent::WebPage;
        else if (m_command == 2)
            layers.closeContent(ShownContent::WebPage);
        break;
    default: break;
    }
}

} // namespace presenter
