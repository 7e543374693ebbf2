// PlaylistItem: one entry of the operator's playlist (a song, image, bible passage, media file,
// slide show, text file, free text or web page) with the display objects of its sections and
// the font, transition and background overrides the operator set on it.
#ifndef PRESENTER_MODELS_PLAYLISTITEM_H
#define PRESENTER_MODELS_PLAYLISTITEM_H

#include <Presenter/models/displayobject.h>
#include <Presenter/viewcontracts.h>

#include <Cantica/songref.h>

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace cantica {
class BibleObject;
class Bible;
}
namespace xml {
class XmlNode;
}

namespace presenter {

class FileTypes;
class IPresenter;
class TextDisplayObject;
class XmlTextOut;

enum PlaylistItemKind {
    kItemSong = 0,
    kItemImage = 1,
    kItemBible = 2,
    kItemMedia = 3,
    kItemPowerpoint = 4,
    kItemTextFile = 5,
    kItemText = 6,
    kItemWebpage = 7,
};

// What a row read from a playlist misses when its source was not found; Background: the row
// holds its content, but a background picture of it did not load.
enum class MissingSource { None, Song, Passage, Picture, File, Background };

// Override mask bits.
enum PlaylistOverride { kOverrideBgColor = 1, kOverrideBgImage = 2, kOverrideFont = 4, kOverrideTransition = 8 };

// A bible passage: a chapter or a verse of an installed bible. The passage objects belong to
// their bible; an item that owns its passage holds it through this pointer alone, so copies
// of the item keep it alive.
using BiblePassageRef = std::shared_ptr<cantica::BibleObject>;

// What reading a playlist looks things up in: songs by UUID and installed bibles by title.
// The defaults use theSongDB and theBibleDB. Pictures: without picturePrepared each is loaded
// as it is read (the reader waits); with it, a picture that is not prepared yet (null) makes a
// row that waits for it (PlaylistItem::awaitedPicture), and the reader never waits.
struct PlaylistLookup {
    std::function<cantica::SongRef(const vell::VLString& uuid)> songByUuid;
    std::function<cantica::Bible*(const vell::VLString& title)> bibleByTitle;
    std::function<CachedImageRef(const vell::VLString& file)> picturePrepared;
    static PlaylistLookup installed();
    // installed(), with the pictures the image cache holds prepared now (never decoding one; a
    // file that is not there is given as the picture that did not load).
    static PlaylistLookup withoutWaiting();
};

// Window thread only. Items live in std::shared_ptr (presenterrules.h rule 1): their display
// objects name them as owner through a weak reference, so build items with std::make_shared
// before calling a builder.
class PlaylistItem : public std::enable_shared_from_this<PlaylistItem> {
public:
    PlaylistItem() = default;
    // The default item, then copyFrom(other) (display objects owned by this new item once it is
    // held by a shared_ptr; use copyShared for that).
    PlaylistItem(const PlaylistItem& other) = delete;
    PlaylistItem& operator=(const PlaylistItem&) = delete;
    ~PlaylistItem();

    static PlaylistItemRef create() { return std::make_shared<PlaylistItem>(); }
    // A new item holding a copy of other (copyFrom).
    static PlaylistItemRef copyShared(const PlaylistItem& other);

    // Builders: all but buildFromText begin with clear; false, the item left as it was, when
    // given nothing usable.
    bool buildFromSong(const cantica::SongRef& song);
    bool buildFromBible(BiblePassageRef passage);
    bool buildFromImage(const CachedImageRef& image);
    // A picture row of file: built from its image when lookup has it prepared (or loads it,
    // without picturePrepared), else a row that waits for it; false for an empty name.
    bool buildFromPictureFile(const vell::VLString& file, const PlaylistLookup& lookup);
    bool buildFromFile(const FileTypes& types, const vell::VLString& path);
    bool buildFromUrl(const FileTypes& types, const vell::VLString& url);
    bool buildFromText(int textType, const vell::VLString& title, const vell::VLString& text,
                       const vell::VLString& header, const vell::VLString& footer);

    void clear();
    void copyFrom(const PlaylistItem& other);

    // Overrides of the item and all its sections.
    void setFont(const DisplayFont& font);
    void clearFont();
    void setTransition(const DisplayTransition& transition);
    void clearTransition();
    void setBackgroundColor(Color color);
    void setBackgroundImage(const CachedImageRef& image, int32_t mode);
    void setBackgroundImageFile(const vell::VLString& path, int32_t mode);
    void clearBackgroundImage();
    bool hasFont() const noexcept { return (m_mask & kOverrideFont) != 0; }
    bool hasTransition() const noexcept { return (m_mask & kOverrideTransition) != 0; }
    Color backgroundColor() const noexcept { return (m_mask & kOverrideBgColor) ? m_backgroundColor : kNoColor; }
    // The file the background picture was set from, kept while it does not load.
    const vell::VLString& backgroundImageFile() const noexcept { return m_backgroundImageFile; }
    int backgroundKind() const noexcept;

