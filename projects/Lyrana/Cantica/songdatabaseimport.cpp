// Importing song files into the song database: one file, or a folder with its sub-folders,
// and the dialogs that choose them.
#include <Cantica/songdatabase.h>

#include <Cantica/canticalog.h>
#include <Cantica/filefilter.h>
#include <Cantica/guihooks.h>
#include <Cantica/songdbtextentry.h>
#include <Cantica/songfile.h>
#include <Cantica/songfilecheck.h>
#include <Cantica/songfiletype.h>
#include <Cantica/songimportreport.h>
#include <Cantica/songline.h>
#include <Cantica/songsection.h>

#include <vellrt/vlfile.h>
#include <vellrt/vluuid.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string_view>
#include <vector>

using vell::VLString;

namespace cantica {

namespace {

// Files of the song forms are told by their extension; every other file by its content, since
// OpenSong keeps its songs in files without an extension. The folder import and the file
// dialog take the same files.
bool hasSongFileExtension(const VLString& path)
{
    static const char* const kExtensions[] = {".song", ".sng", ".xml", ".txt"};
    const VLString name = vell::VLFilename::getFileName(path);
    for (const char* extension : kExtensions)
        if (name.endsWith(extension, false))
            return true;
    return false;
}

// The UUID of a song file's content, made from its bytes (VLUUID::fromContent).
VLString uuidForBytes(const std::vector<uint8_t>& bytes)
{
    static constexpr std::string_view kScheme = "Imported song file/";
    return vell::VLUUID::fromContent(kScheme, bytes.data(), bytes.size()).toString();
}

// The bytes with every line ending ("\r\n" or a lone "\r") made a line feed: in 8-bit and UTF-8
// text byte by byte, in UTF-16 (told by its mark, or by a first "<" beside a zero byte, as an
// XML document without a mark begins) unit by unit. Bytes with line feeds only stay as they are.
std::vector<uint8_t> withLineFeeds(const std::vector<uint8_t>& bytes)
{
    const size_t size = bytes.size();
    const bool littleEndian =
        size >= 2 && ((bytes[0] == 0xFF && bytes[1] == 0xFE) || (bytes[0] == '<' && bytes[1] == 0));
    const bool bigEndian = size >= 2 && ((bytes[0] == 0xFE && bytes[1] == 0xFF) || (bytes[0] == 0 && bytes[1] == '<'));
    const size_t width = littleEndian || bigEndian ? 2 : 1;
    auto unitAt = [&](size_t i) -> unsigned {
        if (width == 1)
            return bytes[i];
        return littleEndian ? bytes[i] | unsigned(bytes[i + 1]) << 8 : unsigned(bytes[i]) << 8 | bytes[i + 1];
    };
    std::vector<uint8_t> out;
    out.reserve(size);
    bool afterCarriageReturn = false;
    size_t i = 0;
    for (; i + width <= size; i += width) {
        const unsigned unit = unitAt(i);
        if (unit == '\n' && afterCarriageReturn) {
            afterCarriageReturn = false; // the carriage return gave the line feed already
            continue;
        }
        afterCarriageReturn = unit == '\r';
        if (!afterCarriageReturn)
            out.insert(out.end(), bytes.begin() + i, bytes.begin() + i + width);
        else if (width == 1)
            out.push_back('\n');
        else if (littleEndian)
            out.insert(out.end(), {'\n', 0});
        else
            out.insert(out.end(), {0, '\n'});
    }
    out.insert(out.end(), bytes.begin() + i, bytes.end()); // an odd last byte of UTF-16 text
    return out;
}

// The UUIDs a song file without one of its own is known by: first the one it is imported
// under, made from its content with line feeds for line endings, so the same file or a copy
// of it imported again is known as the song already imported, even after its line endings were
// converted; then, for a file that had other line endings, the one made from its bytes as they
// are, which songs imported before line endings were set aside carry. Empty when the file
// cannot be read again.
std::vector<VLString> uuidsForContent(const VLString& path)
{
    std::vector<uint8_t> bytes;
    if (readSongFileBytes(path, bytes) != VL_STATUS_SUCCESS)
        return {};
    std::vector<VLString> uuids{uuidForBytes(withLineFeeds(bytes))};
    if (const VLString asRead = uuidForBytes(bytes); asRead != uuids.front())
        uuids.push_back(asRead);
    return uuids;
}

// Whether two songs have the same words: the same title and the same lines in the same
// sections, whatever else (UUID, times, settings) differs.
bool sameWords(const Song& a, const Song& b)
{
    if (a.info().title() != b.info().title() || a.getSectionCount() != b.getSectionCount())
        return false;
    for (int s = 0; s < a.getSectionCount(); ++s) {
        const SongSection* first = a.getSection(s);
        const SongSection* second = b.getSection(s);
        if (first->getLineCount() != second->getLineCount())
            return false;
        for (int l = 0; l < first->getLineCount(); ++l)
            if (first->getLine(l)->text() != second->getLine(l)->text())
                return false;
    }
    return true;
}

} // namespace

std::function<VLString(int attempt)> SongDatabase::songFileNames(const VLString& name) const
{
    const VLString base = vell::VLFilename::makeSafeFileName(name, "Song");
    // Made as far as asked and kept, so that every attempt names the same file each time.
    auto names = std::make_shared<std::vector<VLString>>();
    return [this, base, names, number = 1](int attempt) mutable {
        while (static_cast<int>(names->size()) <= attempt) {
            const VLString candidate = number == 1 ? base + VLString(".song")
                                                   : base + VLString(" ") + VLString::number(number) + VLString(".song");
            ++number;
            if (!findEntryByFilename(candidate))
                names->push_back(vell::VLFilename::concatPaths(m_filesDir, candidate));
        }
        return (*names)[static_cast<size_t>(attempt)];
    };
}

SongDBFileEntry* SongDatabase::importFile(const VLString& path, IndexWrite indexWrite, ImportName name,
                                          VLString* refusal)
{
    VLString why;
    SongDBFileEntry* entry = importSong(path, indexWrite, name, false, why);
    if (refusal)
        *refusal = why;
    return entry;
}

SongDBFileEntry* SongDatabase::importSong(const VLString& path, IndexWrite indexWrite, ImportName nameFrom,
                                          bool songFormsOnly, VLString& why, NewSongImport* newSong)
{
    Song song;
    const vl_status loaded = loadSongForDatabase(song, path, &why);
    if (loaded != VL_STATUS_SUCCESS) {
        if (why.isEmpty())
            why = VLString("not read: ") + VLString(vl_status_getText(loaded));
        return nullptr;
    }
    // A file without a song file extension is taken only when its content is in a song form
    // (an OpenSong song): any other text would become a song of whatever the file says.
    if (songFormsOnly && song.loadedFileType() == kSongFileText) {
        why = VLString("text without a song file extension (.song, .sng, .xml, .txt)");
        return nullptr;
    }
    if (song.hasUUID()) {
        if (SongDBFileEntry* known = findEntryByUUID(song.uuid())) {
            // A new song whose UUID a song with other words holds is a song of its own: its
            // words are kept under a UUID of their own. With the same words it is that song,
            // taken in already (by a program ended before it could remove the new song's file).
            // One whose indexed song cannot be read to compare is kept as a song of its own too.
            const SongRef held = newSong ? known->song() : SongRef();
            if (!newSong || (held && sameWords(*held, song))) {
                if (newSong)
                    newSong->alreadyIn = true;
                why = VLString("already in the song database");
                return nullptr;
            }
            song.uuid(unusedUuid());
        }
    } else {
        // Songs of other programs (OpenSong, plain text) carry no UUID: the file's content
        // stands for the song, so importing a folder again adds no copies.
        const std::vector<VLString> uuids = uuidsForContent(path);
        for (const VLString& uuid : uuids)
            if (findEntryByUUID(uuid)) {
                if (newSong)
                    newSong->alreadyIn = true;
                why = VLString("already imported from a file with the same content");
                return nullptr;
            }
        song.uuid(uuids.empty() ? unusedUuid() : uuids.front());
    }

    // The title as lists show it: one of line breaks or invisible characters only names no
    // file, and the song is named after its file as an untitled one is.
    VLString name = nameFrom == ImportName::fromTitle ? SongDBTextEntry::listedText(song.info().title().utf16())
                                                      : VLString();
    // A new song's file has a name made up for the editor, which means nothing to anyone.
    if (name.isEmpty())
        name = newSong ? VLString("Untitled") : vell::VLFilename::getBaseName(path);
    // The name is reserved by the write itself: a file another program wrote under it
    // meanwhile is never replaced, the next name is taken instead.
    vl_status status = vell::VLFolder::create(m_filesDir);
    VLString target;
    if (status == VL_STATUS_SUCCESS)
        status = saveSongToNewFile(song, songFileNames(name), kSongFileSong, target);
    if (status != VL_STATUS_SUCCESS) {
        canticaLog().warning("song \"%s\" could not be written to \"%s\": status 0x%08X", path.toUtf8().c_str(),
                             m_filesDir.toUtf8().c_str(), status);
        why = VLString("not written to the song database: ") + VLString(vl_status_getText(status));
        return nullptr;
    }
    SongDBFileEntry* entry = addFileEntry(target);
    if (!entry) {
        why = VLString("not added to the song database index");
        return nullptr;
    }
    if (indexWrite == IndexWrite::now)
        flush();
    return entry;
}

bool SongDatabase::importFolder(const VLString& folder, SongImportReport* report)
{
    WaitCursorScope waitCursor;
    std::unordered_set<std::string> visited;
    SongImportReport own;
    SongImportReport& counts = report ? *report : own;
    if (counts.root.isEmpty())
        counts.root = folder;
    const int before = counts.imported;
    importFolder(folder, visited, counts);
    return counts.imported > before;
}

void SongDatabase::importFolder(const VLString& folder, std::unordered_set<std::string>& visited,
                                SongImportReport& report)
{
    std::error_code error;
    std::filesystem::path real = std::filesystem::canonical(folder.toUtf8(), error);
    if (error || !visited.insert(real.string()).second)
        return;
    vell::VLStringArray names = vell::VLFolder::list(folder, true, true);
    for (int i = 0; i < names.size(); ++i) {
        VLString path = vell::VLFilename::concatPaths(folder, names[i]);
        if (vell::VLFileInfo::isFolder(path)) {
            importFolder(path, visited, report);
            continue;
        }
        VLString why;
        if (importSong(path, IndexWrite::later, ImportName::fromFile, !hasSongFileExtension(path), why))
            ++report.imported;
        else
            report.skipped.push_back({path, why});
    }
}

void SongDatabase::setImportDialogs(ChooseFilesHook chooseFiles, ChooseFolderHook chooseFolder)
{
    m_chooseFiles = std::move(chooseFiles);
    m_chooseFolder = std::move(chooseFolder);
}

int SongDatabase::selectAndImportFiles()
{
    if (!m_chooseFiles)
        return 0;
    const vell::VLStringArray paths = m_chooseFiles(VLString(kSongOpenFilter));
    if (paths.size() == 0)
        return 0;
    SongImportReport report;
    {
        WaitCursorScope waitCursor;
        for (const VLString& path : paths) {
            VLString why;
            if (importSong(path, IndexWrite::later, ImportName::fromFile, !hasSongFileExtension(path), why))
                ++report.imported;
            else
                report.skipped.push_back({path, why});
        }
        // A failed write leaves the changed flag set, so the index goes out with the next write.
        if (report.imported > 0)
            flush();
    }
    // Files the user chose and that were not taken are named with the reason.
    if (!report.skipped.empty())
        showNotice(report.summaryHtml(), kNoticeWarning);
    return report.imported;
}

bool SongDatabase::selectAndImportFolder()
{
    if (!m_chooseFolder)
        return false;
    const VLString folder = m_chooseFolder(VLString("Select Folder for Import"));
    if (folder.isEmpty())
        return false;
    SongImportReport report;
    report.root = folder;
    const bool imported = importFolder(folder, &report);
    if (imported)
        flush();
    showNotice(report.summaryHtml(), report.skipped.empty() ? kNoticeInformation : kNoticeWarning);
    return imported;
}

} // namespace cantica
