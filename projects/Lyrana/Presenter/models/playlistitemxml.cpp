// The item element of the playlist form: writing an item with its overrides and sections, and
// reading one back, bible passages included.
#include <Presenter/models/playlistitem.h>

#include <Presenter/ipresenter.h>
#include <Presenter/models/textobjects.h>
#include <Presenter/models/xmltextout.h>

#include <Cantica/bible.h>
#include <Cantica/biblebook.h>
#include <Cantica/bibledatabase.h>
#include <Cantica/biblechapter.h>
#include <Cantica/bibleverse.h>
#include <Cantica/song.h>
#include <Cantica/songdatabase.h>
#include <Cantica/songdbfileentry.h>
#include <Cantica/songfiletype.h>

#include <Hearth/colornames.h>
#include <Markloom/xmlattr.h>
#include <Markloom/xmlencoding.h>
#include <Markloom/xmlnode.h>
#include <vellrt/vltime.h>
#include <vellrt/vluuid.h>

#include <algorithm>
#include <filesystem>
#include <cstdio>
#include <functional>
#include <string_view>
#include <system_error>

using vell::VLString;

namespace presenter {

namespace {

// Why a picture whose file is there did not load, for the operator; empty when the file is not
// there (the row then misses it, as any source on a drive that is away).
VLString reasonNotShown(const CachedImageRef& image)
{
    if (!image || image->isLoaded() || image->loadStatus() == VL_STATUS_NOT_FOUND)
        return VLString();
    return pictureProblem(image->loadStatus());
}

void passageElement(XmlTextOut& out, const VLString& bible, const VLString& book, const VLString& chapter,
                    const VLString& verse)
{
    out.raw("\t<passage").attribute("bible", bible).attribute("book", book).attribute("chapter", chapter);
    if (!verse.isEmpty())
        out.attribute("verse", verse);
    out.raw("/>\n");
}

// The song element names the song by its UUID; its title beside it names the row to the
// operator while the song database is away. Readers that know no title attribute ignore it.
void songElement(XmlTextOut& out, const VLString& uuid, const VLString& title)
{
    out.raw("\t<song");
    if (!title.isEmpty())
        out.attribute("title", title);
    out.raw(">").escaped(uuid).raw("</song>\n");
}

void bgImageElement(XmlTextOut& out, std::string_view tabs, int mode, const VLString& file)
{
    out.raw(tabs).raw("<bgimage").asciiAttribute("mode", PlaylistItem::modeName(mode)).raw(">").escaped(file).raw("</bgimage>\n");
}

void sectionElement(XmlTextOut& out, int index, const TextDisplayObject& text)
{
    char number[16];
    const int length = std::snprintf(number, sizeof number, "%d", index);
    out.raw("\t<section").asciiAttribute("index", std::string_view(number, size_t(length))).raw(">\n");
    if (text.hasOwnFont())
        out.raw("\t\t").markup(text.ownFont().toXmlString()).raw("\n");
    if (text.hasOwnTransition())
        out.raw("\t\t").markup(text.ownTransition().toXmlString()).raw("\n");
    if (text.backgroundColor() != kNoColor)
        out.element("\t\t", "bgcolor", util::GetColorName(text.backgroundColor(), true));
    if (text.backgroundImage())
        bgImageElement(out, "\t\t", text.backgroundImageMode(), text.backgroundImageFile());
    out.raw("\t</section>\n");
}

// The format the reader gives an item of a kind named by its type attribute when no texttype
// attribute names one: a song or bible item is shown in its kind's format whether or not its
// song or passage is found (their builders set it when they are).
int formatOfKind(int kind)
{
    return kind == kItemBible ? kFormatBible : kind == kItemSong ? kFormatSong : kFormatText;
}

// Text read from the file as a save writes it back: a character XML does not allow (which the
// parser lets through from a damaged file) becomes U+FFFD, as every writer of the suite writes
// it, and so does half a surrogate pair. Taken as it is, the item would show one text now and
// another after its next save.
VLString asWritten(const VLString& text)
{
    std::u16string chars = text.utf16();
    for (char16_t& c : chars)
        if (const char16_t* escape = xml::xmlEscapeFor(c, xml::XmlEscape::Text); escape && escape[0] == 0xFFFD)
            c = 0xFFFD;
    std::string utf8;
    xml::appendUtf8(utf8, chars);
    return VLString::fromUtf8(utf8);
}

VLString attrValue(const xml::XmlNode& node, const char* name)
{
    const xml::XmlAttr* attribute = node.findAttr(VLString(name));
    return attribute ? asWritten(attribute->value()) : VLString();
}

VLString textOf(const xml::XmlNode& node)
{
    return asWritten(node.toString());
}

template <class Visit>
void forEachChild(const xml::XmlNode& node, Visit visit)
{
    for (auto it = node.elements(); it.hasNext();) {
        xml::XmlObject* child = it.next();
        if (child && child->type() == xml::XmlObject::Element)
            visit(static_cast<const xml::XmlNode&>(*child));
    }
}

VLString childText(const xml::XmlNode& node, const char* name)
{
    const xml::XmlNode* child = node.findNode(VLString(name));
    return child ? textOf(*child) : VLString();
}

// The UUID of a song that carries none, made from its text (VLUUID::fromContent): the same
// song text gives the same UUID at every read.
VLString uuidOfSongText(cantica::Song& song)
{
    static constexpr std::string_view kScheme = "Leader song without a UUID/";
    song.uuid(VLString("-")); // the writer would make up a random one in its place
    const std::string text = song.saveToText(cantica::kSongFileSong, cantica::XmlProlog::omit).toUtf8();
    return vell::VLUUID::fromContent(kScheme, text.data(), text.size()).toString();
}

// The song element of a leader item, taken as a save writes it back (its texts as asWritten
// gives them); null when it does not load. The UUID and the time of the last change are the
// ones the element holds, so that every read of the playlist gives the same song: a song
// without a UUID takes one made from its text, and one without a time keeps none (a new song
// object would take the time of the read).
cantica::SongRef leaderSong(const xml::XmlNode& element)
{
    cantica::Song read;
    read.updated(vell::VLLocalTime());
    if (read.loadFromXmlNode(const_cast<xml::XmlNode*>(&element)) != VL_STATUS_SUCCESS)
        return {};
    if (!read.hasUUID())
        read.uuid(uuidOfSongText(read));
    cantica::Song song;
    song.updated(vell::VLLocalTime());
    if (song.loadFromXmlString(read.saveToText(cantica::kSongFileSong, cantica::XmlProlog::write)) != VL_STATUS_SUCCESS)
        return {};
    return cantica::SongRef(std::move(song));
}

int toInteger(const VLString& text, int fallback)
{
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    return ok ? value : fallback;
}

// The chapter of a chapter or verse passage that belongs to a bible, and the verse number for
// a verse; null for any other passage, which a passage element cannot name.
const cantica::BibleChapter* installedChapter(const BiblePassageRef& passage, VLString& verse)
{
    const cantica::BibleChapter* chapter = nullptr;
    if (passage && passage->type() == cantica::kBibleObjectChapter) {
        chapter = static_cast<const cantica::BibleChapter*>(passage.get());
    } else if (passage && passage->type() == cantica::kBibleObjectVerse) {
        const auto* v = static_cast<const cantica::BibleVerse*>(passage.get());
        chapter = v->chapter();
        verse = v->number();
    }
    const cantica::BibleBook* book = chapter ? chapter->book() : nullptr;
    return book && book->bible() ? chapter : nullptr;
}

} // namespace

PlaylistLookup PlaylistLookup::installed()
{
    PlaylistLookup lookup;
    lookup.songByUuid = [](const VLString& uuid) {
        cantica::SongDBFileEntry* entry = cantica::theSongDB.findEntryByUUID(uuid);
        return entry ? entry->song() : cantica::SongRef();
    };
    lookup.bibleByTitle = [](const VLString& title) -> cantica::Bible* {
        for (auto it = cantica::theBibleDB.bibles(); it.hasNext();) {
            cantica::Bible* bible = it.next();
            if (bible && bible->title() == title)
                return bible;
        }
        return nullptr;
    };
    return lookup;
}

PlaylistLookup IPresenter::playlistLookup() const
{
    return PlaylistLookup::installed();
}

PlaylistLookup PlaylistLookup::withoutWaiting()
{
    PlaylistLookup lookup = installed();
    lookup.picturePrepared = [](const VLString& file) {
        if (CachedImageRef prepared = theImageMgr.findPrepared(file))
            return prepared;
        // A file that is not there is told missing at once, as the reader always told it:
        // finding that out reads nothing.
        std::error_code error;
        return std::filesystem::is_regular_file(file.toUtf8(), error) ? CachedImageRef() : theImageMgr.add(file);
    };
    return lookup;
}

void PlaylistItem::awaitPicture(const VLString& file)
{
    m_kind = kItemImage;
    m_textType = formatOfKind(kItemImage);
    m_source = file;
    if (!m_titleElement)
        m_displayTitle = VLString("Image: ") + VLString(std::filesystem::path(file.toUtf8()).filename().string());
    m_unfoundSource.clear();
    XmlTextOut out(m_unfoundSource);
    out.element("\t", "image", file);
    m_missingSource = VLString("picture ") + file;
    m_missingReason = VLString();
    m_missingKind = MissingSource::Picture;
    m_awaitedPicture = file;
}

bool PlaylistItem::buildFromPictureFile(const VLString& file, const PlaylistLookup& lookup)
{
    if (file.isEmpty())
        return false;
    const CachedImageRef image = lookup.picturePrepared ? lookup.picturePrepared(file) : theImageMgr.add(file);
    if (image)
        return buildFromImage(image);
    clear();
    awaitPicture(file);
    return true;
}

void PlaylistItem::appendPassageXml(XmlTextOut& out) const
{
    VLString verse;
    const cantica::BibleChapter* chapter = installedChapter(m_passage, verse);
    if (chapter == nullptr)
        return;
    const cantica::BibleBook* book = chapter->book();
    passageElement(out, book->bible()->title(), book->title(), chapter->number(), verse);
}

const std::string& PlaylistItem::leaderSongXml() const
{
    // A shared song never changes (it is edited only through a copy of its own), so its text
    // is made once per song object and kept while the item holds that object.
    if (!(m_songXmlOf == m_song)) {
        cantica::Song copy(*m_song); // the writer is not const: it may give the song a UUID
        m_songXml = copy.saveToText(cantica::kSongFileSong, cantica::XmlProlog::omit).toUtf8();
        m_songXmlOf = m_song;
    }
    return m_songXml;
}

PlaylistItem::WrittenSource PlaylistItem::writtenSource() const
{
    switch (m_kind) {
    case kItemSong:
        if (m_song)
            return m_leader ? WrittenSource::LeaderSong : WrittenSource::Song;
        // A file item that shows nothing (a file of no listed type, a text file that could not
        // be read) is left kind 0 by its builder; it is still the operator's item and is
        // written with its file, as a media item, so that it reads back.
        return m_source.isEmpty() ? WrittenSource::Texts : WrittenSource::File;
    case kItemBible: {
        VLString verse;
        return installedChapter(m_passage, verse) ? WrittenSource::Passage : WrittenSource::Texts;
    }
    case kItemImage:
        return m_ownImage ? WrittenSource::Picture : WrittenSource::Texts;
    case kItemMedia:
    case kItemPowerpoint:
    case kItemTextFile:
        return m_source.isEmpty() ? WrittenSource::Texts : WrittenSource::File;
    case kItemWebpage:
        return !m_objects.empty() && m_objects.front()->kind() == kKindWebpage ? WrittenSource::Address
                                                                               : WrittenSource::Texts;
    default:
        return WrittenSource::Texts;
    }
}

void PlaylistItem::appendXml(std::string& bytes) const
{
    XmlTextOut out(bytes);
    out.raw("<item");
    // The reader makes an item from its source when it finds one; an item whose song, passage,
    // picture or file was not found when it was read holds the texts it shows instead (if any),
    // and is written with the element that named its source, those texts and the settings of
    // every section, as its own kind: read again it shows the same while the source is missing,
    // and is the song, passage, picture or file again once that is found. A file item is
    // written as media: the file's type gives its kind again. Without a builder to set it, the
    // text type is written too, so that its sample box keeps its format.
    // An item that holds nothing but what named its missing source is written as it was read,
    // as it is written once its source is there again.
    const WrittenSource source = writtenSource();
    const bool onlyItsSource = !m_unfoundSource.empty() && m_objects.empty() && m_textType == formatOfKind(m_kind);
    out.asciiAttribute("type", kindName(source == WrittenSource::File ? int(kItemMedia) : m_kind));
    if (source == WrittenSource::Texts && !onlyItsSource) // text items always
        out.asciiAttribute("texttype", textTypeName(m_textType));
    if (!m_title.isEmpty())
        out.attribute("title", m_title);
    if (m_leader)
        out.asciiAttribute("leaderautoitem", "1");
    out.raw(">\n");

    switch (source) {
    case WrittenSource::Song:
        songElement(out, m_song->uuid(), m_song->info().title());
        break;
    case WrittenSource::LeaderSong:
        out.raw(leaderSongXml());
        break;
    case WrittenSource::Passage:
        appendPassageXml(out);
        break;
    case WrittenSource::Picture:
        out.element("\t", "image", m_ownImage->filename());
        break;
    case WrittenSource::File:
        out.element("\t", "media", m_source);
        break;
    case WrittenSource::Address:
        out.element("\t", "url", m_source);
        break;
    case WrittenSource::Texts:
        out.raw(m_unfoundSource);
        appendTextsXml(out);
        break;
    }
    // Read after the content, a title element names the row in place of the content's title.
    if (m_titleElement)
        out.element("\t", "title", m_displayTitle);

    if (m_mask & kOverrideFont)
        out.raw("\t").markup(m_font.toXmlString()).raw("\n");
    if (m_mask & kOverrideTransition)
        out.raw("\t").markup(m_transition.toXmlString()).raw("\n");
    if (m_backgroundColor != kNoColor)
        out.element("\t", "bgcolor", util::GetColorName(m_backgroundColor, true));
    if (m_backgroundImage)
        bgImageElement(out, "\t", m_backgroundImageMode, m_backgroundImageFile);

    int index = 0;
    for (const DisplayObjectRef& object : m_objects)
        if (object->kind() == kKindText)
            sectionElement(out, index++, static_cast<const TextDisplayObject&>(*object));
    // After those: the reader keeps only the sections the item does not hold.
    for (const auto& [kept, section] : m_keptSections)
        sectionElement(out, kept, static_cast<const TextDisplayObject&>(*section));
    out.raw("</item>\n");
}

void PlaylistItem::appendTextsXml(XmlTextOut& out) const
{
    for (const DisplayObjectRef& object : m_objects) {
        if (object->kind() != kKindText)
            continue;
        const auto& text = static_cast<const TextDisplayObject&>(*object);
        out.raw("\t<text").asciiAttribute("type", textTypeName(text.formatIndex())).raw(">\n");
        out.element("\t\t", "body", text.body());
        out.element("\t\t", "header", text.header());
        out.element("\t\t", "footer", text.footer());
        out.raw("\t</text>\n");
    }
}

bool PlaylistItem::readBible(const xml::XmlNode& element, const PlaylistLookup& lookup)
{
    cantica::Bible* bible = lookup.bibleByTitle ? lookup.bibleByTitle(attrValue(element, "bible")) : nullptr;
    if (bible == nullptr)
        return false;
    const VLString bookTitle = attrValue(element, "book");
    const VLString chapterNumber = attrValue(element, "chapter");
    const VLString verseNumber = attrValue(element, "verse");
    for (int b = 0; b < bible->bookCount(); ++b) {
        cantica::BibleBook* book = bible->book(b);
        if (book == nullptr || book->title() != bookTitle)
            continue;
        for (int c = 0; c < book->chapterCount(); ++c) {
            cantica::BibleChapter* chapter = book->chapter(c);
            if (chapter == nullptr || chapter->number() != chapterNumber)
                continue;
            auto borrowed = [](cantica::BibleObject* object) { return BiblePassageRef(object, [](cantica::BibleObject*) {}); };
            if (verseNumber.isEmpty())
                return buildFromBible(borrowed(chapter));
            for (int v = 0; v < chapter->verseCount(); ++v)
                if (chapter->verse(v)->number() == verseNumber)
                    return buildFromBible(borrowed(chapter->verse(v)));
            return false;
        }
    }
    return false;
}

void PlaylistItem::readSection(const xml::XmlNode& element)
{
    // Sections are counted over the text objects, as they are written: a picture, media file,
    // slide show or web page keeps no settings of its own but the item's transition.
    DisplayObject* section = nullptr;
    const int index = toInteger(attrValue(element, "index"), -1);
    int text = 0;
    for (const DisplayObjectRef& object : m_objects)
        if (object->kind() == kKindText && text++ == index)
            section = object.get();
    // While its source is missing the item may hold no texts, or fewer than the source has
    // sections: the settings of a section it does not hold are kept for when the source is
    // found, so that a save does not lose them.
    if (section == nullptr && index >= 0 && !m_unfoundSource.empty()) {
        DisplayObjectRef& kept = m_keptSections[index];
        if (!kept)
            kept = DisplayObjectRef(new TextDisplayObject(self(), m_textType, VLString(), VLString(), VLString()));
        section = kept.get();
    }
    if (section == nullptr)
        return;
    DisplayObject& object = *section;
    // The element holds the section's own background whole: one that names none keeps the
    // format's, also where the item has a background (the operator set the section back).
    object.setBackgroundColor(kNoColor);
    object.clearBackgroundImage();
    forEachChild(element, [&object](const xml::XmlNode& child) {
        const VLString& name = child.name();
        if (name.equalsNoCase(VLString("displayfont"))) {
            DisplayFont font;
            font.loadFromNode(child);
            static_cast<TextDisplayObject&>(object).setOwnFont(font);
        } else if (name.equalsNoCase(VLString("displaytransition"))) {
            DisplayTransition transition;
            transition.loadFromNode(child);
            object.setOwnTransition(transition);
        } else if (name.equalsNoCase(VLString("bgcolor"))) {
            object.setBackgroundColor(util::GetColorByName(textOf(child), 0));
        } else if (name.equalsNoCase(VLString("bgimage"))) {
            object.setBackgroundImage(textOf(child), modeByName(attrValue(child, "mode")));
        }
    });
}

void PlaylistItem::picturesNamed(const xml::XmlNode& element, std::vector<VLString>& files)
{
    forEachChild(element, [&files](const xml::XmlNode& child) {
        const VLString& name = child.name();
        if (name.equalsNoCase(VLString("image")) || name.equalsNoCase(VLString("bgimage"))) {
            if (VLString file = textOf(child); !file.isEmpty())
                files.push_back(std::move(file));
        } else if (name.equalsNoCase(VLString("section"))) {
            picturesNamed(child, files);
        }
    });
}

bool PlaylistItem::fromXml(const xml::XmlNode& element, const FileTypes& types, const PlaylistLookup& lookup)
{
    const VLString type = attrValue(element, "type");
    if (const xml::XmlAttr* title = element.findAttr(VLString("title")))
        m_title = m_displayTitle = asWritten(title->value());
    static const char* const kinds[] = {"song", "image", "bible", "media", "powerpoint", "textfile", "text", "webpage"};
    m_kind = kItemSong;
    bool typeNamed = false;
    for (int k = 0; k < 8; ++k)
        if (type.equalsNoCase(VLString(kinds[k]))) {
            m_kind = k;
            typeNamed = true;
        }
    const int kindFormat = typeNamed ? formatOfKind(m_kind) : kFormatText;
    m_textType = textTypeByName(attrValue(element, "texttype"), kindFormat);
    m_leader = toInteger(attrValue(element, "leaderautoitem"), 0) != 0;

    // A text item whose text was only blanks has no text element: its title is what it holds,
    // and it is restored with that.
    bool result = m_kind == kItemText && !m_title.isEmpty();
    // Whether a song, passage, picture, file or address made the item. A builder given nothing
    // it can use leaves the item as it was, kept with its title and the texts read before.
    bool built = false;
    auto builder = [&](bool succeeded) {
        result = result || succeeded;
        built = built || succeeded;
        return succeeded;
    };
    // The element of a source that was not found, kept to be written back (the last one, when
    // several were not found); one beside a source that was found is left out with the texts.
    // The item is kept with it whether or not it holds texts: the operator's playlist keeps
    // every row while a drive or the song database is away.
    auto unfound = [&](MissingSource kind, const std::function<void(XmlTextOut&)>& element, const VLString& missing,
                       const VLString& reason = VLString()) {
        if (built)
            return;
        m_unfoundSource.clear();
        XmlTextOut out(m_unfoundSource);
        element(out);
        m_missingSource = missing;
        m_missingReason = reason;
        m_missingKind = kind;
        result = true;
    };
    auto unfoundElement = [&](MissingSource kind, const char* name, const char* what, const VLString& text,
                              const VLString& reason = VLString()) {
        if (!text.isEmpty())
            unfound(kind, [&](XmlTextOut& out) { out.element("\t", name, text); }, VLString(what) + text, reason);
    };
    // The elements of an item are read in any order: first what makes its sections (the
    // source, its texts, the title), then the item's settings, which reach every section, and
    // last each section's own. A hand-written item whose background comes before its text
    // shows that background.
    const auto phaseOf = [](const VLString& name) {
        for (const char* setting : {"displayfont", "displaytransition", "bgcolor", "bgimage"})
            if (name.equalsNoCase(VLString(setting)))
                return 1;
        return name.equalsNoCase(VLString("section")) ? 2 : 0;
    };
    const auto readChild = [&](const xml::XmlNode& child) {
        const VLString& name = child.name();
        if (name.equalsNoCase(VLString("song"))) {
            if (m_leader) {
                // The item holds the leader's song itself: the mirror of the leader's set is
                // rebuilt by the next set transfer, and its indexes must not shift.
                builder(buildFromSong(leaderSong(child)));
            } else {
                const VLString uuid = textOf(child).trimmed();
                cantica::SongRef song = lookup.songByUuid ? lookup.songByUuid(uuid) : cantica::SongRef();
                const VLString title = attrValue(child, "title");
                if (!builder(buildFromSong(song)) && !uuid.isEmpty())
                    unfound(MissingSource::Song, [&](XmlTextOut& out) { songElement(out, uuid, title); },
                            VLString("song ") + (title.isEmpty() ? uuid : title));
            }
        } else if (name.equalsNoCase(VLString("image"))) {
            const VLString file = textOf(child);
            const CachedImageRef image =
                lookup.picturePrepared ? lookup.picturePrepared(file) : theImageMgr.add(file);
            if (!image && lookup.picturePrepared && !file.isEmpty() && !built) {
                // Prepared beside the work: the row is there at once and waits for it.
                unfoundElement(MissingSource::Picture, "image", "picture ", file);
                awaitPicture(file);
            } else if (!builder(buildFromImage(image))) {
                unfoundElement(MissingSource::Picture, "image", "picture ", file, reasonNotShown(image));
            }
        } else if (name.equalsNoCase(VLString("media"))) {
            const VLString file = textOf(child);
            if (!builder(buildFromFile(types, file)))
                unfoundElement(MissingSource::File, "media", "file ", file);
        } else if (name.equalsNoCase(VLString("url"))) {
            builder(buildFromUrl(types, textOf(child))); // an address is never looked up
        } else if (name.equalsNoCase(VLString("passage"))) {
            const VLString bible = attrValue(child, "bible");
            const VLString book = attrValue(child, "book");
            const VLString chapter = attrValue(child, "chapter");
            const VLString verse = attrValue(child, "verse");
            if (!builder(readBible(child, lookup)) && !bible.isEmpty())
                unfound(MissingSource::Passage,
                        [&](XmlTextOut& out) { passageElement(out, bible, book, chapter, verse); },
                        VLString("passage ") + book + VLString(" ") + chapter +
                            (verse.isEmpty() ? VLString() : VLString(":") + verse) + VLString(" of ") + bible);
        } else if (name.equalsNoCase(VLString("title"))) {
            m_displayTitle = textOf(child);
            m_titleElement = true;
        } else if (name.equalsNoCase(VLString("text"))) {
            // Text stands in for a song or passage that was not found. Beside a song, passage,
            // picture, file or address that built the item it is left out: the item is written
            // with that source alone, so the text would be shown now and lost by the next save.
            if (built)
                return;
            // An item whose type names no kind but holds text is a text item: read as a song
            // it would be written back without its text and lost on the next load.
            if (!typeNamed)
                m_kind = kItemText;
            const int textType = textTypeByName(attrValue(child, "type"), m_textType);
            appendText(textType, childText(child, "body"), childText(child, "header"), childText(child, "footer"));
            result = true;
        } else if (name.equalsNoCase(VLString("displayfont"))) {
            m_font.loadFromNode(child);
            m_mask |= kOverrideFont;
        } else if (name.equalsNoCase(VLString("displaytransition"))) {
            m_transition.loadFromNode(child);
            m_mask |= kOverrideTransition;
            // setTransition gave it to every object, but only text objects have a section
            // element to bring theirs back: the others (picture, media, slide show, web page)
            // take it from the item again.
            for (const DisplayObjectRef& object : m_objects)
                if (object->kind() != kKindText)
                    object->setOwnTransition(m_transition);
        } else if (name.equalsNoCase(VLString("bgcolor"))) {
            setBackgroundColor(util::GetColorByName(textOf(child), 0));
        } else if (name.equalsNoCase(VLString("bgimage"))) {
            setBackgroundImageFile(textOf(child), modeByName(attrValue(child, "mode")));
        } else if (name.equalsNoCase(VLString("section"))) {
            readSection(child);
        }
    };
    for (int phase = 0; phase < 3; ++phase)
        forEachChild(element, [&](const xml::XmlNode& child) {
            if (phaseOf(child.name()) == phase)
                readChild(child);
        });
    // Texts read after a section element hold the sections it may have been kept for.
    const auto texts = std::count_if(m_objects.begin(), m_objects.end(),
                                     [](const DisplayObjectRef& object) { return object->kind() == kKindText; });
    std::erase_if(m_keptSections, [texts](const auto& kept) { return kept.first < texts; });
    // A row that would have no title names what it misses.
    if (!m_unfoundSource.empty() && m_displayTitle.isEmpty() && !m_titleElement)
        m_displayTitle = VLString("Missing ") + m_missingSource;
    // A background picture that did not load would show the row on black without a word: the
    // row misses it as a source, is told as such, and finds it again as a source is found.
    if (m_missingKind == MissingSource::None) {
        vl_status why = VL_STATUS_SUCCESS;
        if (const VLString background = unloadedBackground(&why); !background.isEmpty()) {
            m_missingSource = VLString("background picture ") + background;
            m_missingReason = why == VL_STATUS_NOT_FOUND ? VLString() : pictureProblem(why);
            m_missingKind = MissingSource::Background;
        }
    }
    // One still being prepared is waited for as a picture row's picture is.
    awaitPendingBackground();
    return result;
}

} // namespace presenter
