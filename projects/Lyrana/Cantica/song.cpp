// Song: section ownership, deep copies, section ids, play sequence, transposition, lyrics.
#include <Cantica/song.h>

#include <Cantica/enumnames.h>

#include <vellrt/vlexception.h>
#include <vellrt/vluuid.h>

#include <algorithm>
#include <array>

using vell::VLString;

namespace cantica {

Song::Song()
{
    clear();
}

Song::Song(const Song& other)
{
    clear();
    copyFrom(other);
}

Song& Song::operator=(const Song& other)
{
    if (this == &other)
        return *this;
    clear();
    copyFrom(other);
    return *this;
}

Song::Song(Song&& other) noexcept
    : m_uuid(std::move(other.m_uuid)), m_updated(other.m_updated),
      m_info(std::move(other.m_info)), m_sections(std::move(other.m_sections)),
      m_book(std::move(other.m_book)), m_numberInBook(other.m_numberInBook),
      m_filename(std::move(other.m_filename)), m_pageCount(other.m_pageCount),
      m_loadedFileType(other.m_loadedFileType), m_loadRepaired(other.m_loadRepaired)
{
    other.m_sections.clear();
}

Song& Song::operator=(Song&& other) noexcept
{
    if (this == &other)
        return *this;
    m_uuid = std::move(other.m_uuid);
    m_updated = other.m_updated;
    m_info = std::move(other.m_info);
    m_sections = std::move(other.m_sections);
    other.m_sections.clear();
    m_book = std::move(other.m_book);
    m_numberInBook = other.m_numberInBook;
    m_filename = std::move(other.m_filename);
    m_pageCount = other.m_pageCount;
    m_loadedFileType = other.m_loadedFileType;
    m_loadRepaired = other.m_loadRepaired;
    return *this;
}

Song::~Song() = default;

void Song::copyFrom(const Song& other)
{
    m_sections.reserve(other.m_sections.size());
    for (const auto& section : other.m_sections)
        m_sections.push_back(std::make_unique<SongSection>(*section));
    m_uuid = other.m_uuid;
    m_updated = other.m_updated;
    m_info = other.m_info;
    // The link is weak, so a copy may carry it: the copy stands in the same book as its source.
    m_book = other.m_book;
    m_numberInBook = other.m_numberInBook;
    m_filename = other.m_filename;
    m_pageCount = other.m_pageCount;
    m_loadedFileType = other.m_loadedFileType;
    m_loadRepaired = other.m_loadRepaired;
}

void Song::clear()
{
    m_sections.clear();
    m_uuid.clear();
    updateFileTimes();
    m_info.clear();
    m_filename.clear();
    m_pageCount = 1;
    m_loadedFileType = 0;
    m_loadRepaired = false;
}

void Song::setBook(const std::shared_ptr<const SongBook>& book, int number)
{
    m_book = book;
    m_numberInBook = book ? number : 0;
}

void Song::generateUUID()
{
    m_uuid = vell::VLUUID::generate().toString();
}

void Song::updateFileTimes()
{
    m_updated = vell::VLLocalTime::now();
}

const SongSection* Song::getSection(int i) const
{
    if (i < 0 || i >= getSectionCount())
        vell::vl_throwIndexOutOfBounds(__FILE__, __LINE__, i, m_sections.size());
    return m_sections[static_cast<size_t>(i)].get();
}

void Song::addSection(SongSection* section)
{
    addSection(std::unique_ptr<SongSection>(section));
}

void Song::addSection(std::unique_ptr<SongSection> section)
{
    if (section)
        m_sections.push_back(std::move(section));
}

void Song::insertSection(SongSection* section, int i)
{
    insertSection(std::unique_ptr<SongSection>(section), i);
}

void Song::insertSection(std::unique_ptr<SongSection> section, int i)
{
    if (!section)
        return;
    if (i < 0)
        vell::vl_throwIndexOutOfBounds(__FILE__, __LINE__, i, m_sections.size());
    const size_t position = std::min(static_cast<size_t>(i), m_sections.size());
    m_sections.insert(m_sections.begin() + static_cast<std::ptrdiff_t>(position), std::move(section));
}

SongSection* Song::removeSection(int i, bool destroy)
{
    if (i < 0 || i >= getSectionCount())
        vell::vl_throwIndexOutOfBounds(__FILE__, __LINE__, i, m_sections.size());
    std::unique_ptr<SongSection> section = std::move(m_sections[static_cast<size_t>(i)]);
    m_sections.erase(m_sections.begin() + i);
    return destroy ? nullptr : section.release();
}

void Song::generateSectionIDs()
{
    // Types outside 1..8 are named as verses (the only name a reader can map them back to), so
    // they count as verses too: ids stay unique within the song.
    std::array<int, cantica::kSectionMisc + 1> counters{};
    for (auto& section : m_sections) {
        const int type = section->type();
        const bool named = type >= cantica::kSectionVerse && type <= cantica::kSectionMisc;
        const int count = ++counters[static_cast<size_t>(named ? type : cantica::kSectionVerse)];
        VLString id = cantica::sectionTypeName(type).left(1);
        id += VLString::number(count);
        section->id(id);
    }
}

namespace {

bool isUnsetSequence(const VLString& sequence)
{
    return sequence.isEmpty() || sequence.equalsNoCase("auto");
}

} // namespace

VLString Song::getSequence() const
{
    if (!isUnsetSequence(m_localSequence))
        return m_localSequence;
    const VLString stored = m_info.sequence();
    if (!isUnsetSequence(stored))
        return stored;

    VLString sequence;
    const auto append = [&sequence](const VLString& id) {
        if (id.isEmpty())
            return;
        if (!sequence.isEmpty())
            sequence += u',';
        sequence += id;
    };
    // The kept ids are the most recent pre-chorus and chorus already added; they are sung
    // again after a verse or bridge unless a chorus was just sung.
    VLString preChorusId;
    VLString chorusId;
    int previousType = 0;
    bool first = true;
    for (const auto& section : m_sections) {
        const int type = section->type();
        const bool verseOrBridge = type == cantica::kSectionVerse || type == cantica::kSectionBridge;
        if (!first && verseOrBridge && previousType != cantica::kSectionChorus) {
            append(preChorusId);
            append(chorusId);
        }
        append(section->id());
        if (type == cantica::kSectionPreChorus)
            preChorusId = section->id();
        else if (type == cantica::kSectionChorus)
            chorusId = section->id();
        previousType = type;
        first = false;
    }
    if (previousType == cantica::kSectionVerse || previousType == cantica::kSectionBridge) {
        append(preChorusId);
        append(chorusId);
    }
    return sequence;
}

void Song::transpose(int n)
{
    m_info.transpose(n);
    for (auto& section : m_sections)
        section->transpose(n);
}

VLString Song::toString() const
{
    VLString text;
    for (const auto& section : m_sections) {
        if (!text.isEmpty())
            text += u'\n';
        for (int i = 0; i < section->getLineCount(); ++i) {
            text += section->getLine(i)->text();
            text += u'\n';
        }
    }
    return text;
}

} // namespace cantica
