// A song database entry: taken from a song file or from its index section, and written back
// into the index.
#include <Cantica/songdbfileentry.h>

#include <Cantica/canticalog.h>
#include <Cantica/songdatabase.h>
#include <Cantica/songdbtextentry.h>
#include <Cantica/songfilecheck.h>
#include <Cantica/songfiletype.h>

#include "internal/songfilehelpers.h"

#include <Basalt/sha2.h>
#include <vellrt/vlfile.h>
#include <vellrt/vlinifile.h>
#include <vellrt/vluuid.h>

#include <algorithm>
#include <cstdint>
#include <sys/stat.h>
#include <array>
#include <iterator>
#include <optional>
#include <string_view>

using vell::VLString;

namespace cantica {

namespace {

// Every text an entry lists or keeps, taken from a song or from the index, in its one form.
VLString listed(std::u16string_view units)
{
    return SongDBTextEntry::listedText(units);
}

// A UUID that stands for the file name alone, so an index rebuilt from the folder gives a file
// without a UUID of its own the same one again (and sets that name the song still find it).
// Made from a SHA-256 of the name, marked as version 8 (a UUID of the maker's own scheme).
VLString uuidForFileName(const VLString& filename)
{
    std::string bytes = "Song Files/" + filename.toUtf8();
    unsigned char digest[32];
    sha256(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), digest);
    vell::VLUUID::Bytes id;
    std::copy(digest, digest + id.size(), id.begin());
    id[6] = static_cast<uint8_t>((id[6] & 0x0F) | 0x80);
    id[8] = static_cast<uint8_t>((id[8] & 0x3F) | 0x80);
    return vell::VLUUID(id).toString();
}

// Whether a song's UUID can name its index section: the index is a line-based file, so a
// line break inside the name (a damaged or hand-made file) would split the section and put the
// song's values under another name.
bool canNameIndexSection(const VLString& uuid)
{
    return !uuid.isEmpty() && uuid.find(u'\n') < 0 && uuid.find(u'\r') < 0 && uuid.trimmed() == uuid;
}

} // namespace

SongDBFileEntry::SongDBFileEntry(SongDatabase& database) : m_database(&database) {}

void SongDBFileEntry::updated(const vell::VLLocalTime& time)
{
    m_updated = time;
    m_updatedStamp = time.isNull() ? VLString() : formatSongTime(time);
    m_updatedParsed = true;
}

const vell::VLLocalTime& SongDBFileEntry::updated() const
{
    if (!m_updatedParsed) {
        m_updated = vell::VLLocalTime();
        parseSongTime(m_updatedStamp, m_updated);
        m_updatedParsed = true;
    }
    return m_updated;
}

SongDBFileEntry::~SongDBFileEntry()
{
    clear();
}

void SongDBFileEntry::clear()
{
    m_song.reset();
    m_uuid.clear();
    m_filename.clear();
    m_author.clear();
    m_key.clear();
    m_title.clear();
    m_firstline.clear();
    m_tempo.clear();
    m_timesignature.clear();
    m_textEntries.clear();
    m_categories.clear();
}

bool SongDBFileEntry::isPlainFileName(const VLString& name)
{
    if (name.isEmpty() || name == VLString(".") || name == VLString(".."))
        return false;
    for (char16_t c : name.utf16())
        if (c == u'/' || c < 32 || c == 127)
            return false;
    return true;
}

VLString SongDBFileEntry::firstLineOf(const Song& song)
{
    for (int s = 0; s < song.getSectionCount(); ++s) {
        const SongSection* section = song.getSection(s);
        for (int l = 0; l < section->getLineCount(); ++l) {
            VLString text = listed(section->getLine(l)->text().utf16());
            if (!text.isEmpty())
                return text;
        }
    }
    return VLString();
}

void SongDBFileEntry::takeUuid(Song& song, const VLString& path)
{
    auto takenByOther = [this](const VLString& uuid) {
        SongDBFileEntry* holder = m_database->findEntryByUUID(uuid);
        return holder != nullptr && holder != this;
    };
    if (canNameIndexSection(song.uuid()) && !takenByOther(song.uuid())) {
        m_uuid = song.uuid();
        return;
    }
    // No usable UUID, or the UUID of another entry's song: this file is a copy. The entry
    // keeps the UUID it had when it has one (sets and playlists refer to it).
    bool ownForm = song.loadedFileType() == kSongFileSong;
    VLString chosen = m_uuid;
    if (chosen.isEmpty() || takenByOther(chosen))
        chosen = ownForm ? VLString() : uuidForFileName(m_filename);
    if (chosen.isEmpty() || takenByOther(chosen))
        chosen = m_database->unusedUuid();
    song.uuid(chosen);
    m_uuid = chosen;
    if (!ownForm)
        return; // another program's file, or one that only the index describes: left as it is
    vl_status status = song.saveToFile(path, kSongFileSong);
    if (status != VL_STATUS_SUCCESS)
        canticaLog().warning("song file \"%s\" could not be given its UUID %s: status 0x%08X",
                             path.toUtf8().c_str(), chosen.toUtf8().c_str(), status);
}

