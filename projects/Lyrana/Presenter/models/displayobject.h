// DisplayObject: the counted unit of projector output (a text section, an image, media, a
// slide show, a web page, a command, an alert, black, cleared text). Playlist items hold the
// objects of their sections; Presenter::display queues an immutable snapshot of one to the
// display threads, which send it through their connection and apply it to their preview.
#ifndef PRESENTER_MODELS_DISPLAYOBJECT_H
#define PRESENTER_MODELS_DISPLAYOBJECT_H

#include <Presenter/models/displayconfig.h>

#include <Cantica/managedobject.h>

#include <desktop/wintypes.h>

#include <cstdint>
#include <memory>
#include <optional>

class ProjectorDisplay;
class XDC;

namespace cantica {
class DisplayConnection;
}

namespace presenter {

class IPresenter;
class PlaylistItem;
struct ShownLayers;

// What a view draws and a display is sent of a background or logo picture: the prepared image
// a stand-in stands for once it is there (CachedImageManager::current); null while it is still
// being prepared.
CachedImageRef shownPicture(const CachedImageRef& image);

enum DisplayObjectKind {
    kKindText = 1,
    kKindSelectionItem = 2, // never sent
    kKindImage = 4,
    kKindBlack = 5,
    kKindNoText = 6,
    kKindAlert = 7,
    kKindMedia = 8,
    kKindMediaCommand = 9,
    kKindSlideShow = 10,
    kKindSlideShowCommand = 11,
    kKindWebpage = 12,
    kKindBrowserCommand = 13,
    kKindCatchUp = 14, // never listed: what is live, replayed to one display (shownlayers.h)
};

// A display's message filter: a set bit leaves that kind of change out of the preview.
enum PreviewFilter : int32_t {
    kFilterTextStyles = 0x1,
    kFilterTextColors = 0x2,
    kFilterBackgroundColors = 0x4,
    kFilterBackgroundImages = 0x8,
    kFilterTransitions = 0x10,
    kFilterImages = 0x20,
    kFilterMedia = 0x40,
    kFilterHeaders = 0x80,
    kFilterFooters = 0x100,
    kFilterAlerts = 0x200,
};

// The list views an object is drawn in.
enum ListView { kViewPlaylist = 0, kViewSelectedItem = 1, kViewLive = 2 };

// What an object looks like on a display, resolved from its own settings and its format.
struct EffectiveFormat {
    DisplayFont font;
    Color pageColor = kNoColor; // kNoColor when the background is an image
    CachedImageRef backgroundImage;
    int32_t backgroundImageMode = 0;
    DisplayTransition transition;
};

// Threads. The window thread builds, edits, draws and clicks objects, and takes snapshots.
// A snapshot is never changed after it is taken; display threads call only send and preview,
// and only on snapshots (any number of threads at once). References are taken and released
// through cantica::theObjMgr on any thread.
class DisplayObject : public cantica::ManagedObject {
public:
    ~DisplayObject() override = default;

    // Window thread: draws the object at rect's top-left in view (ListView); a colour of
    // kNoColor leaves the fill or the text colour as it is. Returns the height taken.
    virtual int draw(IPresenter& app, int view, XDC& dc, const CRect& rect, Color text, Color background);
    // Display thread, on a snapshot: sends the object to one display. The base sends nothing.
    virtual bool send(cantica::DisplayConnection& connection) const;
    // Display thread, on a snapshot: applies the same change to the display's preview,
    // leaving out what filter (PreviewFilter bits) names. The base changes nothing.
    virtual bool preview(ProjectorDisplay& display, int32_t filter) const;
    // Window thread, on a snapshot sent to every display: writes into layers what send leaves
    // on a display that took all of it. The base leaves them as they are.
    virtual void record(ShownLayers& layers) const;
    // Window thread: a click on the object in the live view; false lets the view send it.
    virtual bool click(const CPoint& point);

    // Window thread: a new object with no references (the caller adds the first).
    // The playlist copy: every setting and field of the kind, no given transition, no pending
    // command, the owner given.
    DisplayObject* playlistCopy(std::weak_ptr<PlaylistItem> owner) const;
    // The snapshot to queue: everything as it is now (given transition and pending command
    // included) and the effective format resolved from config.
    DisplayObject* snapshot(const DisplayConfig& config) const;
    bool isSnapshot() const noexcept { return m_resolved.has_value(); }

    // The effective format against config (window thread), or the snapshot's.
    EffectiveFormat effectiveFormat(const DisplayConfig& config) const;
    // What send and preview use: the snapshot's format (the built-in defaults when the object is
    // no snapshot, never the live configuration).
    EffectiveFormat effective() const;

    int kind() const noexcept { return m_kind; }
    int formatIndex() const noexcept { return m_formatIndex; }
    const std::weak_ptr<PlaylistItem>& owner() const noexcept { return m_owner; }
    void setOwner(std::weak_ptr<PlaylistItem> owner) { m_owner = std::move(owner); }
    const CRect& drawnRect() const noexcept { return m_drawnRect; }