    // -1 for an index outside the section map, else the index of the section's object.
    int objectForSection(int songSection) const noexcept;
    // 2 in the view's sample box, 1 in its header row, 0 elsewhere.
    int hitTest(int view, const CPoint& point) const noexcept;
    // Draws the header row in view at rect (the sample box at its right) in the list state of
    // selected and leader, and keeps the rectangles for hitTest. Returns the row height.
    int drawHeader(IPresenter& app, int view, XDC& dc, const CRect& rect, bool selected, bool leader);

    // The selected-item view shows the item with source; with GoLive::Yes it then goes live.
    void select(IPresenter& app, GoLive goLive, int section, int source);
    // The live view takes a copy and selects section (LiveAutoSelect makes a negative one 0);
    // a media item starting at section 0 is sent the play command. A row whose source is
    // missing and that holds nothing in its place (a background picture never has anything)
    // sends nothing and leaves the live view as it is (so the Live Item pane, the previews and
    // the screens keep showing the same); the operator is told. A picture row whose picture is
    // not prepared yet, or whose file changed since, is handed to app.goLiveWhenPrepared instead.
    void goLive(IPresenter& app, int section);
    // Song, text file and text items become text items through the text item dialog, after a
    // Yes to the question for songs and text files. A converted item no longer mirrors a
    // leader's song, so the next set transfer leaves it alone. A paragraph the edit left as it
    // was keeps its section's own font, transition and background wherever it moved (equal
    // paragraphs pair in their order), and so does one changed in place: between paragraphs
    // the edit kept in order as many went as came, whether or not the number of paragraphs
    // changed elsewhere. True when converted.
    bool convertToText(IPresenter& app);

    // Appends the item element of the playlist form, ending in a line feed, as UTF-8.
    void appendXml(std::string& bytes) const;
    // Reads an item element into this default item; false when no content was restored.
    bool fromXml(const xml::XmlNode& element, const FileTypes& types, const PlaylistLookup& lookup);
    // Adds the picture files an item element names (its picture, its background pictures and
    // its sections'), which a reader may prepare ahead, all at once.
    static void picturesNamed(const xml::XmlNode& element, std::vector<vell::VLString>& files);

    // Display log record fields (displaylog.h writes them).
    int kind() const noexcept { return m_kind; }
    int textType() const noexcept { return m_textType; }
    const cantica::SongRef& song() const noexcept { return m_song; }
    const BiblePassageRef& passage() const noexcept { return m_passage; }
    const CachedImageRef& ownImage() const noexcept { return m_ownImage; }
    bool isLeaderItem() const noexcept { return m_leader; }
    void setLeaderItem(bool leader) noexcept { m_leader = leader; }
    const vell::VLString& title() const noexcept { return m_title; }
    void setTitle(const vell::VLString& title) { m_title = title; }
    const vell::VLString& displayTitle() const noexcept { return m_displayTitle; }
    const vell::VLString& source() const noexcept { return m_source; }
    int32_t overrideMask() const noexcept { return m_mask; }
    const DisplayFont& font() const noexcept { return m_font; }
    const DisplayTransition& transition() const noexcept { return m_transition; }
    const CachedImageRef& backgroundImage() const noexcept { return m_backgroundImage; }
    int32_t backgroundImageMode() const noexcept { return m_backgroundImageMode; }
    const std::vector<DisplayObjectRef>& objects() const noexcept { return m_objects; }
    const std::vector<int>& sectionMap() const noexcept { return m_sectionMap; }
    const CRect& headerRect(int view) const noexcept { return m_headerRects[clampView(view)]; }
    // What named the song, passage, picture or file the item was read with when that was not
    // found, for the operator ("picture /media/stick/welcome.png"); empty otherwise.
    // A song is named by the title the playlist kept beside its UUID ("song Amazing Grace"),
    // by its UUID only in a playlist written before titles were kept.
    const vell::VLString& missingSource() const noexcept { return m_missingSource; }
    // missingSource() as a message names it: a name too long for one line of a message box
    // keeps its beginning and its end around "...", a path its file name, so that the box stays
    // on the screen (a name without blanks is never wrapped).
    vell::VLString missingSourceInMessage() const;
    MissingSource missingKind() const noexcept { return m_missingKind; }
    // Why a picture or background picture whose file is there could not be shown, as words
    // that follow its name ("is too large"); empty when it is not there, or for other sources.
    const vell::VLString& missingReason() const noexcept { return m_missingReason; }
    // The picture file the row waits for while it is prepared (a picture row without sections
    // that misses that picture, or a row whose background picture is still being prepared);
    // empty otherwise. Taken live, such a row goes live once its picture is prepared
    // (IPresenter::goLiveWhenPrepared): a row sent before its background would show on black.
    const vell::VLString& awaitedPicture() const noexcept { return m_awaitedPicture; }
    // A picture row whose file was changed on disk since its picture was read waits for it again.
    // True when it does now.
    bool awaitChangedPicture();
    // A row with a background picture still being prepared waits for it. True when it does now.
    bool awaitPendingBackground();
    // The settings read for the sections of a missing source that the item does not hold, by
    // section index: written back with it, and the sections' own once the source is found.
    const std::map<int, DisplayObjectRef>& keptSections() const noexcept { return m_keptSections; }
    const CRect& sampleBoxRect(int view) const noexcept { return m_sampleRects[clampView(view)]; }