bool SongDBFileEntry::hasListedText(const Song& song)
{
    const SongInfo& info = song.info();
    if (!listed(info.title().utf16()).isEmpty() || !firstLineOf(song).isEmpty())
        return true;
    for (int i = 0; i < info.getIndexCount(); ++i)
        if (!listed(info.getIndex(i).utf16()).isEmpty())
            return true;
    return false;
}

bool SongDBFileEntry::load(const VLString& path)
{
    if (path.isEmpty())
        return hasSong();
    // The file is read as an import reads it. One that does not load, or that holds nothing a
    // list shows (indexed, it would be an entry nobody sees or can remove), is left out and
    // said so in the log: the file stays, and is tried again at the next open. Checked before
    // the UUID is taken, which may write the file.
    Song song;
    VLString refusal;
    const vl_status status = loadSongForDatabase(song, path, &refusal);
    if (status != VL_STATUS_SUCCESS) {
        if (refusal.isEmpty())
            refusal = VLString("not read: ") + VLString(vl_status_getText(status));
        canticaLog().warning("song file \"%s\" is not indexed: %s", path.toUtf8().c_str(), refusal.toUtf8().c_str());
        m_song.reset();
        return false;
    }
    m_filename = vell::VLFilename::getFileName(path);
    takeUuid(song, path);
    const SongInfo& info = song.info();
    m_author = info.author();
    updated(song.updated());
    m_key = info.keyName(0);
    m_tempo = info.getAttribute("tempo");
    m_timesignature = info.getAttribute("timesignature");

    // The title and first line as a load from the index gives them, so an entry reads the
    // same whichever way it was taken.
    VLString firstLine = firstLineOf(song);
    m_title = listed(info.title().utf16());
    m_firstline = firstLine.equalsNoCase(m_title) ? VLString() : firstLine;

    // A song without a title has no title text: its first line is listed as a first line, as
    // the index (which stores the empty title) lists it at every later open.
    if (!m_title.isEmpty())
        m_database->addTextEntry(this, SongDBTextEntry::kTitle, m_title);
    if (!firstLine.isEmpty())
        m_database->addTextEntry(this, SongDBTextEntry::kFirstLine, firstLine);
    // Index texts and categories of nothing but blanks are skipped, as a load from the index
    // skips them.
    for (int i = 0; i < info.getIndexCount(); ++i)
        if (VLString text = listed(info.getIndex(i).utf16()); !text.isEmpty())
            m_database->addTextEntry(this, SongDBTextEntry::kIndexText, text);

    m_categories.clear();
    for (int i = 0; i < info.getCategoryCount(); ++i)
        if (VLString text = listed(info.getCategory(i).utf16()); !text.isEmpty())
            m_categories.add(text);
    m_song = SongRef(std::move(song));
    return true;
}

namespace {

// Whether two names are the same without regard to case.
bool sameName(std::u16string_view a, std::u16string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (vell::vl_foldCaseChar(a[i]) != vell::vl_foldCaseChar(b[i]))
            return false;
    return true;
}

VLString textOf(std::u16string_view units)
{
    return VLString(units.data(), units.size());
}

// The units without the blanks VLString::trimmed drops at both ends.
std::u16string_view trimmedUnits(std::u16string_view units)
{
    auto blank = [](char16_t c) { return c == u' ' || (c >= 9 && c <= 13); };
    while (!units.empty() && blank(units.front()))
        units.remove_prefix(1);
    while (!units.empty() && blank(units.back()))
        units.remove_suffix(1);
    return units;
}

// The values of one index section, each the first of its name (names without regard to case);
// index and category values by their number. The values point into the index: they hold while
// the section stays as it is.
struct SectionValues {
    using Value = std::optional<std::u16string_view>;
    Value filename;
    Value uuid;
    Value author;
    Value key;
    Value tempo;
    Value timesignature;
    Value updated;
    Value size;
    Value modifiedns;
    Value fileid;
    Value title;
    Value firstline;
    // Values by number, number n at n - 1. A section mostly has one or two of each, kept in
    // the object itself: reading a section allocates nothing.
    class Numbered {
    public:
        size_t size() const noexcept { return m_size; }
        void growTo(size_t count)
        {
            if (count > kInline)
                m_more.resize(count - kInline);
            m_size = std::max(m_size, count);
        }
        Value& operator[](size_t i) { return i < kInline ? m_inline[i] : m_more[i - kInline]; }
        const Value& operator[](size_t i) const { return i < kInline ? m_inline[i] : m_more[i - kInline]; }

