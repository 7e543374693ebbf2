// A scratch file for fuzz targets whose reader takes a path: one per process, rewritten for
// each input and removed at exit.
#ifndef VELLRT_FUZZ_FUZZTEMPFILE_H
#define VELLRT_FUZZ_FUZZTEMPFILE_H

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace fuzzsupport {

class ScratchFile {
public:
    explicit ScratchFile(const char* suffix = "")
    {
        const char* folder = std::getenv("TMPDIR");
        std::string pattern = std::string(folder && *folder ? folder : "/tmp") + "/vlfuzz-XXXXXX" + suffix;
        const int fd = ::mkstemps(pattern.data(), static_cast<int>(std::char_traits<char>::length(suffix)));
        if (fd < 0)
            std::abort();
        ::close(fd);
        m_path = pattern;
    }
    ~ScratchFile() { ::unlink(m_path.c_str()); }

    // Replaces the file's content; aborts when the disk refuses, which is no finding.
    const std::string& write(const uint8_t* data, size_t size) const
    {
        FILE* file = std::fopen(m_path.c_str(), "wb");
        if (!file || std::fwrite(data, 1, size, file) != size || std::fclose(file) != 0)
            std::abort();
        return m_path;
    }
    const std::string& path() const { return m_path; }

private:
    std::string m_path;
};

} // namespace fuzzsupport

#endif