    // The names of the playlist form and the display log.
    static const char* kindName(int kind) noexcept;
    static const char* textTypeName(int textType) noexcept;
    static const char* modeName(int mode) noexcept;
    static int modeByName(const vell::VLString& name) noexcept;
    static int textTypeByName(const vell::VLString& name, int fallback) noexcept;

private:
    static size_t clampView(int view) noexcept { return view >= 0 && view < 3 ? size_t(view) : 0; }
    void releaseObjects();
    void append(DisplayObject* object);
    void appendText(int textType, const vell::VLString& body, const vell::VLString& header, const vell::VLString& footer);
    void resetRects();
    void setBackgroundPicture(const CachedImageRef& image, const vell::VLString& file, int32_t mode);
    // Makes the row one that waits for the picture of file (a picture row without sections).
    void awaitPicture(const vell::VLString& file);
    // What conversion to text keeps of a section it rebuilds, and gives one it adds.
    static void keepOwnSettings(TextDisplayObject& section, const TextDisplayObject& previous);
    void giveOverrides(TextDisplayObject& section) const;
    std::weak_ptr<PlaylistItem> self() { return weak_from_this(); }
    // The file of a background picture of the item or a section that did not load; empty
    // when there is none.
    vell::VLString unloadedBackground(vl_status* why = nullptr) const;
    // The file of a background picture of the item or a section still being prepared; empty
    // when there is none.
    vell::VLString pendingBackground() const;
    bool readBible(const xml::XmlNode& element, const PlaylistLookup& lookup);
    void readSection(const xml::XmlNode& element);
    // What the item element holds: the source a builder made the item from, or its texts.
    enum class WrittenSource { Song, LeaderSong, Passage, Picture, File, Address, Texts };
    WrittenSource writtenSource() const;
    // The passage element of a bible item whose passage is a chapter or verse of a bible.
    void appendPassageXml(XmlTextOut& out) const;
    // One text element per text object: a text item's content, and the content of a song or
    // bible item that holds text instead of its song or passage.
    void appendTextsXml(XmlTextOut& out) const;
    // The song element of a leader item, made once per song object.
    const std::string& leaderSongXml() const;

    int m_kind = kItemSong;
    int m_textType = kFormatText;
    cantica::SongRef m_song;
    BiblePassageRef m_passage;
    CachedImageRef m_ownImage;
    int32_t m_backgroundImageMode = 0;
    bool m_leader = false;
    std::vector<DisplayObjectRef> m_objects;
    vell::VLString m_title;
    vell::VLString m_displayTitle;
    bool m_titleElement = false; // the display title was read from a title element
    vell::VLString m_source;
    int32_t m_mask = 0;
    Color m_backgroundColor = kNoColor;
    CachedImageRef m_backgroundImage;
    vell::VLString m_backgroundImageFile; // a picture that does not load has no name of its own
    int m_sampleWidth = 32;
    int m_sampleHeight = 32;
    DisplayFont m_font;
    DisplayTransition m_transition;
    std::array<CRect, 3> m_headerRects{};
    std::array<CRect, 3> m_sampleRects{};
    std::vector<int> m_sectionMap;
    // The element that named the song, passage, picture or file the item was read with when
    // that was not found, as it is written back with the texts the item holds; empty otherwise.
    std::string m_unfoundSource;
    vell::VLString m_missingSource;
    vell::VLString m_missingReason;
    MissingSource m_missingKind = MissingSource::None;
    vell::VLString m_awaitedPicture;
    // Sections without text: they hold only settings, and are never shown or sent.
    std::map<int, DisplayObjectRef> m_keptSections;
    mutable cantica::SongRef m_songXmlOf; // the song m_songXml was made from
    mutable std::string m_songXml;
};

// The text of a section's lines joined for the audience; helper of the text builders: splits
// text at every line end, strips each piece, and hands each paragraph (non-empty pieces joined
// with "\n", ended by an empty piece or the end) to deliver.
void forEachParagraph(const vell::VLString& text, const std::function<void(const vell::VLString&)>& deliver);

// What the operator sees of an item, one line each: its kind and leader flag, titles, text type
// and missing source; the sample box of its header row and the overrides its menus start from;
// every section with its text and own settings, and the settings kept for the sections of a
// missing source. Items described alike look alike in the views and to the display (and once
// their source is back), so a save is faithful when the playlist reads back with every item
// described as it was before.
std::string describeAsShown(const PlaylistItem& item);

} // namespace presenter

#endif
