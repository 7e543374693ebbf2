// A temporary folder for one test, removed with everything in it when the test ends, and a
// reader for the files the code under test wrote there.
#ifndef VELLRT_TESTS_TEMPFOLDER_H
#define VELLRT_TESTS_TEMPFOLDER_H

#include <vellrt/vlfile.h>

#include <string>
#include <unistd.h>
#include <vector>

class ScopedTempFolder {
public:
    // prefix names the test in /tmp, so a folder left by a crash tells where it came from.
    explicit ScopedTempFolder(const std::string& prefix)
    {
        std::string pattern = "/tmp/" + prefix + "-XXXXXX";
        if (::mkdtemp(pattern.data()))
            m_folder = vell::VLString(pattern.c_str());
    }
    ~ScopedTempFolder()
    {
        if (!m_folder.isEmpty())
            vell::VLFolder::remove(m_folder, true);
    }
    ScopedTempFolder(const ScopedTempFolder&) = delete;
    ScopedTempFolder& operator=(const ScopedTempFolder&) = delete;

    bool made() const { return !m_folder.isEmpty(); }
    const vell::VLString& folder() const { return m_folder; }
    vell::VLString path(const char* name) const { return vell::VLFilename::concatPaths(m_folder, name); }

private:
    vell::VLString m_folder;
};

// The whole file as bytes; empty when it cannot be read.
inline std::string readFileBytes(const vell::VLString& path)
{
    std::vector<uint8_t> bytes;
    vell::VLFile::readAll(path, bytes);
    return std::string(bytes.begin(), bytes.end());
}

#endif
