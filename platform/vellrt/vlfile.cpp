// Paths, file queries, whole-file operations with atomic replacement, and folders.
#include "vlfile.h"

#include "vlatomicfile.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vell {
namespace {

// Works on paths as plain text, asks the system about files, and reads, replaces and lists them.
// The path functions only edit strings, apart from those that ask for the program, the current
// folder or the environment. Operations that can fail return a status and also record it as the
// thread's last one, while simple queries answer with false, -1 or an empty result. Copying is
// built from the whole-file read and the atomic write, so the source is completely in memory
// before the target is touched.
vl_status setStatus(vl_status status) { return vl_status_setLastError(status); }
// Takes errno as it stands, so it must run before another library call can change it.
vl_status systemError() { return vl_status_setLastError(static_cast<vl_status>(errno)); }

std::string envOr(const char* name, const std::string& fallback)
{
    const char* value = std::getenv(name);
    // A variable that is set but empty counts as not set.
    return value && *value ? std::string(value) : fallback;
}

bool statPath(const VLString& path, struct stat& info)
{
    std::string narrow = path.toUtf8();
    // stat follows symbolic links, so a link is judged by its target and a dangling one counts as
    // missing. So does a path that may not be searched, since any failure gives false.
    return !narrow.empty() && ::stat(narrow.c_str(), &info) == 0;
}

} // namespace

// ---- VLFilename -------------------------------------------------------------------------

VLString VLFilename::concatPaths(const VLString& first, const VLString& second, int)
{
    if (first.isEmpty())
        return second;
    if (second.isEmpty())
        return first;
    // An absolute second path replaces the first: "/a" and "/b" give "/b".
    if (isAbsolute(second))
        return second;
    VLString result = first;
    // Trailing slashes go, so "/a//" and "b" give "/a/b". The length test keeps a lone "/", which
    // is handled separately below because another slash would give "//b".
    while (result.length() > 1 && result[result.length() - 1] == u'/')
        result = result.left(result.length() - 1);
    int skip = 0;
    while (skip < second.length() && second[skip] == u'/')
        ++skip;
    if (result.length() == 1 && result[0] == u'/')
        return result + second.mid(skip);
    return result + VLString(u'/') + second.mid(skip);
}

VLString VLFilename::optimizePath(const VLString& path)
{
    // Works on the text alone: "/a/./b/../c" becomes "/a/c" whether or not b exists or is a link.
    bool absolute = isAbsolute(path);
    VLStringArray parts = path.split("/", false);
    std::vector<VLString> kept;
    for (int i = 0; i < parts.size(); ++i)
    {
        const VLString& part = parts[i];
        if (part == VLString(".") || part.isEmpty())
            continue;
        if (part == VLString(".."))
        {
            // A ".." removes the name before it, but not another "..", so "../../x" stays as it is
            // and "a/../../b" becomes "../b". In an absolute path nothing lies above the root, so
            // "/../a" becomes "/a".
            if (!kept.empty() && kept.back() != VLString(".."))
                kept.pop_back();
            else if (!absolute)
                kept.push_back(part);
            continue;
        }
        kept.push_back(part);
    }
    VLString result = absolute ? VLString("/") : VLString();
    for (size_t i = 0; i < kept.size(); ++i)
    {
        if (i > 0)
            result += u'/';
        result += kept[i];
    }
    // A relative path that cancels itself out, such as "a/..", means the current folder.
    if (result.isEmpty())
        result = ".";
    return result;
}

bool VLFilename::isAbsolute(const VLString& path) { return path.length() > 0 && path[0] == u'/'; }

VLString VLFilename::getFolder(const VLString& path)
{
    int slash = path.rfind(u'/');
    if (slash < 0)
        return VLString();
    // For "/file" the part before the slash is empty, which would read as having no folder at all.
    if (slash == 0)
        return VLString("/");
    return path.left(slash);
}

VLString VLFilename::getFileName(const VLString& path)
{
    int slash = path.rfind(u'/');
    return slash < 0 ? path : path.mid(slash + 1);
}

VLString VLFilename::getExtension(const VLString& path)
{
    VLString name = getFileName(path);
    int dot = name.rfind(u'.');
    // A dot at position 0 marks a hidden file, not an extension: ".profile" has none. "a.tar.gz"
    // gives ".gz", dot included.
    return dot <= 0 ? VLString() : name.mid(dot);
}

VLString VLFilename::getBaseName(const VLString& path)
{
    VLString name = getFileName(path);
    int dot = name.rfind(u'.');
    return dot <= 0 ? name : name.left(dot);
}

VLString VLFilename::replaceExtension(const VLString& path, const VLString& extension)
{
    VLString name = getFileName(path);
    int dot = name.rfind(u'.');
    // The dot is looked for in the file name only, so one in a folder name is not taken for it.
    // For "/x.d/a.txt" the name has 5 characters with the dot at 1, so 5 - 1 = 4 are cut, leaving
    // "/x.d/a". The new extension must bring its own dot.
    VLString stem = dot <= 0 ? path : path.left(path.length() - (name.length() - dot));
    return stem + extension;
}

