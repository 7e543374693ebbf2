// BibleDatabase: listing the bible database folder, imports into new subfolders, removal and
// the import dialogs.
#include <Cantica/bibledatabase.h>

#include <Cantica/canticalog.h>
#include <Cantica/guihooks.h>
#include <Cantica/songconfig.h>

#include <Markloom/xmlstring.h>

#include <vellrt/vlfile.h>
#include <vellrt/vlholder.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <utility>

namespace cantica {

namespace {

const vell::VLString kIniName("bible.ini");
const vell::VLString kImportFolderTitle("Select Folder for Import");
const vell::VLString kImportProgressTitle("Importing bible");

// A chosen file or folder that gave no bible: the user is told which (the log says why).
void tellNotImported(const vell::VLString& path)
{
    std::string name;
    for (const char c : path.toUtf8()) {
        switch (c) {
        case '&': name += "&amp;"; break;
        case '<': name += "&lt;"; break;
        case '>': name += "&gt;"; break;
        default: name += c;
        }
    }
    showNotice(vell::VLString("No bible could be imported from \"" + name +
                              "\": it holds no bible in a known form, or the bible database could not be written."),
               kNoticeError);
}

// What the user is told of a bible that another import of its title installed first.
const vell::VLString kTitleTakenWhy("another import installed a bible of the same title meanwhile, which is kept");

// Whether a bible of that title, which is installed, is to be replaced by the one from source.
bool askReplace(const vell::VLString& title, const vell::VLString& source)
{
    return askQuestion(vell::VLString("<b>The bible \"") + xml::XmlString::encode(title) +
                       vell::VLString("\" is already installed.</b><p>Replace it with the one from \"") +
                       xml::XmlString::encode(source) + vell::VLString("\"?"));
}

// What bibles are sorted by: the title without blanks, in lower case.
vell::VLString sortKey(const vell::VLString& title)
{
    const vell::VLString lower = title.toLower();
    std::u16string key;
    for (char16_t c : lower.utf16())
        if (c != u' ' && c != u'\t')
            key += c;
    return vell::VLString(std::move(key));
}

// The title made safe as a folder name that is listed: folders whose names begin with "." are
// not, so leading dots become "_".
vell::VLString bibleFolderName(const vell::VLString& title)
{
    vell::VLString name = vell::VLFilename::makeSafeFileName(title, "Bible");
    int dots = 0;
    while (dots < name.length() && name[dots] == u'.')
        ++dots;
    return dots == 0 ? name : vell::VLString(std::u16string(static_cast<size_t>(dots), u'_')) + name.mid(dots);
}

// An import writes its bible into a folder of its own first, hidden from the listing (its name
// begins with "."), with a record of who writes it, and renames it into place once the bible is
// whole: a killed import leaves no half-written bible, and the next open removes what it left
// once its writer is gone (on another computer: after a day).
const vell::VLString kImportingPrefix(".importing-");
const vell::VLString kImporterName(".importer");
constexpr int64_t kImportOnOtherHostSeconds = 24 * 60 * 60;

// Makes the folder an import writes into, with its writer's record.
vl_status makeImportFolder(const vell::VLString& parent, vell::VLString& made)
{
    std::string pattern = vell::VLFilename::concatPaths(parent, kImportingPrefix + vell::VLString("XXXXXX")).toUtf8();
    if (!::mkdtemp(pattern.data()))
        return vl_status_getFileErrorStatusForCode(errno);
    made = vell::VLString(pattern);
    const vl_status status = vell::VLHolder::current().writeExclusive(vell::VLFilename::concatPaths(made, kImporterName));
    if (status != VL_STATUS_SUCCESS)
        vell::VLFolder::remove(made, true);
    return status;
}

// Renames the folder from to to, never over a folder that is there: 0, or the errno (EEXIST
// when to is taken).
int renameFolderNoReplace(const vell::VLString& from, const vell::VLString& to)
{
    const std::string source = from.toUtf8();
    const std::string target = to.toUtf8();
    if (::renameat2(AT_FDCWD, source.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0)
        return 0;
    if (errno != EINVAL && errno != ENOSYS)
        return errno;
    // A file system that cannot refuse: a folder's rename replaces only an empty folder, and a
    // name that is there is not tried.
    struct stat info {};
    if (::lstat(target.c_str(), &info) == 0)
        return EEXIST;
    if (::rename(source.c_str(), target.c_str()) == 0)
        return 0;
    return errno == ENOTEMPTY ? EEXIST : errno;
}

// Whether the folder holds a bible of the title (blanks at either end and case aside).
bool holdsBibleTitled(const vell::VLString& folder, const vell::VLString& title)
{
    Bible bible(nullptr);
    return bible.loadFromFolder(folder) == VL_STATUS_SUCCESS && bible.title().trimmed().equalsNoCase(title.trimmed());
}

// Deletes a bible's folder when it is a direct child of parent. A link is removed itself and
// what it leads to is left alone; inside the folder, links are removed without being followed.
vl_status deleteBibleFolder(const vell::VLString& parent, const vell::VLString& folder)
{
    const vell::VLString base = vell::VLFilename::optimizePath(parent);
    const vell::VLString path = vell::VLFilename::optimizePath(folder);
    if (base.isEmpty() || path.isEmpty() || path == base || vell::VLFilename::getFolder(path) != base)
        return VL_STATUS_INVALID_ARGUMENT;
    struct stat info {};
    if (::lstat(path.toUtf8().c_str(), &info) != 0)
        return errno == ENOENT ? VL_STATUS_SUCCESS : vl_status_getFileErrorStatusForCode(errno);
    if (S_ISLNK(info.st_mode))
        return vell::VLFile::remove(path);
    if (!S_ISDIR(info.st_mode))
        return VL_STATUS_INVALID_ARGUMENT;
    return vell::VLFolder::remove(path, true);
}

} // namespace

BibleDatabase::BibleDatabase() = default;

BibleDatabase::BibleDatabase(const vell::VLString& folder) : m_folder(folder) {}

BibleDatabase::~BibleDatabase()
{
    close();
}

vell::VLString BibleDatabase::folder() const
{
    return m_folder.isEmpty() ? theAppConfig().getBibleDatabaseDir() : m_folder;
}

vl_status BibleDatabase::open()
{
    m_changed = false;
    removeLeftImports();
    refresh();
    return VL_STATUS_SUCCESS;
}

vl_status BibleDatabase::close()
{
    clear();
    return VL_STATUS_SUCCESS;
}

void BibleDatabase::clear() noexcept
{
    for (Bible* bible : m_bibles)
        delete bible;
    m_bibles.clear();
    m_retired.clear();
}

void BibleDatabase::refresh()
{
    clear();
    listFolder([](const vell::VLString&) { return true; });
    sortByTitle();
}

int BibleDatabase::addUnlisted()
{
    const int added = listFolder([this](const vell::VLString& path) {
        return std::none_of(m_bibles.begin(), m_bibles.end(), [&path](const Bible* bible) { return bible->folder() == path; });
    });
    if (added > 0)
        sortByTitle();
    return added;
}

int BibleDatabase::listFolder(const std::function<bool(const vell::VLString& path)>& keep)
{
    const vell::VLString parent = folder();
    if (parent.isEmpty())
        return 0;
    int added = 0;
    for (const vell::VLString& name : vell::VLFolder::list(parent, false, true)) {
        if (name.startsWith(vell::VLString(".")))
            continue;
        const vell::VLString path = vell::VLFilename::concatPaths(parent, name);
        if (!vell::VLFileInfo::isFile(vell::VLFilename::concatPaths(path, kIniName)) || !keep(path))
            continue;
        auto bible = std::make_unique<Bible>(nullptr);
        if (bible->loadFromFolder(path) == VL_STATUS_SUCCESS) {
            m_bibles.push_back(bible.release());
            ++added;
        }
    }
    return added;
}

void BibleDatabase::sortByTitle()
{
    std::vector<std::pair<vell::VLString, Bible*>> keyed;
    keyed.reserve(m_bibles.size());
    for (Bible* bible : m_bibles)
        keyed.emplace_back(sortKey(bible->title()), bible);
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (size_t i = 0; i < keyed.size(); ++i)
        m_bibles[i] = keyed[i].second;
}

void BibleDatabase::removeLeftImports() const
{
    const vell::VLString parent = folder();
    if (parent.isEmpty())
        return;
    for (const vell::VLString& name : vell::VLFolder::list(parent, false, true)) {
        if (!name.startsWith(kImportingPrefix))
            continue;
        const vell::VLString path = vell::VLFilename::concatPaths(parent, name);
        vell::VLHolder importer;
        vell::VLHolder::read(vell::VLFilename::concatPaths(path, kImporterName), importer);
        if (!importer.isGone(kImportOnOtherHostSeconds))
            continue;
        const vl_status status = deleteBibleFolder(parent, path);
        if (status != VL_STATUS_SUCCESS)
            canticaLog().warning("the folder \"%s\" that an ended import left could not be deleted: status 0x%08X",
                                 path.toUtf8().c_str(), status);
    }
}

vl_status BibleDatabase::publish(const vell::VLString& written, const vell::VLString& title,
                                 const std::vector<Bible*>& replaced, vell::VLString& published) const
{
    const vell::VLString parent = folder();
    const vell::VLString base = vell::VLFilename::concatPaths(parent, bibleFolderName(title));
    for (int n = 1; n <= 10000; ++n) {
        const vell::VLString path = n == 1 ? base : base + vell::VLString(" ") + vell::VLString::number(n);
        const int error = renameFolderNoReplace(written, path);
        if (error == 0) {
            published = path;
            return VL_STATUS_SUCCESS;
        }
        if (error != EEXIST)
            return vl_status_getFileErrorStatusForCode(error);
        // The title's own folder taken by a bible of the title that is not being replaced:
        // another import put it there since this list was read.
        const bool replacing = std::any_of(replaced.begin(), replaced.end(),
                                           [&path](const Bible* bible) { return bible->folder() == path; });
        if (!replacing && holdsBibleTitled(path, title))
            return kBibleTitleTaken;
    }
    return vl_status_getFileErrorStatusForCode(EEXIST);
}

vl_status BibleDatabase::install(std::unique_ptr<Bible> bible, ProgressScope& progress, const std::vector<Bible*>& replaced)
{
    const vell::VLString parent = folder();
    if (parent.isEmpty())
        return VL_STATUS_INVALID_ARGUMENT;
    vell::VLString written;
    vell::VLString published;
    vl_status status = vell::VLFolder::create(parent, true);
    if (status == VL_STATUS_SUCCESS)
        status = makeImportFolder(parent, written);
    if (status == VL_STATUS_SUCCESS) {
        status = bible->saveToFolder(written, &progress);
        if (status == VL_STATUS_SUCCESS)
            status = publish(written, bible->title(), replaced, published);
        if (status != VL_STATUS_SUCCESS)
            vell::VLFolder::remove(written, true);
    }
    if (status != VL_STATUS_SUCCESS) {
        canticaLog().warning("bible \"%s\" could not be written into \"%s\": %s",
                             bible->title().toUtf8().c_str(), parent.toUtf8().c_str(),
                             status == kBibleTitleTaken ? "another import installed a bible of that title meanwhile"
                                                        : vl_status_getText(status));
        return status;
    }
    // Removed only once the bible is in place: before, a missing record would let an open take
    // the folder for one a killed import left.
    vell::VLFile::remove(vell::VLFilename::concatPaths(published, kImporterName));
    bible->movedTo(published);
    m_bibles.push_back(bible.release());
    return VL_STATUS_SUCCESS;
}

std::unique_ptr<Bible> BibleDatabase::readBblFolder(const vell::VLString& folder, ProgressScope& progress)
{
    auto bible = std::make_unique<Bible>(nullptr);
    bible->importBblFolder(folder, &progress);
    // A folder whose ".bbl" files name no book of the 66 would give a bible that is never listed.
    if (bible->bookCount() == 0)
        return nullptr;
    return bible;
}

bool BibleDatabase::hasBblFile(const vell::VLString& folder)
{
    const vell::VLStringArray names = vell::VLFolder::list(folder);
    return std::any_of(names.begin(), names.end(),
                       [](const vell::VLString& name) { return name.endsWith(vell::VLString(".bbl"), false); });
}

bool BibleDatabase::importFolder(const vell::VLString& folder)
{
    WaitCursorScope wait;
    if (!hasBblFile(folder))
        return false;
    ProgressScope progress(kImportProgressTitle);
    std::unique_ptr<Bible> bible = readBblFolder(folder, progress);
    return bible && installNew(std::move(bible), progress);
}

bool BibleDatabase::importFile(const vell::VLString& path, bool, bool)
{
    ProgressScope progress(kImportProgressTitle);
    auto bible = std::make_unique<Bible>(nullptr);
    if (bible->importFromFile(path, &progress) != VL_STATUS_SUCCESS)
        return false;
    return installNew(std::move(bible), progress);
}

bool BibleDatabase::installNew(std::unique_ptr<Bible> bible, ProgressScope& progress)
{
    // Two bibles of one title could not be told apart in the lists.
    if (!installedWithTitle(bible->title()).empty()) {
        canticaLog().warning("bible \"%s\" is not imported: a bible of that title is installed",
                             bible->title().toUtf8().c_str());
        return false;
    }
    return install(std::move(bible), progress, {}) == VL_STATUS_SUCCESS;
}

std::vector<Bible*> BibleDatabase::installedWithTitle(const vell::VLString& title) const
{
    const vell::VLString wanted = title.trimmed();
    std::vector<Bible*> same;
    for (Bible* bible : m_bibles)
        if (bible->title().trimmed().equalsNoCase(wanted))
            same.push_back(bible);
    return same;
}

BibleDatabase::ChosenImport BibleDatabase::installChosen(std::unique_ptr<Bible> bible, const vell::VLString& source,
                                                         std::optional<ProgressScope>& progress,
                                                         const std::optional<vell::VLString>& decidedTitle)
{
    // Two entries of one title cannot be told apart in the lists: the user says whether the
    // new one replaces the old, which goes only once the new one is written. Asked here only
    // when the title could not be known before the reading.
    const std::vector<Bible*> replaced = installedWithTitle(bible->title());
    if (!replaced.empty() && decidedTitle != bible->title()) {
        progress.reset(); // no question under the progress window
        if (!askReplace(bible->title(), source))
            return ChosenImport::declined;
        progress.emplace(kImportProgressTitle);
        progress->setTotal(bible->bookCount());
    }
    if (const vl_status status = install(std::move(bible), *progress, replaced); status != VL_STATUS_SUCCESS)
        return status == kBibleTitleTaken ? ChosenImport::titleTaken : ChosenImport::failed;
    for (Bible* old : replaced) {
        const vell::VLString oldFolder = old->folder();
        const vl_status status = retire(old);
        if (status == VL_STATUS_SUCCESS)
            continue;
        canticaLog().warning("replaced bible folder \"%s\" could not be deleted: status 0x%08X",
                             oldFolder.toUtf8().c_str(), status);
        showNotice(vell::VLString("<b>The bible was imported, but the one it replaces could not be deleted.</b><p>") +
                       xml::XmlString::encode(oldFolder) + vell::VLString("<br>") +
                       vell::VLString(vl_status_getText(status)),
                   kNoticeWarning);
    }
    return ChosenImport::imported;
}

void BibleDatabase::setImportDialogs(ChooseFilesHook chooseFiles, ChooseFolderHook chooseFolder)
{
    m_chooseFiles = std::move(chooseFiles);
    m_chooseFolder = std::move(chooseFolder);
}

int BibleDatabase::selectAndImportFiles()
{
    if (!m_chooseFiles)
        return 0;
    const vell::VLStringArray paths = m_chooseFiles(vell::VLString(kBibleImportFilter));
    if (paths.isEmpty())
        return 0;
    int imported = 0;
    vell::VLString refused;
    {
        WaitCursorScope wait;
        for (const vell::VLString& path : paths) {
            // The question about an installed title comes before the long reading and writing.
            const std::optional<vell::VLString> title = Bible::peekFileTitle(path);
            if (title && !installedWithTitle(*title).empty() && !askReplace(*title, path))
                continue;
            std::optional<ProgressScope> progress(std::in_place, kImportProgressTitle);
            auto bible = std::make_unique<Bible>(nullptr);
            ChosenImport result = ChosenImport::failed;
            if (bible->importFromFile(path, &*progress) == VL_STATUS_SUCCESS)
                result = installChosen(std::move(bible), path, progress, title);
            if (result == ChosenImport::imported)
                ++imported;
            if (result == ChosenImport::imported || result == ChosenImport::declined)
                continue;
            vell::VLString why = result == ChosenImport::titleTaken ? kTitleTakenWhy : Bible::describeImportProblem(path);
            if (why.isEmpty())
                why = vell::VLString("not written to the bible database");
            refused += vell::VLString("<br>") + xml::XmlString::encode(path) + vell::VLString(": ") +
                       xml::XmlString::encode(why);
        }
    }
    // Each file that was not taken is named with what it is.
    if (!refused.isEmpty())
        showNotice(vell::VLString("<b>These files were not imported as bibles.</b><p>") + refused.mid(4),
                   kNoticeWarning);
    return imported;
}

bool BibleDatabase::selectAndImportFolder()
{
    if (!m_chooseFolder)
        return false;
    const vell::VLString chosen = m_chooseFolder(kImportFolderTitle);
    if (chosen.isEmpty())
        return false;
    ChosenImport result = ChosenImport::failed;
    {
        WaitCursorScope wait;
        if (hasBblFile(chosen)) {
            const vell::VLString title = Bible::bblFolderTitle(chosen);
            if (!installedWithTitle(title).empty() && !askReplace(title, chosen))
                return false;
            std::optional<ProgressScope> progress(std::in_place, kImportProgressTitle);
            if (std::unique_ptr<Bible> bible = readBblFolder(chosen, *progress))
                result = installChosen(std::move(bible), chosen, progress, title);
        }
    }
    if (result == ChosenImport::failed)
        tellNotImported(chosen);
    if (result == ChosenImport::titleTaken)
        showNotice(vell::VLString("<b>No bible was imported from \"") + xml::XmlString::encode(chosen) +
                       vell::VLString("\":</b> ") + kTitleTakenWhy + vell::VLString("."),
                   kNoticeWarning);
    return result == ChosenImport::imported;
}

vl_status BibleDatabase::retire(Bible* bible)
{
    const auto found = std::find(m_bibles.begin(), m_bibles.end(), bible);
    if (found == m_bibles.end())
        return VL_STATUS_NOT_FOUND;
    m_bibles.erase(found);
    m_retired.emplace_back(bible);
    return deleteBibleFolder(folder(), bible->folder());
}

vl_status BibleDatabase::removeEntry(Bible* bible)
{
    const auto found = std::find(m_bibles.begin(), m_bibles.end(), bible);
    if (!bible || found == m_bibles.end())
        return VL_STATUS_NOT_FOUND;
    m_bibles.erase(found);
    const std::unique_ptr<Bible> owned(bible);
    return deleteBibleFolder(folder(), owned->folder());
}

} // namespace cantica
