// SongSection: line ownership, deep copies and chord bookkeeping.
#include <Cantica/songsection.h>

#include <Cantica/enumnames.h>

#include <vellrt/vlexception.h>

#include <algorithm>

namespace cantica {

// Keeps a section's lines, their owner pointers and the has-chords flag together while lines come
// and go. Lines enter through adopt, which names this section as owner, and leave through
// removeLine or clear, which reset that pointer. Both assignments empty the target with clear
// before taking the source's lines, and the copy and move constructors simply run them on a
// section that already has its header defaults.
SongSection::SongSection(int type) : m_type(type)
{
}

SongSection::SongSection(const SongSection& other)
{
    *this = other;
}

SongSection& SongSection::operator=(const SongSection& other)
{
    // Without this check, clear would delete the very lines that are about to be copied.
    if (this == &other)
        return *this;
    clear();
    m_lines.reserve(other.m_lines.size());
    for (const auto& line : other.m_lines)
        addLine(std::make_unique<SongLine>(*line));
    m_id = other.m_id;
    // Must follow the addLine calls: adopt may have raised has-chords on the way, and the source's
    // stored flag, which a caller can set by hand, has the last word.
    copyPropertiesFrom(other);
    return *this;
}

void SongSection::copyPropertiesFrom(const SongSection& other) noexcept
{
    m_type = other.m_type;
    m_singers = other.m_singers;
    m_target = other.m_target;
    m_repeat = other.m_repeat;
    m_indent = other.m_indent;
    m_spaceBefore = other.m_spaceBefore;
    m_keepWithPrevious = other.m_keepWithPrevious;
    m_hasChords = other.m_hasChords;
    m_firstOnPage = other.m_firstOnPage;
}

SongSection::SongSection(SongSection&& other) noexcept
{
    *this = std::move(other);
}

SongSection& SongSection::operator=(SongSection&& other) noexcept
{
    if (this == &other)
        return *this;
    clear();
    m_lines = std::move(other.m_lines);
    other.m_lines.clear();
    // The lines still name the old section as owner; left so, they would point at an object that
    // may soon be gone.
    for (auto& line : m_lines)
        line->owner(this);
    m_id = std::move(other.m_id);
    copyPropertiesFrom(other);
    other.m_hasChords = false;
    return *this;
}

SongSection::~SongSection()
{
    clear();
}

void SongSection::clear()
{
    // Lines are detached before they go, so nothing reaches back into this section while it
    // is being emptied.
    for (auto& line : m_lines)
        line->owner(nullptr);
    m_lines.clear();
    m_type = 1;
    m_target = 0;
    m_repeat = 1;
    m_indent = 0;
    m_spaceBefore = 0;
    m_keepWithPrevious = false;
    m_hasChords = false;
}

int SongSection::indentForType() const noexcept
{
    switch (m_type) {
    case cantica::kSectionChorus:
    case cantica::kSectionPreChorus:
        return 1;
    case cantica::kSectionBridge:
    case cantica::kSectionTag:
        return 2;
    default:
        return 0;
    }
}

const SongLine* SongSection::getLine(int i) const
{
    if (i < 0 || i >= getLineCount())
        vell::vl_throwIndexOutOfBounds(__FILE__, __LINE__, i, m_lines.size());
    return m_lines[static_cast<size_t>(i)].get();
}

void SongSection::adopt(SongLine& line)
{
    line.owner(this);
    // The flag is only raised here. Lowering it takes a look at the other lines, which is left to
    // checkForChords.
    if (line.hasChords())
        m_hasChords = true;
}

void SongSection::addLine(SongLine* line)
{
    addLine(std::unique_ptr<SongLine>(line));
}

void SongSection::addLine(std::unique_ptr<SongLine> line)
{
    if (!line)
        return;
    adopt(*line);
    m_lines.push_back(std::move(line));
}

void SongSection::insertLine(SongLine* line, int i)
{
    insertLine(std::unique_ptr<SongLine>(line), i);
}

void SongSection::insertLine(std::unique_ptr<SongLine> line, int i)
{
    if (!line)
        return;
    // Tested before the cast below, since -1 as size_t would be a huge number and quietly append.
    if (i < 0)
        vell::vl_throwIndexOutOfBounds(__FILE__, __LINE__, i, m_lines.size());
    adopt(*line);
    // With 3 lines, position 7 becomes min(7, 3) = 3, the end of the list.
    const size_t position = std::min(static_cast<size_t>(i), m_lines.size());
    m_lines.insert(m_lines.begin() + static_cast<std::ptrdiff_t>(position), std::move(line));
}

SongLine* SongSection::removeLine(int i, bool destroy)
{
    if (i < 0 || i >= getLineCount())
        vell::vl_throwIndexOutOfBounds(__FILE__, __LINE__, i, m_lines.size());
    std::unique_ptr<SongLine> line = std::move(m_lines[static_cast<size_t>(i)]);
    // The move left a null pointer in this slot, so it has to go before checkForChords
    // dereferences what the list holds.
    m_lines.erase(m_lines.begin() + i);
    line->owner(nullptr);
    if (line->hasChords())
        checkForChords();
    return destroy ? nullptr : line.release();
}

void SongSection::checkForChords()
{
    m_hasChords = false;
    for (const auto& line : m_lines) {
        if (line->hasChords()) {
            m_hasChords = true;
            return;
        }
    }
}

void SongSection::transpose(int n)
{
    for (auto& line : m_lines)
        line->transpose(n);
}

} // namespace cantica
