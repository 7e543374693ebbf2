// Temporary folders, small files and a private registry for the configuration tests.
#ifndef HEARTH_TESTS_APPCONFIGTESTSUPPORT_H
#define HEARTH_TESTS_APPCONFIGTESTSUPPORT_H

#include <vellrt/vlstring.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>

// A fresh folder under /tmp, removed with everything in it at the end of the test.
class TempFolder {
public:
    TempFolder()
    {
        char pattern[] = "/tmp/hearth-cfgXXXXXX";
        m_path = ::mkdtemp(pattern);
    }
    ~TempFolder() { std::filesystem::remove_all(m_path); }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::string& path() const { return m_path; }
    std::string sub(const std::string& relative) const { return m_path + "/" + relative; }
    vell::VLString vl(const std::string& relative = std::string()) const
    {
        return vell::VLString(relative.empty() ? m_path : sub(relative));
    }
    // Writes a file (with its folders) and returns its path.
    std::string write(const std::string& relative, const std::string& content = "x",
                      unsigned mode = 0644) const
    {
        const std::string path = sub(relative);
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        std::ofstream(path, std::ios::binary) << content;
        ::chmod(path.c_str(), mode);
        return path;
    }
    std::string makeFolder(const std::string& relative) const
    {
        std::filesystem::create_directories(sub(relative));
        return sub(relative);
    }

private:
    std::string m_path;
};

inline std::string readWholeFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The test program normally runs with its own registry folder; when started by hand it gets
// one here, so that no test touches a real user's settings.
inline void usePrivateRegistry()
{
    static const std::string folder = [] {
        if (const char* set = std::getenv("VL_REGISTRY_DIR"); set && *set)
            return std::string(set);
        char pattern[] = "/tmp/hearth-registryXXXXXX";
        std::string made = ::mkdtemp(pattern);
        ::setenv("VL_REGISTRY_DIR", made.c_str(), 1);
        return made;
    }();
    (void)folder;
}

#endif
