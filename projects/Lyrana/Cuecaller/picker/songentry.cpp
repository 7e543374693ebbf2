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

std::u16string blanklessFolded(const VLString& text)
{
    std::u16string key = SongDBTextEntry::foldCase(text.utf16());
    key.erase(std::remove(key.begin(), key.end(), u' '), key.end());
    return key;
}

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
    out = std::strtod(begin, &end);
    return end != begin;
}

// "YYYYMMDDhhmmss" as one number that grows with the time; -1 when it is no such stamp.
int64_t stampValue(const VLString& stamp)
{
    const std::string digits = stamp.toUtf8();
    if (digits.size() != 14 || !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return -1;
    return std::strtoll(digits.c_str(), nullptr, 10);
}

} // namespace

CSize TextExtentCache::extent(XDC& dc, const GFont& font, const VLString& text)
{
    std::u16string key = font.name().utf16();
    key += u'/';
    key += VLString::number(static_cast<long>(font.height())).utf16();
    key += u'/';
    key += VLString::number(static_cast<long>(font.style())).utf16();
    key += u'\0';
    key += text.utf16();
    const auto found = m_extents.find(key);
    if (found != m_extents.end())
        return found->second;
    GFont selected(font);
    const CFont previous = selected.select(dc);
    const CSize size = dc.getTextExtent(text, kListCellWidthLimit, XDC_NOWRAP);
    dc.SelectObject(&previous);
    ++m_measured;
    m_extents.emplace(std::move(key), size);
    return size;
}

VLString SongEntry::getColumnTitle(int column)
{
    static const char* const titles[kPickerColumnCount] = {"Title", "Key", "Author", "Tempo", "Time Sig.",
                                                           "Categories", "Last Modified"};
    return column >= 0 && column < kPickerColumnCount ? VLString(titles[column]) : VLString();
}

VLString SongEntry::formatStamp(const VLString& stamp, const DateTimePatterns& patterns)
{
    const std::string digits = stamp.toUtf8();
    if (stampValue(stamp) < 0)
        return VLString();
    std::tm fields{};
    fields.tm_year = std::atoi(digits.substr(0, 4).c_str()) - 1900;
    fields.tm_mon = std::atoi(digits.substr(4, 2).c_str()) - 1;
    fields.tm_mday = std::atoi(digits.substr(6, 2).c_str());
    fields.tm_hour = std::atoi(digits.substr(8, 2).c_str());
    fields.tm_min = std::atoi(digits.substr(10, 2).c_str());
    fields.tm_sec = std::atoi(digits.substr(12, 2).c_str());
    const auto format = [&fields](const std::string& pattern) {
        char buffer[128];
        const size_t n = pattern.empty() ? 0 : std::strftime(buffer, sizeof buffer, pattern.c_str(), &fields);
        return std::string(buffer, n);
    };
    return VLString(format(patterns.date) + " " + format(patterns.time));
}

SongEntry::SongEntry(cantica::SongDBTextEntry* text, cantica::SongDBFileEntry* file, const DateTimePatterns& patterns)
    : m_text(text), m_file(file), m_kind(text ? std::clamp(text->type(), 0, 2) : 0)
{
    if (text)
        m_cells[ColTitle] = text->text();
    if (file) {
        m_cells[ColKey] = file->key();
        m_cells[ColAuthor] = file->author();
        m_cells[ColTempo] = file->tempo();
        m_cells[ColTimeSig] = file->timesignature();
        m_cells[ColCategories] = file->categoriesAsString(VLString(", "));
        m_cells[ColModified] = formatStamp(file->updatedStamp(), patterns);
        m_modified = stampValue(file->updatedStamp());
    }
    for (int i = 0; i < kPickerColumnCount; ++i)
        m_keys[size_t(i)] = blanklessFolded(m_cells[size_t(i)]);
    m_foldedText = SongDBTextEntry::foldCase(m_cells[ColTitle].utf16());
    m_hasTempo = parseTempo(m_cells[ColTempo], m_tempo);
}

VLString SongEntry::getCellText(int column) const
{
    return column >= 0 && column < kPickerColumnCount ? m_cells[size_t(column)] : VLString();
}

void SongEntry::measure(XDC& dc, TextExtentCache& extents, const GFont& font, std::vector<int>& widths)
{
    widths.resize(std::max(widths.size(), size_t(kPickerColumnCount)), 0);
    m_totalWidth = 0;
    m_height = 0;
    for (int i = 0; i < kPickerColumnCount; ++i) {
        const CSize size = extents.extent(dc, font, m_cells[size_t(i)]);
        widths[size_t(i)] = std::max(widths[size_t(i)], int(size.cx));
        m_totalWidth += int(size.cx) + 4;
        m_height = std::max(m_height, int(size.cy));
    }
}

void SongEntry::draw(XDC& dc, const CRect& rect, const std::vector<int>& widths, const GFont& font,
                     const ListRowStyle& style, bool selected)
{
    m_rect = CRect(rect.left, rect.top, rect.right, rect.top + m_height);
    dc.FillRect(&m_rect, selected ? style.selectedBgColor : style.unselectedBgColor);
    GFont rowFont(font);
    const CFont previous = rowFont.select(dc);
    dc.SetTextColor(style.fontColor);
    m_cellRects.clear();
    for (int i = 0, x = 0; i < kPickerColumnCount && size_t(i) < widths.size(); x += widths[size_t(i)] + 4, ++i) {
        const CRect cell(x + 2, m_rect.top, x + 2 + widths[size_t(i)], m_rect.bottom);
        m_cellRects.push_back(cell);
        CRect textRect = cell;
        dc.drawText(getCellText(i), textRect, XDC_NOWRAP);
    }
    dc.SelectObject(&previous);
}

int SongEntry::compare(const SongEntry& a, const SongEntry& b, int column, bool descending)
{
    int result = 0;
    if (column == ColTempo && a.m_hasTempo != b.m_hasTempo)
        result = a.m_hasTempo ? 1 : -1;
    else if (column == ColTempo && a.m_hasTempo && a.m_tempo != b.m_tempo)
        result = a.m_tempo < b.m_tempo ? -1 : 1;
    else if (column == ColModified && a.m_modified != b.m_modified)
        result = a.m_modified < b.m_modified ? -1 : 1;
    else if (column >= 0 && column < kPickerColumnCount)
        result = sign(a.m_keys[size_t(column)].compare(b.m_keys[size_t(column)]));
    return descending ? -result : result;
}

} // namespace cuecaller
