// The leak checker of a sanitizer build on a thread whose dynamic TLS block the allocator placed
// 16 bytes into a page, where the runtime's guess of an old glibc's TLS header would make its
// tracer scan a range that is not there: the check ends and finds nothing lost.
#include <gtest/gtest.h>

#include <sanitizer/lsan_interface.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <dlfcn.h>
#include <thread>
#include <vector>

namespace {

using Touch = char* (*)();

// The allocator hands out blocks of one size from consecutive places: blocks of the TLS block's
// size are taken until the next one would start 16 bytes into a page. Kept until the end.
std::vector<void*> fillUpTo16BytesIntoAPage()
{
    constexpr size_t kBlockSize = 24;
    std::vector<void*> kept;
    kept.reserve(100000);
    for (int i = 0; i < 100000; ++i) {
        void* block = std::malloc(kBlockSize);
        kept.push_back(block);
        if ((reinterpret_cast<uintptr_t>(block) + 48) % 4096 == 16)
            break;
    }
    return kept;
}

} // namespace

TEST(LeakCheck, EndsOnAThreadWhoseTlsBlockSits16BytesIntoAPage)
{
    void* module = ::dlopen(SUITE_TLS_MODULE, RTLD_NOW);
    ASSERT_NE(module, nullptr) << ::dlerror();
    const auto touch = reinterpret_cast<Touch>(::dlsym(module, "touchBlock"));
    ASSERT_NE(touch, nullptr);

    std::atomic<uintptr_t> placed{0};
    std::atomic<bool> checked{false};
    std::vector<void*> kept;
    std::thread holder([&] {
        kept = fillUpTo16BytesIntoAPage();
        placed = reinterpret_cast<uintptr_t>(touch());
        placed.notify_one();
        // The block lives as long as its thread: the check runs meanwhile.
        checked.wait(false);
    });
    placed.wait(0);
    const bool inPlace = placed % 4096 == 16;
    const int leaked = inPlace ? __lsan_do_recoverable_leak_check() : 0;
    checked = true;
    checked.notify_one();
    holder.join();
    for (void* block : kept)
        std::free(block);
    if (!inPlace)
        GTEST_SKIP() << "the allocator placed the block " << placed % 4096 << " bytes into its page";
    // Reached only when the tracer survived.
    EXPECT_EQ(leaked, 0);
}
