// SongEntry: the picker row's cell texts, filter text and sort keys, each made once.
#include <Cuecaller/picker/songentry.h>

#include <Cantica/songdbfileentry.h>
#include <Cantica/songdbtextentry.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>

using cantica::SongDBTextEntry;
using vell::VLString;

namespace cuecaller {

namespace {

// Only the plain blank is dropped; tabs and other spaces stay in the key. "G m" and "Gm" therefore
// get the same key and sort as equals.
std::u16string blanklessFolded(const VLString& text)
{
    std::u16string key = SongDBTextEntry::foldCase(text.utf16());
    key.erase(std::remove(key.begin(), key.end(), u' '), key.end());
    return key;
}

// String comparison may return any int; reduced to -1, 0 or 1 it can be negated for descending
// order without overflow.
int sign(int value)
{
    return value < 0 ? -1 : (value > 0 ? 1 : 0);
}

// The leading decimal number of a tempo text ("120", " 96.5 bpm"); false when it has none.
bool parseTempo(const VLString& text, double& out)
{
    const std::string bytes = text.toUtf8();
    const char* begin = bytes.c_str();
    char* end = nullptr;
    // strtod skips leading white space and leaves end at begin when it converts nothing, so "bpm
    // 96" yields false with out at 0. The named string must stay alive, as both pointers point
    // into it.
    out = std::strtod(begin, &end);
    return end != begin;
}

// "YYYYMMDDhhmmss" as one number that grows with the time; -1 when it is no such stamp.
int64_t stampValue(const VLString& stamp)
{
    const std::string digits = stamp.toUtf8();
    if (digits.size() != 14 || !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return -1;
    // Fourteen digits stay below 10^14 and fit easily. As the year leads, 20240131235900 is less
    // than 20240201000000.
    return std::strtoll(digits.c_str(), nullptr, 10);
}

} // namespace

VLString SongEntry::getColumnTitle(int column)
{
    // Indexed by PickerColumn, so the order here must follow that enum.
    static const char* const titles[kPickerColumnCount] = {"Title", "Key", "Author", "Tempo", "Time Sig.",
                                                           "Categories", "Last Modified"};
    return column >= 0 && column < kPickerColumnCount ? VLString(titles[column]) : VLString();
}

VLString SongEntry::formatStamp(const VLString& stamp, const DateTimePatterns& patterns)
{
    const std::string digits = stamp.toUtf8();
    // Must come before the cutting below, which relies on 14 characters: substr throws when it
    // starts past the end.
    if (stampValue(stamp) < 0)
        return VLString();
    std::tm fields{};
    // std::tm counts years from 1900 and months from 0. "20240309183000" gives tm_year 124 and
    // tm_mon 2, and with the default patterns "09.03.2024 18:30".
    fields.tm_year = std::atoi(digits.substr(0, 4).c_str()) - 1900;
    fields.tm_mon = std::atoi(digits.substr(4, 2).c_str()) - 1;
    fields.tm_mday = std::atoi(digits.substr(6, 2).c_str());
    fields.tm_hour = std::atoi(digits.substr(8, 2).c_str());
    fields.tm_min = std::atoi(digits.substr(10, 2).c_str());
    fields.tm_sec = std::atoi(digits.substr(12, 2).c_str());
    const auto format = [&fields](const std::string& pattern) {
        char buffer[128];
        // strftime returns 0 when the result does not fit, and the buffer is then unspecified;
        // building the string from n characters gives an empty text in that case.
        const size_t n = pattern.empty() ? 0 : std::strftime(buffer, sizeof buffer, pattern.c_str(), &fields);
        return std::string(buffer, n);
    };
    return VLString(format(patterns.date) + " " + format(patterns.time));
}

SongFileCells::SongFileCells(const cantica::SongDBFileEntry& file, const DateTimePatterns& patterns)
{
    cells[ColKey] = file.key();
    cells[ColAuthor] = file.author();
    cells[ColTempo] = file.tempo();
    cells[ColTimeSig] = file.timesignature();
    cells[ColCategories] = file.categoriesAsString(VLString(", "));
    cells[ColModified] = SongEntry::formatStamp(file.updatedStamp(), patterns);
    modified = stampValue(file.updatedStamp());
    // Runs after all cells are set, since the keys are made from them. It starts past the title,
    // whose text and key come from the text entry.
    for (int i = ColKey; i < kPickerColumnCount; ++i)
        keys[size_t(i)] = blanklessFolded(cells[size_t(i)]);
    hasTempo = parseTempo(cells[ColTempo], tempo);
}

namespace {

// One shared empty set stands in for missing file cells, so m_fileCells is never null and readers
// need no check.
const std::shared_ptr<const SongFileCells>& noFileCells()
{
    static const std::shared_ptr<const SongFileCells> none = std::make_shared<const SongFileCells>();
    return none;
}

// cellText returns a reference, so the empty text needs an object that outlasts the call.
const VLString& noText()
{
    static const VLString none;
    return none;
}

} // namespace

// The kind is clamped because the picker measures and styles rows for kinds 0 to 2 only. The
// folded text keeps its blanks, unlike the sort keys, so a filter with a blank between two words
// can match.
SongEntry::SongEntry(cantica::SongDBTextEntry* text, cantica::SongDBFileEntry* file,
                     std::shared_ptr<const SongFileCells> fileCells)
    : m_text(text), m_file(file), m_kind(text ? std::clamp(text->type(), 0, 2) : 0),
      m_fileCells(fileCells ? std::move(fileCells) : noFileCells())
{
    if (text)
        m_foldedText = SongDBTextEntry::foldCase(text->text().utf16());
}

const VLString& SongEntry::cellText(int column) const noexcept
{
    if (column == ColTitle)
        return m_text ? m_text->text() : noText();
    return column > ColTitle && column < kPickerColumnCount ? m_fileCells->cells[size_t(column)] : noText();
}

// The title's key is the text entry's own sort key: the text without blanks, case-folded.
const std::u16string& SongEntry::sortKey(int column) const noexcept
{
    static const std::u16string none;
    if (column == ColTitle)
        return m_text ? m_text->sortKey() : none;
    // No range check here: compare, the only caller, lets through just the columns 0 to 6.
    return m_fileCells->keys[size_t(column)];
}

void SongEntry::measure(XDC& dc, TextExtentCache& extents, const GFont& font, std::vector<int>& widths)
{
    // Only ever grows the list. Widths found for earlier rows are kept, so measuring row after row
    // leaves the widest cell of each column.
    widths.resize(std::max(widths.size(), size_t(kPickerColumnCount)), 0);
    m_totalWidth = 0;
    m_height = 0;
    for (int i = 0; i < kPickerColumnCount; ++i) {
        const CSize size = extents.extent(dc, font, cellText(i));
        widths[size_t(i)] = std::max(widths[size_t(i)], int(size.cx));
        m_totalWidth += int(size.cx) + 4;
        m_height = std::max(m_height, int(size.cy));
    }
}

void SongEntry::draw(XDC& dc, const CRect& rect, const std::vector<int>& widths, const GFont& font,
                     const ListRowStyle& style, bool selected)
{
    // Takes its height from measure, which must have run before; otherwise the rectangle is empty
    // and no click can hit the row.
    m_rect = CRect(rect.left, rect.top, rect.right, rect.top + m_height);
    dc.FillRect(&m_rect, selected ? style.selectedBgColor : style.unselectedBgColor);
    GFont rowFont(font);
    const CFont previous = rowFont.select(dc);
    dc.SetTextColor(style.fontColor);
    m_cellRects.clear();
    // Steps exactly as the picker's header does, width plus 4, to keep cells under their titles:
    // with widths of 60 the cells start at 2, 66 and 130.
    for (int i = 0, x = 0; i < kPickerColumnCount && size_t(i) < widths.size(); x += widths[size_t(i)] + 4, ++i) {
        const CRect cell(x + 2, m_rect.top, x + 2 + widths[size_t(i)], m_rect.bottom);
        m_cellRects.push_back(cell);
        CRect textRect = cell;
        dc.drawText(cellText(i), textRect, XDC_NOWRAP);
    }
    dc.SelectObject(&previous);
}

int SongEntry::compare(const SongEntry& a, const SongEntry& b, int column, bool descending)
{
    int result = 0;
    // By number 96 comes before 120, where the texts would order them the other way. Equal tempos,
    // or two rows without a number, fall through to the text keys, so "120" precedes "120 bpm".
    if (column == ColTempo && a.m_fileCells->hasTempo != b.m_fileCells->hasTempo)
        result = a.m_fileCells->hasTempo ? 1 : -1;
    else if (column == ColTempo && a.m_fileCells->hasTempo && a.m_fileCells->tempo != b.m_fileCells->tempo)
        result = a.m_fileCells->tempo < b.m_fileCells->tempo ? -1 : 1;
    else if (column == ColModified && a.m_fileCells->modified != b.m_fileCells->modified)
        result = a.m_fileCells->modified < b.m_fileCells->modified ? -1 : 1;
    else if (column >= 0 && column < kPickerColumnCount)
        result = sign(a.sortKey(column).compare(b.sortKey(column)));
    // Equal rows stay 0 in both directions, while rows without a tempo number move from first to
    // last when descending.
    return descending ? -result : result;
}

} // namespace cuecaller