VLString VLFilename::makeSafeFileName(const VLString& name, const VLString& fallback)
{
    std::u16string text;
    for (char16_t c : name.utf16())
    {
        // Each refused character becomes one underscore: "a/b:c" gives "a_b_c".
        bool refused = c < 0x20 || c == 0x7F || c == u'/' || c == u'\\' || c == u':' ||
                       c == u'*' || c == u'?' || c == u'"' || c == u'<' || c == u'>' || c == u'|';
        text += refused ? u'_' : c;
    }
    VLString result = VLString(std::move(text)).trimmed();
    // "." and ".." name folders, so a name made only of dots becomes "_". An empty name starts as
    // false here and goes to the fallback below.
    bool onlyDots = !result.isEmpty();
    for (char16_t c : result.utf16())
        onlyDots = onlyDots && c == u'.';
    if (onlyDots)
        result = VLString("_");
    // Cut at 200 UTF-8 bytes (well under the 255 a file system allows), on a character edge.
    while (result.toUtf8().size() > 200)
        result = result.left(result.length() - 1);
    // The fallback gets the same treatment. The recursion ends because a fallback that also comes
    // out empty leads to "unnamed", which passes unchanged.
    if (result.isEmpty())
        return fallback.isEmpty() ? VLString("unnamed") : makeSafeFileName(fallback, "unnamed");
    return result;
}

bool VLFilename::isInside(const VLString& folder, const VLString& child)
{
    VLString base = optimizePath(folder);
    VLString path = optimizePath(child);
    // The folder counts as inside itself.
    if (path == base)
        return true;
    // Adding a slash to the root would give "//", which no normalised path starts with.
    if (base == VLString("/"))
        return isAbsolute(path);
    // The added slash keeps "/data2" from counting as inside "/data".
    return path.startsWith(base + VLString("/"));
}

VLString VLFilename::getProgramPath()
{
    char buffer[PATH_MAX];
    ssize_t length = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (length <= 0)
        return VLString();
    // readlink writes no terminating zero, so the text ends where the returned length says.
    return VLString::fromUtf8(buffer, static_cast<size_t>(length));
}

VLString VLFilename::getProgramDir() { return getFolder(getProgramPath()); }

VLString VLFilename::getCurrentDir()
{
    char buffer[PATH_MAX];
    return ::getcwd(buffer, sizeof buffer) ? VLString(buffer) : VLString();
}

VLString VLFilename::getHomeDir() { return VLString(envOr("HOME", "/tmp")); }

VLString VLFilename::getTempDir() { return VLString(envOr("TMPDIR", "/tmp")); }

VLString VLFilename::getUserDocumentsDir()
{
    std::string fromEnv = envOr("XDG_DOCUMENTS_DIR", "");
    if (!fromEnv.empty())
        return VLString(fromEnv);
    return concatPaths(getHomeDir(), "Documents");
}

VLString VLFilename::getUserConfigDir()
{
    // The fallback is itself built from a fallback: with HOME=/home/u it is "/home/u/.config",
    // without HOME "/tmp/.config".
    return VLString(envOr("XDG_CONFIG_HOME", envOr("HOME", "/tmp") + "/.config"));
}

VLString VLFilename::getUserDataDir()
{
    return VLString(envOr("XDG_DATA_HOME", envOr("HOME", "/tmp") + "/.local/share"));
}

VLString VLFilename::getCommonAppDataDir()
{
    // A process that may not write to the shared folder gets the user's own data folder.
    if (::access("/var/lib", W_OK) == 0)
        return VLString("/var/lib");
    return getUserDataDir();
}

// ---- VLFileInfo -------------------------------------------------------------------------

bool VLFileInfo::exists(const VLString& path)
{
    struct stat info {};
    return statPath(path, info);
}

bool VLFileInfo::isFile(const VLString& path)
{
    struct stat info {};
    return statPath(path, info) && S_ISREG(info.st_mode);
}

bool VLFileInfo::isFolder(const VLString& path)
{
    struct stat info {};
    return statPath(path, info) && S_ISDIR(info.st_mode);
}

int64_t VLFileInfo::getSize(const VLString& path)
{
    struct stat info {};
    // -1 tells a missing file from an empty one, whose size is 0.
    return statPath(path, info) ? static_cast<int64_t>(info.st_size) : -1;
}

int64_t VLFileInfo::getModifiedTime(const VLString& path)
{
    struct stat info {};
    return statPath(path, info) ? static_cast<int64_t>(info.st_mtim.tv_sec) : -1;
}

// ---- VLFile -----------------------------------------------------------------------------

vl_status VLFile::remove(const VLString& path)
{
    std::string narrow = path.toUtf8();
    // A file that is already gone counts as removed, so the call can be repeated.
    if (::unlink(narrow.c_str()) != 0 && errno != ENOENT)
        return systemError();
    return setStatus(VL_STATUS_SUCCESS);
}

