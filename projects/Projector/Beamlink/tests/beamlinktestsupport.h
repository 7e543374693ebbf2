/* Shared pieces of the client's tests: a client connected to a stub projector, waiting on
 * conditions, field lists of requests and temporary image files. */
#ifndef BEAMLINK_TESTS_BEAMLINKTESTSUPPORT_H
#define BEAMLINK_TESTS_BEAMLINKTESTSUPPORT_H

#include "stubprojector.h"

#include <Beamlink/beamlink.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace beamtest {

// Polls cond until it holds or the (generous) limit passes.
inline bool waitUntil(const std::function<bool()>& cond, std::chrono::milliseconds limit = std::chrono::seconds(20))
{
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!cond()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

inline std::vector<uint32_t> fieldNumbers(const vell::VLMsg& msg)
{
    std::vector<uint32_t> numbers;
    for (const vell::VLMsgField& field : msg)
        numbers.push_back(field.number);
    return numbers;
}

// A temporary folder removed with the fixture.
class TempFolder {
public:
    TempFolder()
    {
        m_path = std::filesystem::temp_directory_path() / ("beamlink-test-" + std::to_string(::getpid()) + "-"
                                                           + std::to_string(s_counter++));
        std::filesystem::create_directories(m_path);
    }
    ~TempFolder() { std::filesystem::remove_all(m_path); }
    // A file of the given bytes (sparse when only size is given and bytes is empty).
    vell::VLString file(const std::string& name, const std::string& bytes, uintmax_t size = 0) const
    {
        const auto path = m_path / name;
        std::ofstream(path, std::ios::binary) << bytes;
        if (size > bytes.size())
            std::filesystem::resize_file(path, size);
        return vell::VLString(path.string());
    }
    vell::VLString path(const std::string& name) const { return vell::VLString((m_path / name).string()); }

private:
    std::filesystem::path m_path;
    static inline int s_counter = 0;
};

class BeamlinkTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_NE(stub.port(), 0);
        ASSERT_TRUE(client.connect(vell::VLString("127.0.0.1"), stub.port())) << std::hex << client.status();
    }

    // The request the stub received last, once it has count requests.
    vell::VLMsg requestNumber(size_t count)
    {
        EXPECT_TRUE(stub.waitForRequests(count));
        return stub.requests().at(count - 1);
    }

    StubProjector stub;
    Beamlink client;
    TempFolder folder;
};

} // namespace beamtest

#endif
