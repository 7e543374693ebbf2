// Received image files: a private folder, names of our own, a cache that keeps nothing.
#include "receivedimages.h"

#include <Projector/workers/leftovers.h>

#include <Beamcore/projectoraccess.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace projector {

using vell::VLString;

ReceivedImages::ReceivedImages(std::string parentFolder) : m_parentFolder(std::move(parentFolder)) {}

ReceivedImages::~ReceivedImages()
{
    if (m_folder.empty())
        return;
    if (DIR* dir = ::opendir(m_folder.c_str())) {
        while (const dirent* entry = ::readdir(dir)) {
            const std::string name = entry->d_name;
            if (name != "." && name != "..")
                ::unlink((m_folder + "/" + name).c_str());
        }
        ::closedir(dir);
    }
    ::rmdir(m_folder.c_str());
}

std::string ReceivedImages::defaultParentFolder()
{
    const char* tmp = std::getenv("TMPDIR");
    return tmp && tmp[0] == '/' ? tmp : "/tmp";
}

bool ReceivedImages::makeFolder()
{
    if (!m_folder.empty())
        return true;
    const std::string parent = m_parentFolder.empty() ? defaultParentFolder() : m_parentFolder;
    // The process id in the name lets a later Projector remove the folder should this one be
    // killed before it could.
    std::string pattern = ownedFolderTemplate(parent, kReceivedImagesPrefix);
    // mkdtemp makes the folder with mode 0700.
    if (!::mkdtemp(pattern.data()))
        return false;
    m_folder = pattern;
    return true;
}

ReceivedImages::Result ReceivedImages::store(const vell::VLBytes& bytes, VLString& path)
{
    VL_ASSERT_OWNING_THREAD(m_owner);
    path.clear();
    const VLString extension = beamcore::imageContentExtension(bytes);
    if (extension.isEmpty())
        return Result::RefusedType;
    if (!makeFolder())
        return Result::NotStored;
    const std::string file = m_folder + "/tmp" + std::to_string(m_nextNumber++) + "." + extension.toUtf8();
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        return Result::NotStored;
    size_t written = 0;
    while (written < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        written += size_t(n);
    }
    const bool closed = ::close(fd) == 0;
    if (written != bytes.size() || !closed) {
        ::unlink(file.c_str());
        return Result::NotStored;
    }
    path = VLString(file);
    return Result::Stored;
}

void ReceivedImages::remove(VLString& path)
{
    VL_ASSERT_OWNING_THREAD(m_owner);
    if (path.isEmpty())
        return;
    const std::string file = path.toUtf8();
    if (!m_folder.empty() && file.rfind(m_folder + "/", 0) == 0) {
        ::unlink(file.c_str());
        // The folder lives only while it holds a file, so a process that is killed leaves at
        // most the picture it showed. rmdir fails while another file is there.
        if (::rmdir(m_folder.c_str()) == 0)
            m_folder.clear();
    }
    path.clear();
}

CachedImageRef ReceivedImages::load(const VLString& path)
{
    VL_ASSERT_OWNING_THREAD(m_owner);
    return m_cache.findOrCreate(path);
}

} // namespace projector