    private:
        static constexpr size_t kInline = 4;
        std::array<Value, kInline> m_inline;
        std::vector<Value> m_more;
        size_t m_size = 0;
    };
    Numbered indexTexts;
    Numbered categories;

    // A section is read in one pass rather than by a look-up per value: the index of a large
    // library has tens of thousands of values.
    SectionValues(const vell::VLIniFile& index, const VLString& section)
    {
        static constexpr std::u16string_view kIndex = u"index";
        static constexpr std::u16string_view kCategory = u"category";
        static constexpr std::u16string_view kNames[] = {u"filename", u"uuid",    u"author", u"key",
                                                         u"tempo",    u"timesignature", u"updated",
                                                         u"title",    u"firstline", u"size",
                                                         u"modifiedns", u"fileid"};
        Value* slots[] = {&filename, &uuid,  &author, &key,  &tempo,      &timesignature, &updated,
                          &title,    &firstline, &size, &modifiedns, &fileid};
        index.forEachValue(section, [&](std::u16string_view name, std::u16string_view value) {
            for (size_t i = 0; i < std::size(kNames); ++i)
                if (sameName(name, kNames[i])) {
                    if (!*slots[i])
                        *slots[i] = value;
                    return;
                }
            if (name.size() > kIndex.size() && sameName(name.substr(0, kIndex.size()), kIndex))
                numbered(name.substr(kIndex.size()), value, indexTexts);
            else if (name.size() > kCategory.size() && sameName(name.substr(0, kCategory.size()), kCategory))
                numbered(name.substr(kCategory.size()), value, categories);
        });
    }

    // Only the numbers a reader counting from 1 would ask for ("index1", not "index01"); a
    // run stops at its first gap, so a number past the values read so far is kept apart from
    // a gap only up to a bound that no section reaches.
    static void numbered(std::u16string_view digits, std::u16string_view value, Numbered& values)
    {
        constexpr int kMostNumber = 100000;
        if (digits.empty() || digits.size() > 6 || digits[0] == u'0')
            return;
        int n = 0;
        for (char16_t c : digits) {
            if (c < u'0' || c > u'9')
                return;
            n = n * 10 + (c - u'0');
        }
        if (n > kMostNumber)
            return;
        values.growTo(static_cast<size_t>(n));
        if (!values[static_cast<size_t>(n - 1)])
            values[static_cast<size_t>(n - 1)] = value;
    }

    static Value numberedValue(const Numbered& values, int n)
    {
        return static_cast<size_t>(n) <= values.size() ? values[static_cast<size_t>(n - 1)] : Value();
    }
};

// A "size" value: decimal digits only, at most 18 of them; -1 for anything else.
int64_t byteCount(std::u16string_view units)
{
    if (units.empty() || units.size() > 18)
        return -1;
    int64_t value = 0;
    for (char16_t c : units) {
        if (c < u'0' || c > u'9')
            return -1;
        value = value * 10 + (c - u'0');
    }
    return value;
}

// Decimal digits only that fit 64 bits; false for anything else.
bool unsignedNumber(std::u16string_view units, uint64_t& value)
{
    if (units.empty() || units.size() > 20)
        return false;
    value = 0;
    for (char16_t c : units) {
        const unsigned digit = c - u'0';
        if (c < u'0' || c > u'9' || value > (UINT64_MAX - digit) / 10)
            return false;
        value = value * 10 + digit;
    }
    return true;
}

// A "modifiedns" value; -1 for anything that is not a number of nanoseconds.
int64_t nanoseconds(std::u16string_view units)
{
    uint64_t value = 0;
    return unsignedNumber(units, value) && value <= uint64_t(INT64_MAX) ? static_cast<int64_t>(value) : -1;
}

// A "fileid" value, "device:inode" in decimal; false (stamp unchanged) for anything else.
bool readFileId(std::u16string_view units, SongFileStamp& stamp)
{
    const size_t colon = units.find(u':');
    uint64_t device = 0;
    uint64_t inode = 0;
    if (colon == std::u16string_view::npos || !unsignedNumber(units.substr(0, colon), device) ||
        !unsignedNumber(units.substr(colon + 1), inode))
        return false;
    stamp.identified = true;
    stamp.device = device;
    stamp.inode = inode;
    return true;
}

} // namespace

