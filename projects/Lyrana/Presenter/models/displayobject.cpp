// The display object base: effective format, copies and snapshots, background handling, and
// the send and preview steps the kinds share.
#include <Presenter/models/displayobject.h>

#include <Presenter/models/picturesfordisplays.h>
#include <Presenter/presenterrules.h>

#include <Cantica/ui/displayconnection.h>

#include <BeamcoreUi/projectordisplay.h>

using vell::VLString;

namespace presenter {

// Resolves what an object looks like from its own settings and a configuration, freezes the result
// in snapshots, and brings connections and previews to it. On the window thread, snapshot() clones
// the object and keeps resolve()'s result in m_resolved; effective() then returns that stored
// format, so a display thread needs no configuration. The background and settings helpers compare
// the format with the present state and act only on differences. A picture passes through
// shownPicture() first, which gives null while it is pending, so resolveCommon() falls through to
// the next choice of background.
CachedImageRef shownPicture(const CachedImageRef& image)
{
    CachedImageRef shown = theImageMgr.current(image);
    return shown && shown->pending() ? nullptr : shown;
}

// The transition is copied, so the caller's need not outlive the constructor. Null leaves
// m_givenTransition empty, and resolveCommon() then moves on to the fallback.
DisplayObject::DisplayObject(int kind, int formatIndex, const DisplayTransition* given, std::weak_ptr<PlaylistItem> owner)
    : m_owner(std::move(owner)), m_kind(kind), m_formatIndex(formatIndex)
{
    if (given != nullptr)
        m_givenTransition = *given;
}

int DisplayObject::draw(IPresenter&, int view, XDC&, const CRect& rect, Color, Color)
{
    return drawBase(view, rect);
}

int DisplayObject::drawBase(int view, const CRect& rect)
{
    // Overwritten on each call in whichever view, the selected-item view included, so drawnRect()
    // tells only the latest drawing.
    m_drawnRect = rect;
    return view == kViewSelectedItem ? 0 : rect.Height();
}

// True although nothing is sent, the same answer sendBackgroundWhenChanged() gives when there is
// nothing to do.
bool DisplayObject::send(cantica::DisplayConnection&) const { return true; }

bool DisplayObject::preview(ProjectorDisplay&, int32_t) const { return true; }

void DisplayObject::record(ShownLayers&) const {}

bool DisplayObject::click(const CPoint&) { return false; }

DisplayObject* DisplayObject::playlistCopy(std::weak_ptr<PlaylistItem> owner) const
{
    PRESENTER_ASSERT_WINDOW_THREAD();
    DisplayObject* copy = clone();
    copy->m_owner = std::move(owner);
    copy->m_givenTransition.reset();
    // A copy made from a snapshot would otherwise keep the frozen format, and effectiveFormat()
    // would go on returning it whatever configuration is passed.
    copy->m_resolved.reset();
    copy->forgetPending();
    return copy;
}

DisplayObject* DisplayObject::snapshot(const DisplayConfig& config) const
{
    PRESENTER_ASSERT_WINDOW_THREAD();
    DisplayObject* copy = clone();
    // Calls resolve() rather than effectiveFormat(), so a snapshot taken of a snapshot is worked
    // out anew from config instead of inheriting the older format.
    copy->m_resolved = resolve(config);
    return copy;
}

EffectiveFormat DisplayObject::effectiveFormat(const DisplayConfig& config) const
{
    return m_resolved ? *m_resolved : resolve(config);
}

EffectiveFormat DisplayObject::effective() const
{
    if (m_resolved)
        return *m_resolved;
    // Built once, on the first call that gets here; C++ makes that initialisation safe when
    // several threads arrive together.
    static const DisplayConfig defaults(nullptr);
    return resolve(defaults);
}

EffectiveFormat DisplayObject::resolve(const DisplayConfig& config) const
{
    EffectiveFormat format;
    // Format index 1 takes the logo format; every other index takes the image format.
    const DisplayFormat& base = config.format(m_formatIndex == 1 ? kFormatLogo : kFormatImage);
    format.font = base.font;
    resolveCommon(format, base, config.transition(kTransitionImages));
    return format;
}

void DisplayObject::resolveCommon(EffectiveFormat& format, const DisplayFormat& base,
                                  const DisplayTransition& fallback) const
{
    format.transition = m_hasOwnTransition ? m_ownTransition : m_givenTransition ? *m_givenTransition : fallback;
    // A picture still being prepared counts as none until it is there.
    const CachedImageRef own = shownPicture(m_backgroundImage);
    const CachedImageRef based = shownPicture(base.backgroundImage);
    // First match wins: own picture, own colour, the format's picture, the format's page colour.
    // With an own colour and a picture in the base format, only the colour is taken and
    // backgroundImage stays null. That relies on format arriving freshly constructed, since the
    // colour branches do not reset the picture. An own picture still pending lets an own colour
    // show in the meantime.
    if (own) {
        format.backgroundImage = own;
        format.backgroundImageMode = m_backgroundImageMode;
        format.pageColor = kNoColor;
    } else if (m_backgroundColor != kNoColor) {
        format.pageColor = m_backgroundColor;
    } else if (based) {
        format.backgroundImage = based;
        format.backgroundImageMode = base.backgroundImageMode;
        format.pageColor = kNoColor;
    } else {
        format.pageColor = base.pageColor();
    }
}

void DisplayObject::clearBackgroundImage()
{
    // The mode is left as it was; resolveCommon() reads it only together with an own picture.
    m_backgroundImage.reset();
    m_backgroundImageFile = VLString();
}

void DisplayObject::setBackgroundImage(const CachedImageRef& image, int32_t mode)
{
    m_backgroundImage = image;
    m_backgroundImageFile = image ? image->filename() : VLString();
    m_backgroundImageMode = mode;
}

void DisplayObject::setBackgroundImage(const VLString& file, int32_t mode)
{
    // The conditional yields a picture reference, so this calls the other overload, not itself.
    // That overload stores the picture's own file name, which is why the requested name is put
    // back afterwards. An empty file name clears both picture and name.
    setBackgroundImage(file.isEmpty() ? nullptr : PicturesForDisplays::pictureSoon(file), mode);
    if (m_backgroundImage)
        m_backgroundImageFile = file;
}

void DisplayObject::setOwnTransition(const DisplayTransition& transition)
{
    m_ownTransition = transition;
    m_hasOwnTransition = true;
}

void DisplayObject::assignBase(const DisplayObject& other)
{
    if (this == &other)
        return;
    m_formatIndex = other.m_formatIndex;
    m_backgroundColor = other.m_backgroundColor;
    m_backgroundImage = other.m_backgroundImage;
    m_backgroundImageFile = other.m_backgroundImageFile;
    m_backgroundImageMode = other.m_backgroundImageMode;
    // The flag and the transition travel together, so an object without an own transition also
    // switches off the one held here. Kind, owner and resolved format stay untouched.
    m_hasOwnTransition = other.m_hasOwnTransition;
    m_ownTransition = other.m_ownTransition;
}

bool DisplayObject::sendBackgroundWhenChanged(cantica::DisplayConnection& connection, const EffectiveFormat& format)
{
    // The mode counts only when there is a picture: with none on either side, modes 0 and 2 still
    // compare as equal and nothing is sent.
    if (format.backgroundImage == connection.getBackgroundImage()
        && (!format.backgroundImage || format.backgroundImageMode == connection.getBackgroundImageMode()))
        return true;
    return connection.setBackgroundImage(format.backgroundImage, format.backgroundImageMode, nullptr);
}

bool DisplayObject::sendSettingsWhenChanged(cantica::DisplayConnection& connection, const EffectiveFormat& format,
                                            bool withFont)
{
    // Works on a copy of the status, so that differences in font and page colour go out in one
    // setDisplaySettings() call and all other settings keep their values. Without a difference
    // nothing is sent and the result is true.
    DisplayStatus settings = connection.displayStatus();
    bool changed = false;
    if (withFont && format.font != settings.displayFont(REGION_BODY)) {
        settings.setDisplayFont(REGION_BODY, format.font);
        changed = true;
    }
    if (format.pageColor != settings.colorPageBackground()) {
        settings.colorPageBackground(format.pageColor);
        changed = true;
    }
    return !changed || connection.setDisplaySettings(settings);
}

void DisplayObject::previewBackground(ProjectorDisplay& display, const EffectiveFormat& format, int32_t filter,
                                      bool withFont)
{
    // Font and page colour are gathered into one set() call, while the picture is handled
    // separately below. A filter of 0xC (0x4 and 0x8) leaves page colour and picture alone but
    // still lets the font through when withFont is set.
    DisplayStatus status = display.status();
    bool changed = false;
    if (withFont && !(filter & kFilterTextStyles) && status.displayFont(REGION_BODY) != format.font) {
        status.setDisplayFont(REGION_BODY, format.font);
        changed = true;
    }
    if (!(filter & kFilterBackgroundColors) && status.colorPageBackground() != format.pageColor) {
        status.colorPageBackground(format.pageColor);
        changed = true;
    }
    if (changed)
        display.set(status, true, false);
    if (!(filter & kFilterBackgroundImages)
        && (display.getBackgroundImage() != format.backgroundImage
            || display.getBackgroundImageMode() != format.backgroundImageMode)) {
        if (format.backgroundImage)
            display.setBackgroundImage(format.backgroundImage, format.backgroundImageMode);
        else
            display.clearBackgroundImage();
    }
}

void DisplayObject::previewTexts(ProjectorDisplay& display, const VLString& body, const VLString& header,
                                 const VLString& footer, int32_t filter)
{
    // The body has no filter bit here and is set each time; a filter of 0x180 keeps the preview's
    // present header and footer.
    display.setRegionText(body, REGION_BODY);
    if (!(filter & kFilterHeaders))
        display.setRegionText(header, REGION_HEADER);
    if (!(filter & kFilterFooters))
        display.setRegionText(footer, REGION_FOOTER);
}

DisplayObjectRef::DisplayObjectRef(DisplayObject* object) noexcept : m_object(object)
{
    cantica::theObjMgr.add(m_object);
}

// Pairs with the add() of the constructor. A moved-from reference holds null, so the count it gave
// away is not released twice.
DisplayObjectRef::~DisplayObjectRef() { cantica::theObjMgr.remove(m_object); }

} // namespace presenter
