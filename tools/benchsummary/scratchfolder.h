// A folder of files a benchmark generates for its whole run, under the temporary folder
// (TMPDIR), removed at the end. A temporary folder that is read-only, full or missing leaves it
// unfilled, and the cases measured on it must not run: they would measure a library that is
// not there and judge goals on it.
#ifndef TOOLS_BENCHSUMMARY_SCRATCHFOLDER_H
#define TOOLS_BENCHSUMMARY_SCRATCHFOLDER_H

#include <benchmark/benchmark.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

namespace benchsummary {

class ScratchFolder {
public:
    // A new folder named prefix and a unique ending.
    explicit ScratchFolder(const std::string& prefix)
    {
        std::error_code error;
        const std::filesystem::path temporary = std::filesystem::temp_directory_path(error);
        if (error) {
            fail("there is no temporary folder: " + error.message());
            return;
        }
        std::string pattern = (temporary / (prefix + "-XXXXXX")).string();
        if (!::mkdtemp(pattern.data())) {
            fail("no folder could be made in " + temporary.string() + ": " + std::strerror(errno));
            return;
        }
        m_path = pattern;
    }
    ~ScratchFolder()
    {
        std::error_code ignored;
        if (!m_path.empty())
            std::filesystem::remove_all(m_path, ignored);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const std::filesystem::path& path() const noexcept { return m_path; }
    // Whether every file asked for was written whole: false once one was not.
    bool filled() const noexcept { return m_failure.empty(); }
    // Why it is not filled: the first failure.
    const std::string& failure() const noexcept { return m_failure; }

    // Writes bytes as the file name (a path inside the folder); false, and the folder not
    // filled, when they could not all be written.
    bool write(const std::filesystem::path& name, const std::string& bytes)
    {
        if (!filled())
            return false;
        std::ofstream file(m_path / name, std::ios::binary);
        file << bytes;
        file.close(); // what a full file system refuses shows only once the buffer is written
        if (!file)
            fail("the file " + (m_path / name).string() + " could not be written");
        return filled();
    }
    // Records what the caller found wrong with the folder's files (one that a library wrote
    // itself is missing, for example); the first failure is the one kept.
    void fail(const std::string& why)
    {
        if (m_failure.empty())
            m_failure = why;
    }
    // For a case measured on the folder: true when it is filled; else the case is reported as
    // failed with the reason, and must not measure anything.
    bool usableFor(benchmark::State& state) const
    {
        if (!filled())
            state.SkipWithError(("the benchmark's files could not be made: " + m_failure).c_str());
        return filled();
    }

private:
    std::filesystem::path m_path;
    std::string m_failure;
};

} // namespace benchsummary

#endif