SongFileStamp SongFileStamp::of(const VLString& path)
{
    SongFileStamp stamp;
    struct stat status {};
    if (::stat(path.toUtf8().c_str(), &status) != 0)
        return stamp;
    stamp.bytes = static_cast<int64_t>(status.st_size);
    stamp.modifiedNs = static_cast<int64_t>(status.st_mtim.tv_sec) * 1000000000 + status.st_mtim.tv_nsec;
    stamp.identified = true;
    stamp.device = static_cast<uint64_t>(status.st_dev);
    stamp.inode = static_cast<uint64_t>(status.st_ino);
    return stamp;
}

bool SongFileStamp::matches(const SongFileStamp& found) const noexcept
{
    return (bytes < 0 || bytes == found.bytes) && (modifiedNs < 0 || modifiedNs == found.modifiedNs) &&
           (!identified || (found.identified && device == found.device && inode == found.inode));
}

bool SongDBFileEntry::load(const vell::VLIniFile& index, const VLString& section)
{
    SectionValues values(index, section);
    VLString filename = values.filename ? textOf(*values.filename) : section + VLString(".song");
    if (!isPlainFileName(filename) || !m_database->songFileExists(filename))
        return false;
    m_filename = std::move(filename);
    if (values.uuid)
        m_uuid = textOf(*values.uuid);
    else
        m_uuid = section; // the section is named by it
    if (values.author)
        m_author = textOf(*values.author);
    if (values.key)
        m_key = textOf(*values.key);
    if (values.tempo)
        m_tempo = textOf(*values.tempo);
    if (values.timesignature)
        m_timesignature = textOf(*values.timesignature);
    if (values.updated) {
        m_updatedStamp = textOf(trimmedUnits(*values.updated));
        m_updatedParsed = false;
    }
    m_fileStamp = SongFileStamp();
    m_fileStamp.bytes = values.size ? byteCount(*values.size) : -1;
    m_fileStamp.modifiedNs = values.modifiedns ? nanoseconds(trimmedUnits(*values.modifiedns)) : -1;
    if (values.fileid)
        readFileId(trimmedUnits(*values.fileid), m_fileStamp);

    const size_t firstTaken = m_textEntries.size();
    m_textEntries.reserve(firstTaken + 2 + values.indexTexts.size());
    for (int i = 0;; ++i) {
        int type = i < 2 ? i : SongDBTextEntry::kIndexText;
        const SectionValues::Value value = i == 0 ? values.title
                                           : i == 1 ? values.firstline
                                                    : SectionValues::numberedValue(values.indexTexts, i - 1);
        if (!value) {
            if (i < 2)
                continue;
            break;
        }
        VLString text = listed(*value);
        if (text.isEmpty())
            continue;
        bool seen = false; // the texts taken so far are the entry's newest text entries
        for (size_t t = firstTaken; t < m_textEntries.size(); ++t)
            seen = seen || m_textEntries[t]->text().equalsNoCase(text);
        if (seen)
            continue;
        if (type == SongDBTextEntry::kTitle)
            m_title = text;
        else if (type == SongDBTextEntry::kFirstLine)
            m_firstline = text;
        m_database->addTextEntry(this, type, std::move(text));
    }
    // A section without a text (written for an empty song file before such files were left
    // out) would be an entry that no list shows: dropped, its file is read again by the scan.
    if (m_textEntries.size() == firstTaken)
        return false;

    m_categories.clear();
    for (int n = 1;; ++n) {
        const SectionValues::Value value = SectionValues::numberedValue(values.categories, n);
        if (!value)
            break;
        VLString text = listed(*value);
        if (!text.isEmpty())
            m_categories.add(std::move(text));
    }
    m_valid = true;
    return true;
}

