// Playlist items: the builders that turn songs, passages, pictures, files, addresses and texts
// into display objects, copies, overrides, and selecting, going live and conversion to text.
#include <Presenter/models/playlistitem.h>

#include <Presenter/ipresenter.h>
#include <Presenter/models/filetypes.h>
#include <Presenter/models/picturesfordisplays.h>
#include <Presenter/models/mediaobjects.h>
#include <Presenter/models/textobjects.h>
#include <Presenter/presenterrules.h>


#include <Cantica/bible.h>
#include <Cantica/biblebook.h>
#include <Cantica/biblechapter.h>
#include <Cantica/bibleverse.h>
#include <Cantica/songsection.h>
#include <Cantica/songline.h>

#include <desktop/wintypes.h>
#include <vellrt/vlfile.h>

#include <algorithm>
#include <filesystem>
#include <system_error>

using vell::VLString;

namespace presenter {

namespace {

constexpr unsigned kYesNoQuestion = 0x04 | 0x20; // MB_YESNO | MB_ICONQUESTION
constexpr int kAnswerYes = 6;                     // IDYES
constexpr int kMediaPlay = 1;
constexpr int kAudienceTarget = 4;

VLString baseName(const VLString& path)
{
    return VLString(std::filesystem::path(path.toUtf8()).filename().string());
}

bool isBlank(char16_t c)
{
    return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n';
}

VLString stripBlanks(const VLString& text)
{
    int begin = 0;
    int end = text.length();
    while (begin < end && isBlank(text[begin]))
        ++begin;
    while (end > begin && isBlank(text[end - 1]))
        --end;
    return text.mid(begin, end - begin);
}

// The longest name a message gives whole, in characters: one line of it fits a message box
// on a small screen.
constexpr int kMessageNameLength = 80;

// The first count UTF-16 units of text, one fewer when the last would be a lead surrogate
// without its pair.
VLString leftWhole(const VLString& text, int count)
{
    const bool splitsAPair = count > 0 && text[count - 1] >= 0xD800 && text[count - 1] <= 0xDBFF;
    return text.left(splitsAPair ? count - 1 : count);
}

// The last count UTF-16 units of text, one fewer when the first would be a trail surrogate.
VLString rightWhole(const VLString& text, int count)
{
    const int from = text.length() - count;
    const bool splitsAPair = from > 0 && text[from] >= 0xDC00 && text[from] <= 0xDFFF;
    return text.right(splitsAPair ? count - 1 : count);
}

// Above this many cells the paragraphs between the unchanged ends of a long text are not
// aligned (the table would take too much memory); they pair as moved paragraphs instead.
constexpr size_t kMaxAlignmentCells = size_t(1) << 22;

// Pairs the paragraphs after an edit with those before it: the index in before of each
// paragraph of after, or -1 for one the edit added or changed. First the longest run of
// paragraphs the edit left as they were, in their order, so that of two equal choruses the one
// kept pairs with itself and not with the one deleted; then paragraphs the edit moved, in
// order; then one changed in place with the one it was, where between two paragraphs kept in
// order as many went as came (whatever the edit did elsewhere); then, with as many paragraphs
// as before, the rest in place.
std::vector<int> pairParagraphs(const std::vector<VLString>& before, const std::vector<VLString>& after)
{
    const size_t n = before.size();
    const size_t m = after.size();
    std::vector<int> previous(m, -1);
    std::vector<bool> taken(n, false);
    auto pair = [&](size_t i, size_t j) {
        previous[j] = int(i);
        taken[i] = true;
    };
    // The unchanged beginning and end pair as they are; the alignment works on the middle.
    size_t head = 0;
    while (head < n && head < m && before[head] == after[head]) {
        pair(head, head);
        ++head;
    }
    size_t tail = 0;
    while (tail < n - head && tail < m - head && before[n - 1 - tail] == after[m - 1 - tail]) {
        pair(n - 1 - tail, m - 1 - tail);
        ++tail;
    }
    const size_t rows = n - head - tail;
    const size_t columns = m - head - tail;
    if (rows > 0 && columns > 0 && (rows + 1) * (columns + 1) <= kMaxAlignmentCells) {
        // kept[r][c]: how many of the middle paragraphs of before from r on can stay, in order,
        // among those of after from c on.
        std::vector<std::vector<int>> kept(rows + 1, std::vector<int>(columns + 1, 0));
        for (size_t r = rows; r-- > 0;)
            for (size_t c = columns; c-- > 0;)
                kept[r][c] = before[head + r] == after[head + c] ? kept[r + 1][c + 1] + 1
                                                                 : std::max(kept[r + 1][c], kept[r][c + 1]);
        for (size_t r = 0, c = 0; r < rows && c < columns;) {
            if (before[head + r] == after[head + c])
                pair(head + r++, head + c++);
            else if (kept[r + 1][c] >= kept[r][c + 1])
                ++r;
            else
                ++c;
        }
    }
    // The paragraphs that stayed in their order, as anchors for those changed in place.
    std::vector<std::pair<size_t, size_t>> anchors;
    for (size_t j = 0; j < m; ++j)
        if (previous[j] >= 0)
            anchors.emplace_back(size_t(previous[j]), j);
    anchors.emplace_back(n, m);
    for (size_t j = 0; j < m; ++j)
        for (size_t i = 0; i < n && previous[j] < 0; ++i)
            if (!taken[i] && before[i] == after[j])
                pair(i, j);
    // Between two anchors, where as many paragraphs went as came, each came in place of the
    // one at its place: a paragraph changed in place, although the edit added or deleted
    // paragraphs elsewhere.
    size_t fromI = 0;
    size_t fromJ = 0;
    for (const auto& [anchorI, anchorJ] : anchors) {
        std::vector<size_t> went;
        std::vector<size_t> came;
        for (size_t i = fromI; i < anchorI; ++i)
            if (!taken[i])
                went.push_back(i);
        for (size_t j = fromJ; j < anchorJ; ++j)
            if (previous[j] < 0)
                came.push_back(j);
        if (went.size() == came.size())
            for (size_t k = 0; k < went.size(); ++k)
                pair(went[k], came[k]);
        fromI = anchorI + 1;
        fromJ = anchorJ + 1;
    }
    for (size_t j = 0; j < m && n == m; ++j)
        if (previous[j] < 0 && !taken[j])
            pair(j, j);
    return previous;
}

} // namespace

void forEachParagraph(const VLString& text, const std::function<void(const VLString&)>& deliver)
{
    VLString paragraph;
    auto piece = [&](const VLString& raw) {
        const VLString line = stripBlanks(raw);
        if (!line.isEmpty()) {
            if (!paragraph.isEmpty())
                paragraph += u'\n';
            paragraph += line;
        } else if (!paragraph.isEmpty()) {
            deliver(paragraph);
            paragraph = VLString();
        }
    };
    const std::u16string& chars = text.utf16();
    size_t start = 0;
    for (size_t i = 0; i <= chars.size(); ++i) {
        if (i == chars.size() || chars[i] == u'\r' || chars[i] == u'\n') {
            piece(VLString(chars.substr(start, i - start)));
            // A carriage return and line feed pair ends one line (text files written on other
            // systems); counted as two it would make an empty line and split every paragraph.
            if (i + 1 < chars.size() && chars[i] == u'\r' && chars[i + 1] == u'\n')
                ++i;
            start = i + 1;
        }
    }
    if (!paragraph.isEmpty())
        deliver(paragraph);
}

PlaylistItem::~PlaylistItem()
{
    clear();
}

PlaylistItemRef PlaylistItem::copyShared(const PlaylistItem& other)
{
    PlaylistItemRef copy = create();
    copy->copyFrom(other);
    return copy;
}

void PlaylistItem::releaseObjects()
{
    m_objects.clear();
}

void PlaylistItem::append(DisplayObject* object)
{
    m_objects.emplace_back(object);
}

void PlaylistItem::appendText(int textType, const VLString& body, const VLString& header, const VLString& footer)
{
    append(new TextDisplayObject(self(), textType, body, header, footer));
}

void PlaylistItem::resetRects()
{
    m_headerRects = {};
    m_sampleRects = {};
}

void PlaylistItem::clear()
{
    clearBackgroundImage();
    releaseObjects();
    m_ownImage.reset();
    m_song.reset();
    m_songXmlOf.reset();
    m_songXml.clear();
    m_passage.reset();
    m_unfoundSource.clear();
    m_missingSource = VLString();
    m_missingReason = VLString();
    m_missingKind = MissingSource::None;
    m_awaitedPicture = VLString();
    m_keptSections.clear();
    m_kind = kItemSong;
    m_textType = kFormatSong;
    m_mask = 0;
    m_displayTitle = VLString();
    m_titleElement = false;
    m_backgroundColor = kNoColor;
    m_transition = DisplayTransition();
    m_sectionMap.clear();
    m_backgroundImageMode = 0;
    m_source = VLString();
}

bool PlaylistItem::buildFromSong(const cantica::SongRef& song)
{
    if (!song)
        return false;
    clear();
    m_kind = kItemSong;
    m_textType = kFormatSong;
    m_song = song;
    const cantica::SongInfo& info = song->info();
    const VLString footer = info.copyright().isEmpty() ? info.author() : info.copyright();
    VLString firstLine;
    for (int i = 0; i < song->getSectionCount(); ++i) {
        m_sectionMap.push_back(-1);
        const cantica::SongSection* section = song->getSection(i);
        if (section == nullptr || (section->target() != 0 && !section->isTarget(kAudienceTarget)))
            continue;
        VLString body;
        for (int l = 0; l < section->getLineCount(); ++l) {
            const VLString text = section->getLine(l)->text();
            if (text.isEmpty())
                continue;
            if (!body.isEmpty()) {
                if (firstLine.isEmpty())
                    firstLine = body;
                body += u'\n';
            }
            body += text;
        }
        if (firstLine.isEmpty() && !body.isEmpty())
            firstLine = body; // a section of one line counts too
        if (!body.isEmpty()) {
            m_sectionMap.back() = int(m_objects.size());
            appendText(kFormatSong, body, VLString(), footer);
        }
    }
    m_displayTitle = info.title();
    if (m_displayTitle.isEmpty()) {
        m_displayTitle = firstLine.isEmpty() ? song->filename() : firstLine;
        // The title found is kept with this item's own copy of the song.
        m_song.edit().info().setTitle(m_displayTitle);
    }
    resetRects();
    return true;
}

bool PlaylistItem::buildFromBible(BiblePassageRef passage)
{
    if (!passage)
        return false;
    clear();
    m_kind = kItemBible;
    m_textType = kFormatBible;
    m_passage = std::move(passage);
    auto addVerse = [this](const cantica::BibleVerse& verse) {
        const cantica::BibleChapter* chapter = verse.chapter();
        const cantica::BibleBook* book = chapter ? chapter->book() : nullptr;
        const cantica::Bible* bible = book ? book->bible() : nullptr;
        const VLString header = (book ? book->title() : VLString()) + VLString(" ") +
                                (chapter ? chapter->number() : VLString()) + VLString(":") + verse.number();
        appendText(kFormatBible, verse.text(), header, bible ? bible->toString() : VLString());
    };
    // The title bar names the passage: "John 3" for a chapter, "John 3:16" for a verse.
    auto chapterTitle = [](const cantica::BibleChapter* chapter) {
        const cantica::BibleBook* book = chapter ? chapter->book() : nullptr;
        return (book ? book->title() + VLString(" ") : VLString()) + (chapter ? chapter->number() : VLString());
    };
    if (m_passage->type() == cantica::kBibleObjectChapter) {
        const auto& chapter = static_cast<const cantica::BibleChapter&>(*m_passage);
        for (int v = 0; v < chapter.verseCount(); ++v)
            addVerse(*chapter.verse(v));
        m_displayTitle = chapterTitle(&chapter);
    } else if (m_passage->type() == cantica::kBibleObjectVerse) {
        const auto& verse = static_cast<const cantica::BibleVerse&>(*m_passage);
        addVerse(verse);
        m_displayTitle = chapterTitle(verse.chapter()) + VLString(":") + verse.number();
    } else {
        m_displayTitle = m_passage->toString();
    }
    return true;
}

bool PlaylistItem::buildFromImage(const CachedImageRef& image)
{
    if (!image || !image->isLoaded())
        return false;
    clear();
    m_kind = kItemImage;
    m_ownImage = image;
    append(new ImageDisplayObject(self(), 0, image));
    m_displayTitle = VLString("Image: ") + baseName(image->filename());
    m_source = image->filename();
    resetRects();
    return true;
}

bool PlaylistItem::buildFromFile(const FileTypes& types, const VLString& path)
{
    std::error_code error;
    if (path.isEmpty() || !std::filesystem::is_regular_file(path.toUtf8(), error))
        return false;
    const int fileType = types.fileType(path);
    // A picture is a picture item however it was added: it is written and read back as one.
    if (fileType == kFileTypeImage && buildFromImage(types.fileImage(path)))
        return true;
    clear();
    m_ownImage = types.fileImage(path);
    m_source = path;
    switch (fileType) {
    case kFileTypeVideo:
    case kFileTypeAudio:
        append(new MediaDisplayObject(self(), path, m_ownImage));
        m_kind = kItemMedia;
        break;
    case kFileTypePowerpoint:
        append(new PowerpointDisplayObject(self(), path, m_ownImage));
        m_kind = kItemPowerpoint;
        break;
    case kFileTypeText: {
        vell::VLTextFile file;
        if (file.open(path, vell::VLTextFile::ModeRead) == VL_STATUS_SUCCESS) {
            m_kind = kItemTextFile;
            forEachParagraph(file.readAll(), [this](const VLString& paragraph) {
                appendText(kFormatText, paragraph, VLString(), VLString());
            });
        }
        break;
    }
    default:
        break;
    }
    m_displayTitle = VLString("Media: ") + baseName(path);
    resetRects();
    return true;
}

bool PlaylistItem::buildFromUrl(const FileTypes& types, const VLString& url)
{
    clear();
    m_ownImage = types.fileTypeIcon(kFileTypeWebpage);
    append(new WebpageDisplayObject(self(), url, m_ownImage));
    m_kind = kItemWebpage;
    m_source = m_displayTitle = url;
    resetRects();
    return true;
}

bool PlaylistItem::buildFromText(int textType, const VLString& title, const VLString& text, const VLString& header,
                                 const VLString& footer)
{
    releaseObjects();
    VLString unified = text;
    unified.replace(VLString("\r\n"), VLString("\n"));
    m_kind = kItemText;
    m_textType = textType;
    m_title = m_displayTitle = title;
    m_titleElement = false;
    // A converted or edited text stays text when its source comes back.
    m_unfoundSource.clear();
    m_missingSource = VLString();
    m_missingReason = VLString();
    m_missingKind = MissingSource::None;
    m_keptSections.clear();
    forEachParagraph(unified, [&](const VLString& paragraph) { appendText(textType, paragraph, header, footer); });
    return true;
}

void PlaylistItem::copyFrom(const PlaylistItem& other)
{
    if (&other == this)
        return;
    clear();
    m_kind = other.m_kind;
    m_displayTitle = other.m_displayTitle;
    m_titleElement = other.m_titleElement;
    m_textType = other.m_textType;
    m_source = other.m_source;
    m_title = other.m_title;
    m_mask = other.m_mask;
    m_backgroundColor = other.m_backgroundColor;
    m_leader = other.m_leader;
    m_sampleWidth = other.m_sampleWidth;
    m_sampleHeight = other.m_sampleHeight;
    m_font = other.m_font;
    m_transition = other.m_transition;
    m_sectionMap = other.m_sectionMap;
    m_backgroundImageMode = other.m_backgroundImageMode;
    m_backgroundImage = other.m_backgroundImage;
    m_backgroundImageFile = other.m_backgroundImageFile;
    m_ownImage = other.m_ownImage;
    m_song = other.m_song;
    m_passage = other.m_passage;
    m_unfoundSource = other.m_unfoundSource;
    m_missingSource = other.m_missingSource;
    m_missingReason = other.m_missingReason;
    m_missingKind = other.m_missingKind;
    m_awaitedPicture = other.m_awaitedPicture;
    for (const auto& [index, section] : other.m_keptSections)
        m_keptSections[index] = DisplayObjectRef(section->playlistCopy(self()));
    for (const DisplayObjectRef& object : other.m_objects) {
        switch (object->kind()) {
        case kKindText:
        case kKindImage:
        case kKindMedia:
        case kKindSlideShow:
        case kKindWebpage:
            append(object->playlistCopy(self()));
            break;
        default:
            break;
        }
    }
}

void PlaylistItem::setFont(const DisplayFont& font)
{
    m_font = font;
    m_mask |= kOverrideFont;
    for (const DisplayObjectRef& object : m_objects)
        if (object->kind() == kKindText)
            static_cast<TextDisplayObject&>(*object).setOwnFont(font);
    for (const auto& [index, section] : m_keptSections)
        static_cast<TextDisplayObject&>(*section).setOwnFont(font);
}

void PlaylistItem::clearFont()
{
    m_mask &= ~kOverrideFont;
    for (const DisplayObjectRef& object : m_objects)
        if (object->kind() == kKindText)
            static_cast<TextDisplayObject&>(*object).clearOwnFont();
    for (const auto& [index, section] : m_keptSections)
        static_cast<TextDisplayObject&>(*section).clearOwnFont();
}

void PlaylistItem::setTransition(const DisplayTransition& transition)
{
    m_transition = transition;
    m_mask |= kOverrideTransition;
    for (const DisplayObjectRef& object : m_objects)
        object->setOwnTransition(transition);
    for (const auto& [index, section] : m_keptSections)
        section->setOwnTransition(transition);
}

void PlaylistItem::clearTransition()
{
    m_mask &= ~kOverrideTransition;
    for (const DisplayObjectRef& object : m_objects)
        object->clearOwnTransition();
    for (const auto& [index, section] : m_keptSections)
        section->clearOwnTransition();
}

void PlaylistItem::setBackgroundColor(Color color)
{
    clearBackgroundImage();
    m_backgroundColor = color;
    if (color != kNoColor)
        m_mask |= kOverrideBgColor;
    else
        m_mask &= ~kOverrideBgColor;
    for (const DisplayObjectRef& object : m_objects)
        if (object->kind() == kKindText)
            object->setBackgroundColor(color);
    for (const auto& [index, section] : m_keptSections)
        section->setBackgroundColor(color);
}

void PlaylistItem::setBackgroundImage(const CachedImageRef& image, int32_t mode)
{
    setBackgroundPicture(image, image ? image->filename() : VLString(), mode);
}

void PlaylistItem::setBackgroundImageFile(const VLString& path, int32_t mode)
{
    setBackgroundPicture(path.isEmpty() ? CachedImageRef() : PicturesForDisplays::pictureSoon(path), path, mode);
}

void PlaylistItem::setBackgroundPicture(const CachedImageRef& image, const VLString& file, int32_t mode)
{
    m_backgroundColor = kNoColor;
    m_mask &= ~kOverrideBgColor;
    clearBackgroundImage();
    m_backgroundImageMode = mode;
    if (!image)
        return;
    m_backgroundImage = image;
    m_backgroundImageFile = file;
    m_mask |= kOverrideBgImage;
    for (const DisplayObjectRef& object : m_objects)
        if (object->kind() == kKindText)
            object->setBackgroundImage(file, mode);
    for (const auto& [index, section] : m_keptSections)
        section->setBackgroundImage(file, mode);
}

void PlaylistItem::clearBackgroundImage()
{
    m_backgroundImage.reset();
    m_backgroundImageFile = VLString();
    m_mask &= ~kOverrideBgImage;
    for (const DisplayObjectRef& object : m_objects)
        object->clearBackgroundImage();
    for (const auto& [index, section] : m_keptSections)
        section->clearBackgroundImage();
}

VLString PlaylistItem::unloadedBackground(vl_status* why) const
{
    const auto unloaded = [why](const CachedImageRef& given) {
        // A picture still being prepared is not told as missing.
        const CachedImageRef image = theImageMgr.current(given);
        if (!image || image->isLoaded() || image->pending())
            return false;
        if (why)
            *why = image->loadStatus();
        return true;
    };
    if (unloaded(m_backgroundImage))
        return m_backgroundImageFile;
    for (const DisplayObjectRef& object : m_objects)
        if (unloaded(object->backgroundImage()))
            return object->backgroundImageFile();
    return VLString();
}

VLString PlaylistItem::pendingBackground() const
{
    const auto pending = [](const CachedImageRef& image) { return image && theImageMgr.current(image)->pending(); };
    if (pending(m_backgroundImage))
        return m_backgroundImageFile;
    for (const DisplayObjectRef& object : m_objects)
        if (pending(object->backgroundImage()))
            return object->backgroundImageFile();
    return VLString();
}

bool PlaylistItem::awaitPendingBackground()
{
    if (!m_awaitedPicture.isEmpty() || m_missingKind != MissingSource::None)
        return false;
    m_awaitedPicture = pendingBackground();
    return !m_awaitedPicture.isEmpty();
}

int PlaylistItem::backgroundKind() const noexcept
{
    if (m_backgroundImage)
        return 2;
    return backgroundColor() != kNoColor ? 1 : 0;
}

int PlaylistItem::objectForSection(int songSection) const noexcept
{
    if (songSection < 0 || songSection >= int(m_sectionMap.size()))
        return -1;
    return m_sectionMap[size_t(songSection)];
}

int PlaylistItem::hitTest(int view, const CPoint& point) const noexcept
{
    if (view < 0 || view > 2)
        return 0;
    if (m_sampleRects[size_t(view)].PtInRect(point))
        return 2;
    return m_headerRects[size_t(view)].PtInRect(point) ? 1 : 0;
}

VLString PlaylistItem::missingSourceInMessage() const
{
    if (m_missingSource.length() <= kMessageNameLength)
        return m_missingSource;
    const int end = kMessageNameLength / 2;
    return leftWhole(m_missingSource, kMessageNameLength - end - 3) + VLString("...") +
           rightWhole(m_missingSource, end);
}

void PlaylistItem::select(IPresenter& app, GoLive goLiveToo, int section, int source)
{
    PRESENTER_ASSERT_WINDOW_THREAD();
    if (ISelectedItemView* view = app.selectedItemView())
        view->setItem(shared_from_this(), source);
    if (goLiveToo == GoLive::Yes)
        goLive(app, section);
}

bool PlaylistItem::awaitChangedPicture()
{
    if (m_kind != kItemImage || !m_awaitedPicture.isEmpty() || !theImageMgr.changedOnDisk(m_ownImage))
        return false;
    // It keeps showing the picture read before in the lists until the new one is prepared; then
    // it is read back from its element with every setting it has.
    m_awaitedPicture = m_ownImage->filename();
    return true;
}

void PlaylistItem::goLive(IPresenter& app, int section)
{
    PRESENTER_ASSERT_WINDOW_THREAD();
    // A picture that is not prepared yet, or whose file changed since it was, is prepared first
    // (before the pictures that wait beside it) and goes live once it is: the window never
    // waits for it, and what was live stays on the screens until then.
    if (!m_awaitedPicture.isEmpty() || awaitChangedPicture() || awaitPendingBackground()) {
        app.goLiveWhenPrepared(*this, section);
        return;
    }
    // This row is the operator's choice now, whether or not it can be shown.
    app.liveChosen();
    // Taken live, such a row would name itself in the Live Item pane while the screens and
    // previews kept what was live before, and the operator would not know why. The operator
    // steps on a moment later: they are told by a notice that takes no key and holds no control.
    if (!m_missingSource.isEmpty() && (m_objects.empty() || m_missingKind == MissingSource::Background)) {
        // A picture whose file is there but cannot be shown is told why; any other source is
        // missing, as its drive or database may be away. The reason is the same for every row
        // that fails alike, so that they are one notice; the row's source is named in full.
        const VLString why = m_missingReason.isEmpty()
                                 ? VLString("misses its source (a drive, the song database or a bible may not be there)")
                                 : VLString("cannot show its source: it ") + m_missingReason;
        app.tellAboutRow(*this, VLString("Nothing was sent: the row ") + why +
                                    VLString(". What was live stays on the screens."),
                         m_missingSource);
        return;
    }
    if (section < 0 && app.options().liveAutoSelect())
        section = 0;
    if (ICurrentItemView* live = app.liveView()) {
        live->setItem(*this);
        live->selectSection(section, nullptr);
    }
    if (section == 0 && !m_objects.empty() && m_objects.front()->kind() == kKindMedia) {
        DisplayObjectRef play(new CommandDisplayObject(kKindMediaCommand, kMediaPlay, 0));
        app.display(*play);
    }
}

bool PlaylistItem::convertToText(IPresenter& app)
{
    PRESENTER_ASSERT_WINDOW_THREAD();
    VLString title;
    if (m_kind == kItemSong) {
        if (!m_song || app.askQuestion(VLString("Convert this song to text?"), VLString(), kYesNoQuestion) != kAnswerYes)
            return false;
        title = m_song->info().title();
    } else if (m_kind == kItemTextFile) {
        if (app.askQuestion(VLString("Convert this file to text?"), VLString(), kYesNoQuestion) != kAnswerYes)
            return false;
        title = baseName(m_source);
    } else if (m_kind == kItemText) {
        title = m_title;
    } else {
        return false;
    }
    VLString text;
    VLString header;
    VLString footer;
    for (const DisplayObjectRef& object : m_objects) {
        if (object->kind() != kKindText)
            continue;
        const auto& section = static_cast<const TextDisplayObject&>(*object);
        if (!text.isEmpty())
            text += VLString("\n\n");
        text += section.body();
        header = section.header();
        footer = section.footer();
    }
    // The dialog edits a copy; this item changes only on OK.
    PlaylistItemRef draft = create();
    draft->buildFromText(m_textType, title, text, header, footer);
    if (!app.editTextItem(*draft))
        return false;
    VLString edited;
    header = footer = VLString();
    for (const DisplayObjectRef& object : draft->m_objects) {
        const auto& section = static_cast<const TextDisplayObject&>(*object);
        if (!edited.isEmpty())
            edited += VLString("\n\n");
        edited += section.body();
        header = section.header();
        footer = section.footer();
    }
    std::vector<DisplayObjectRef> before;
    std::vector<VLString> beforeBodies;
    for (const DisplayObjectRef& object : m_objects)
        if (object->kind() == kKindText) {
            before.push_back(object);
            beforeBodies.push_back(static_cast<const TextDisplayObject&>(*object).body());
        }
    buildFromText(draft->m_textType, draft->m_title, edited, header, footer);
    // Each section keeps its own font, transition and background: a paragraph takes the
    // settings of the section it was (pairParagraphs). Others (added, or changed while
    // paragraphs came or went) take the item's, as the item's menus give them to every section.
    std::vector<VLString> afterBodies;
    for (const DisplayObjectRef& object : m_objects)
        afterBodies.push_back(static_cast<const TextDisplayObject&>(*object).body());
    const std::vector<int> previous = pairParagraphs(beforeBodies, afterBodies);
    for (size_t i = 0; i < m_objects.size(); ++i) {
        auto& section = static_cast<TextDisplayObject&>(*m_objects[i]);
        if (previous[i] >= 0)
            keepOwnSettings(section, static_cast<const TextDisplayObject&>(*before[size_t(previous[i])]));
        else
            giveOverrides(section);
    }
    m_leader = false;
    return true;
}

void PlaylistItem::keepOwnSettings(TextDisplayObject& section, const TextDisplayObject& previous)
{
    if (previous.hasOwnFont())
        section.setOwnFont(previous.ownFont());
    if (previous.hasOwnTransition())
        section.setOwnTransition(previous.ownTransition());
    section.setBackgroundColor(previous.backgroundColor());
    if (previous.backgroundImage())
        section.setBackgroundImage(previous.backgroundImageFile(), previous.backgroundImageMode());
}

void PlaylistItem::giveOverrides(TextDisplayObject& section) const
{
    if (hasFont())
        section.setOwnFont(m_font);
    if (hasTransition())
        section.setOwnTransition(m_transition);
    section.setBackgroundColor(backgroundColor());
    if (m_backgroundImage)
        section.setBackgroundImage(m_backgroundImageFile, m_backgroundImageMode);
}

const char* PlaylistItem::kindName(int kind) noexcept
{
    static const char* const names[] = {"song", "image", "bible", "media", "powerpoint", "textfile", "text", "webpage"};
    return kind >= 0 && kind < 8 ? names[kind] : "unknown";
}

const char* PlaylistItem::textTypeName(int textType) noexcept
{
    return textType == kFormatSong ? "song" : textType == kFormatBible ? "bible" : "text";
}

const char* PlaylistItem::modeName(int mode) noexcept
{
    return mode == 1 ? "fit" : mode == 2 ? "tile" : "stretch";
}

int PlaylistItem::modeByName(const VLString& name) noexcept
{
    if (name.equalsNoCase(VLString("fit")))
        return 1;
    return name.equalsNoCase(VLString("tile")) ? 2 : 0;
}

int PlaylistItem::textTypeByName(const VLString& name, int fallback) noexcept
{
    if (name.equalsNoCase(VLString("text")))
        return kFormatText;
    if (name.equalsNoCase(VLString("song")))
        return kFormatSong;
    return name.equalsNoCase(VLString("bible")) ? kFormatBible : fallback;
}

} // namespace presenter