vl_status VLFile::rename(const VLString& from, const VLString& to)
{
    // An existing target file is replaced in one step. The system refuses a move to another file
    // system; nothing here falls back to copying.
    if (::rename(from.toUtf8().c_str(), to.toUtf8().c_str()) != 0)
        return systemError();
    return setStatus(VL_STATUS_SUCCESS);
}

vl_status VLFile::copy(const VLString& from, const VLString& to)
{
    std::vector<uint8_t> bytes;
    vl_status status = readAll(from, bytes);
    if (status != VL_STATUS_SUCCESS)
        return status;
    return writeAtomically(to, bytes.data(), bytes.size());
}

vl_status VLFile::readAll(const VLString& path, std::vector<uint8_t>& bytes, size_t maxBytes,
                          VLAtomicFile::LeaseWait leaseWait)
{
    // The vector holds the whole file on success and nothing on failure.
    bytes.clear();
    int fd = -1;
    int64_t sizeBytes = 0;
    vl_status status = VLAtomicFile::openRegularFileForReading(path, fd, &sizeBytes, leaseWait);
    if (status != VL_STATUS_SUCCESS)
        return status;
    // Checked before the reserve, so a file known to be too large costs no memory.
    if (static_cast<uint64_t>(sizeBytes) > maxBytes)
    {
        ::close(fd);
        return setStatus(VL_STATUS_TOO_LARGE);
    }
    bytes.reserve(static_cast<size_t>(sizeBytes));
    uint8_t buffer[65536];
    for (;;)
    {
        // Reads until the end of the file, not until sizeBytes, because the file may change size
        // meanwhile.
        ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got == 0)
            break;
        if (got < 0)
        {
            if (errno == EINTR)
                continue;
            // Taken before close, which may set errno itself.
            status = vl_status_getFileErrorStatusForCode(errno);
            ::close(fd);
            bytes.clear();
            return setStatus(status);
        }
        if (bytes.size() + static_cast<size_t>(got) > maxBytes) // grew while reading
        {
            ::close(fd);
            bytes.clear();
            return setStatus(VL_STATUS_TOO_LARGE);
        }
        bytes.insert(bytes.end(), buffer, buffer + got);
    }
    ::close(fd);
    return setStatus(VL_STATUS_SUCCESS);
}

vl_status VLFile::writeAtomically(const VLString& path, const void* data, size_t size,
                                  unsigned permissions)
{
    VLAtomicFile file;
    vl_status status = file.begin(path, permissions);
    if (status != VL_STATUS_SUCCESS)
        return status;
    file.write(data, size);
    return file.commit();
}

// ---- VLFolder ---------------------------------------------------------------------------

vl_status VLFolder::create(const VLString& path, bool withParents)
{
    std::string narrow = path.toUtf8();
    // Refused here, so an empty path gets the same status with and without parents.
    if (narrow.empty())
        return setStatus(VL_STATUS_INVALID_ARGUMENT);
    std::error_code error;
    // An existing path is let through in the mkdir branch, and error stays clear there. The last
    // line then decides: an existing folder is success, while a file of that name gives ENOTDIR.
    if (withParents)
        std::filesystem::create_directories(narrow, error);
    else if (::mkdir(narrow.c_str(), 0777) != 0 && errno != EEXIST)
        return systemError();
    if (error)
        return setStatus(static_cast<vl_status>(error.value()));
    return setStatus(VLFileInfo::isFolder(path) ? VL_STATUS_SUCCESS : static_cast<vl_status>(ENOTDIR));
}

vl_status VLFolder::remove(const VLString& path, bool recursive)
{
    std::string narrow = path.toUtf8();
    std::error_code error;
    // Without recursive, a folder that still has entries is an error. A path that does not exist
    // is not an error in either case.
    if (recursive)
        std::filesystem::remove_all(narrow, error);
    else
        std::filesystem::remove(narrow, error);
    return setStatus(error ? static_cast<vl_status>(error.value()) : VL_STATUS_SUCCESS);
}

VLStringArray VLFolder::list(const VLString& path, bool files, bool folders)
{
    VLStringArray names;
    DIR* folder = ::opendir(path.toUtf8().c_str());
    // A folder that cannot be opened gives the same empty list as one with no entries.
    if (!folder)
        return names;
    while (dirent* entry = ::readdir(folder))
    {
        if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0)
            continue;
        VLString name(entry->d_name);
        // Links are followed, so a link to a folder is listed as a folder. Whatever is not a
        // folder counts as a file, dangling links and sockets included.
        bool isFolder = VLFileInfo::isFolder(VLFilename::concatPaths(path, name));
        if ((isFolder && folders) || (!isFolder && files))
            names.add(name);
    }
    ::closedir(folder);
    // readdir promises no order, so sorting makes the result repeatable.
    names.sort();
    return names;
}

} // namespace vell