// The section is written anew, so values of an older state of the song (an index text it no
// longer has) do not stay behind.
void SongDBFileEntry::save(vell::VLIniFile& index, const VLString& section) const
{
    if (!m_song)
        return;
    const Song& song = *m_song;
    const SongInfo& info = song.info();
    index.removeSection(section);
    index.setString(section, "filename", m_filename);
    index.setString(section, "uuid", song.uuid());
    index.setString(section, "updated", m_updatedStamp);
    if (m_fileStamp.bytes >= 0)
        index.setString(section, "size", VLString::number(static_cast<long long>(m_fileStamp.bytes)));
    if (m_fileStamp.modifiedNs >= 0)
        index.setString(section, "modifiedns", VLString::number(static_cast<long long>(m_fileStamp.modifiedNs)));
    if (m_fileStamp.identified)
        index.setString(section, "fileid",
                        VLString::number(static_cast<unsigned long long>(m_fileStamp.device)) + VLString(":") +
                            VLString::number(static_cast<unsigned long long>(m_fileStamp.inode)));
    index.setString(section, "title", listed(info.title().utf16()));
    index.setString(section, "author", info.author());
    index.setString(section, "key", info.keyName(0));
    index.setString(section, "tempo", info.getAttribute("tempo"));
    index.setString(section, "timesignature", info.getAttribute("timesignature"));
    VLString firstLine = firstLineOf(song);
    if (!firstLine.isEmpty())
        index.setString(section, "firstline", firstLine);
    for (int i = 0; i < info.getIndexCount(); ++i)
        index.setString(section, "index" + VLString::number(i + 1), info.getIndex(i));
    for (int i = 0; i < info.getCategoryCount(); ++i)
        index.setString(section, "category" + VLString::number(i + 1), info.getCategory(i));
    sealSection(index, section);
}

namespace {

const VLString kCheck("check");

// The seal of the section's lines before its "check" line (all of them when it has none), as
// its 16 hex digits; `sealedLast` tells whether a check line came last, `written` is its value
// (a view into the index). Makes no copy: this runs over every line of the index at every open.
std::array<char16_t, 16> sealOf(const vell::VLIniFile& index, const VLString& section, bool& sealedLast,
                                std::u16string_view& written)
{
    uint64_t hash = 0xCBF29CE484222325ull;
    auto add = [&hash](std::u16string_view units) {
        for (char16_t unit : units)
            hash = (hash ^ unit) * 0x100000001B3ull;
    };
    bool checked = false;
    sealedLast = false;
    index.forEachLine(section, [&](std::u16string_view key, std::u16string_view value, bool comment) {
        sealedLast = false;
        if (checked) // a line after the seal: not sealed
            return;
        if (!comment && sameName(key, kCheck.utf16())) {
            checked = true;
            sealedLast = true;
            written = trimmedUnits(value);
            return;
        }
        if (comment) {
            add(u"#");
            add(value);
        } else {
            add(trimmedUnits(key));
            add(u"=");
            add(trimmedUnits(value));
        }
        add(u"\n");
    });
    std::array<char16_t, 16> digits;
    for (size_t i = 0; i < digits.size(); ++i)
        digits[i] = u"0123456789abcdef"[(hash >> (60 - 4 * i)) & 0xF];
    return digits;
}

} // namespace

void SongDBFileEntry::sealSection(vell::VLIniFile& index, const VLString& section)
{
    while (index.removeKey(section, kCheck)) {
    }
    bool sealedLast = false;
    std::u16string_view written;
    const std::array<char16_t, 16> seal = sealOf(index, section, sealedLast, written);
    index.setString(section, kCheck, VLString(seal.data(), seal.size()));
}

bool SongDBFileEntry::sectionIsSealed(const vell::VLIniFile& index, const VLString& section)
{
    bool sealedLast = false;
    std::u16string_view written;
    const std::array<char16_t, 16> seal = sealOf(index, section, sealedLast, written);
    return sealedLast && written == std::u16string_view(seal.data(), seal.size());
}

bool SongDBFileEntry::sectionHasSeal(const vell::VLIniFile& index, const VLString& section)
{
    return index.hasKey(section, kCheck);
}

void SongDBFileEntry::sectionIdentity(const vell::VLIniFile& index, const VLString& section, VLString& filename,
                                      VLString& uuid)
{
    SectionValues values(index, section);
    filename = values.filename ? textOf(*values.filename) : section + VLString(".song");
    uuid = values.uuid ? textOf(*values.uuid) : section;
    if (!canNameIndexSection(uuid))
        uuid.clear();
}

SongRef SongDBFileEntry::song()
{
    if (!m_song) {
        Song song;
        loadSongForDatabase(song, path()); // a file that no longer loads gives an empty song
        if (!m_uuid.isEmpty())
            song.uuid(m_uuid); // the index may hold the UUID of a file that has none
        m_song = SongRef(std::move(song));
    }
    return m_song;
}

VLString SongDBFileEntry::path() const
{
    return vell::VLFilename::concatPaths(m_database->filesDir(), m_filename);
}

VLString SongDBFileEntry::categoriesAsString(const VLString& separator) const
{
    return m_categories.join(separator);
}

} // namespace cantica
