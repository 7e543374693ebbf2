// A log that writes to a file in a folder of the test's own, and a count of the lines it wrote
// that hold two texts: what tests of a server read to see what it told its operator.
#ifndef VELLRT_TESTS_LOGFILE_H
#define VELLRT_TESTS_LOGFILE_H

#include "tempfolder.h"

#include <vellrt/vllog.h>

#include <gtest/gtest.h>

#include <fstream>
#include <string>

class TestLogFile {
public:
    // name: the log's own name, which its lines carry.
    explicit TestLogFile(const char* name) : log(vell::VLString(name)), m_folder("logfile")
    {
        EXPECT_TRUE(m_folder.made());
        m_path = m_folder.path("test.log").toUtf8();
        EXPECT_EQ(log.setHandler(vell::VLString(("file:" + m_path).c_str())), VL_STATUS_SUCCESS);
        log.setAutoFlush(true);
    }
    ~TestLogFile() { log.removeHandlers(); }
    TestLogFile(const TestLogFile&) = delete;
    TestLogFile& operator=(const TestLogFile&) = delete;

    // The lines that hold both texts.
    int lines(const std::string& text, const std::string& also) const
    {
        std::ifstream in(m_path);
        int count = 0;
        for (std::string line; std::getline(in, line);)
            count += line.find(text) != std::string::npos && line.find(also) != std::string::npos ? 1 : 0;
        return count;
    }

    vell::VLLog log;

private:
    ScopedTempFolder m_folder;
    std::string m_path;
};

#endif
