// The display log's records and the rules that leave out repeats.
#include <Presenter/models/displaylog.h>

#include <Presenter/models/playlistitem.h>
#include <Presenter/presenterrules.h>

#include <Cantica/bible.h>
#include <Cantica/biblebook.h>
#include <Cantica/biblechapter.h>
#include <Cantica/bibleverse.h>

using vell::VLString;

namespace presenter {

namespace {

// Appends a text record for each item shown or refused, leaving out repeats of what was shown
// last. writeLog() takes the time from the clock or the caller, decides whether the item is a
// repeat, has record() build the text and passes it to append(), which opens the file on first
// use. The remembered item, book and bible are the state behind the repeat rule, and only
// successful shows change it.
const cantica::BibleChapter* passageChapter(const PlaylistItem& item)
{
    const cantica::BibleObject* passage = item.passage().get();
    if (passage == nullptr)
        return nullptr;
    // The type tag decides which cast is valid, so it must be tested first. Other passage types
    // give null.
    if (passage->type() == cantica::kBibleObjectChapter)
        return static_cast<const cantica::BibleChapter*>(passage);
    if (passage->type() == cantica::kBibleObjectVerse)
        return static_cast<const cantica::BibleVerse*>(passage)->chapter();
    return nullptr;
}

VLString line(const char* key, const VLString& value)
{
    return VLString(key) + DisplayLog::escape(value) + VLString("\n");
}

} // namespace

DisplayLog::DisplayLog(VLString logFolder, Clock clock) : m_folder(std::move(logFolder)), m_clock(std::move(clock))
{
    // An empty clock would throw when called, so the system time takes its place.
    if (!m_clock)
        m_clock = [] { return std::time(nullptr); };
}

VLString DisplayLog::path() const
{
    return vell::VLFilename::concatPaths(vell::VLFilename::concatPaths(m_folder, VLString("Presenter")),
                                         VLString("display.log"));
}

VLString DisplayLog::escape(const VLString& value)
{
    VLString out;
    for (char16_t c : value.utf16()) {
        // The backslash is doubled so that a typed backslash and n stay distinct from an escaped
        // line break.
        if (c == u'\\')
            out += VLString("\\\\");
        else if (c == u'\n')
            out += VLString("\\n");
        else if (c == u'\r')
            out += VLString("\\r");
        else if (c == u'\t')
            out += VLString("\\t");
        else if (c < 0x20 || c == 0x7F || c == 0x85 || c == 0x2028 || c == 0x2029)
            out += VLString::format("\\x%02X", unsigned(c));
        else
            out += c;
    }
    return out;
}

// Builds a bracketed local time of fourteen digits, a type line, the lines that fit the kind and a
// closing blank line. Escaped values cannot contain a line break, so a title can neither split a
// record nor end it early. An item without its song or chapter gets just the type line.
VLString DisplayLog::record(const PlaylistItem& item, std::time_t time, bool shown)
{
    std::tm local{};
    localtime_r(&time, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d%H%M%S", &local);
    VLString text = VLString("[") + VLString(stamp) + VLString("]\n");
    text += VLString("type=") + VLString(PlaylistItem::kindName(item.kind())) + VLString("\n");
    switch (item.kind()) {
    case kItemSong:
        if (item.song()) {
            const cantica::SongInfo& info = item.song()->info();
            text += line("uuid=", item.song()->uuid()) + line("title=", info.title()) + line("author=", info.author());
        }
        break;
    case kItemImage:
    case kItemMedia:
    case kItemPowerpoint:
    case kItemTextFile:
        text += line("filename=", item.source());
        break;
    case kItemText:
        text += line("title=", item.displayTitle());
        break;
    case kItemWebpage:
        text += line("url=", item.source());
        break;
    case kItemBible:
        if (const cantica::BibleChapter* chapter = passageChapter(item)) {
            const cantica::BibleBook* book = chapter->book();
            const cantica::Bible* bible = book ? book->bible() : nullptr;
            text += line("title=", bible ? bible->toString() : VLString()) +
                    line("book=", book ? book->title() : VLString());
        }
        break;
    default:
        break;
    }
    if (!shown)
        text += VLString("shown=no\n");
    return text + VLString("\n");
}

vl_status DisplayLog::writeLog(const PlaylistItem& item, bool shown)
{
    return writeLog(item, shown, m_clock());
}

vl_status DisplayLog::writeLog(const PlaylistItem& item, bool shown, std::time_t time)
{
    PRESENTER_ASSERT_WINDOW_THREAD();
    // Failed shows are always written and leave the memory alone: after A, a failed B and A again,
    // the second A still counts as a repeat.
    if (!shown)
        return append(record(item, time, false));
    const std::shared_ptr<const PlaylistItem> shared = item.weak_from_this().lock();
    // For shared items ownership is compared, not the address, so a new item placed where a
    // deleted one lay is not taken for it. An item no shared_ptr owns has only its address to go
    // by.
    const bool sameItem = shared ? (m_lastItem.lock() == shared) : (m_lastAddress == &item && m_lastItem.expired());
    if (sameItem)
        return VL_STATUS_SUCCESS;
    m_lastItem = shared;
    m_lastAddress = &item;
    if (item.kind() == kItemBible) {
        if (const cantica::BibleChapter* chapter = passageChapter(item)) {
            const cantica::BibleBook* book = chapter->book();
            const void* bible = book ? static_cast<const void*>(book->bible()) : nullptr;
            // Moving within one book adds no record: after chapter 3, chapter 4 of the same book
            // is left out. Other kinds shown in between do not reset this. Book and bible are
            // compared by address.
            if (book == m_lastBook && bible == m_lastBible)
                return VL_STATUS_SUCCESS;
            m_lastBook = book;
            m_lastBible = bible;
        }
    }
    return append(record(item, time));
}

vl_status DisplayLog::append(const VLString& text)
{
    // Opened once, in append mode, so earlier records stay. If the folder cannot be created the
    // file stays closed and the next record tries again.
    if (!m_file.isOpen()) {
        const VLString folder = vell::VLFilename::getFolder(path());
        vl_status status = vell::VLFolder::create(folder, true);
        if (status == VL_STATUS_SUCCESS)
            status = m_file.open(path(), "a");
        if (status != VL_STATUS_SUCCESS)
            return status;
    }
    if (!m_file.write(text))
        return VL_STATUS_OPERATION_FAILED;
    // Flushed after each record, so that it does not wait in the buffer until the program ends.
    return m_file.flush();
}

} // namespace presenter