    // The object's own background (window thread, never on a snapshot).
    Color backgroundColor() const noexcept { return m_backgroundColor; }
    void setBackgroundColor(Color color) noexcept { m_backgroundColor = color; }
    const CachedImageRef& backgroundImage() const noexcept { return m_backgroundImage; }
    int32_t backgroundImageMode() const noexcept { return m_backgroundImageMode; }
    // The file the background picture was set from, kept while it does not load (a picture
    // that does not load has no file name of its own), so that a save keeps it.
    const vell::VLString& backgroundImageFile() const noexcept { return m_backgroundImageFile; }
    void clearBackgroundImage();
    void setBackgroundImage(const CachedImageRef& image, int32_t mode);
    void setBackgroundImage(const vell::VLString& file, int32_t mode);
    // The own transition and the one handed over at construction.
    bool hasOwnTransition() const noexcept { return m_hasOwnTransition; }
    const DisplayTransition& ownTransition() const noexcept { return m_ownTransition; }
    void setOwnTransition(const DisplayTransition& transition);
    void clearOwnTransition() noexcept { m_hasOwnTransition = false; }
    const std::optional<DisplayTransition>& givenTransition() const noexcept { return m_givenTransition; }
    // The base settings of other: format index, background, own transition (not the given one).
    void assignBase(const DisplayObject& other);

protected:
    DisplayObject(int kind, int formatIndex, const DisplayTransition* given, std::weak_ptr<PlaylistItem> owner = {});
    DisplayObject(const DisplayObject& other) = default;
    DisplayObject& operator=(const DisplayObject&) = delete;

    // A copy of the whole object, of its own kind.
    virtual DisplayObject* clone() const = 0;
    // What a playlist copy does not take of the kind (the pending command).
    virtual void forgetPending() {}
    // Resolves the format: text kinds by their format index and own font; the others by
    // their image format and the images transition.
    virtual EffectiveFormat resolve(const DisplayConfig& config) const;
    // The format's background unless the object has its own, then the transition: own, else
    // given, else fallback.
    void resolveCommon(EffectiveFormat& format, const DisplayFormat& base, const DisplayTransition& fallback) const;
    // Stores the drawn rectangle; its height, or 0 in the selected-item view.
    int drawBase(int view, const CRect& rect);
    const DisplayTransition* givenPtr() const noexcept { return m_givenTransition ? &*m_givenTransition : nullptr; }

    // Shared steps of sending and previewing.
    static bool sendBackgroundWhenChanged(cantica::DisplayConnection& connection, const EffectiveFormat& format);
    // 530 with the format's page colour, and its body font when withFont, where they differ
    // from the display's status. Built from the status as the transaction's commands so far
    // leave it, so the black that a text or picture collected before ended stays ended.
    static bool sendSettingsWhenChanged(cantica::DisplayConnection& connection, const EffectiveFormat& format,
                                        bool withFont);
    static void previewBackground(ProjectorDisplay& display, const EffectiveFormat& format, int32_t filter,
                                  bool withFont);
    static void previewTexts(ProjectorDisplay& display, const vell::VLString& body, const vell::VLString& header,
                             const vell::VLString& footer, int32_t filter);

    CRect m_drawnRect;

private:
    std::weak_ptr<PlaylistItem> m_owner;
    int m_kind;
    int m_formatIndex;
    Color m_backgroundColor = kNoColor;
    CachedImageRef m_backgroundImage;
    vell::VLString m_backgroundImageFile;
    int32_t m_backgroundImageMode = 0;
    std::optional<DisplayTransition> m_givenTransition;
    bool m_hasOwnTransition = false;
    DisplayTransition m_ownTransition;
    std::optional<EffectiveFormat> m_resolved; // set on snapshots only
};

// The base of the selection views' entries (kind 2): listed and drawn through the base
// operations, never sent.
class SelectionDisplayObject : public DisplayObject {
protected:
    SelectionDisplayObject() : DisplayObject(kKindSelectionItem, 0, nullptr) {}
};

// One reference held for a scope (or handed on with release()).
class DisplayObjectRef {
public:
    DisplayObjectRef() noexcept = default;
    // Takes a reference on object (null allowed).
    explicit DisplayObjectRef(DisplayObject* object) noexcept;
    DisplayObjectRef(const DisplayObjectRef& other) noexcept : DisplayObjectRef(other.m_object) {}
    DisplayObjectRef(DisplayObjectRef&& other) noexcept : m_object(other.m_object) { other.m_object = nullptr; }
    DisplayObjectRef& operator=(DisplayObjectRef other) noexcept
    {
        std::swap(m_object, other.m_object);
        return *this;
    }
    ~DisplayObjectRef();

    DisplayObject* get() const noexcept { return m_object; }
    DisplayObject* operator->() const noexcept { return m_object; }
    DisplayObject& operator*() const noexcept { return *m_object; }
    explicit operator bool() const noexcept { return m_object != nullptr; }

private:
    DisplayObject* m_object = nullptr;
};

} // namespace presenter

#endif
