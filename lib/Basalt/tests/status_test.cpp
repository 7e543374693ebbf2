// The per-thread last status: per thread, starts at 0, carries system numbers unchanged.
#include <Basalt/vl_status.h>

#include <gtest/gtest.h>

#include <thread>

TEST(Status, NewThreadStartsAtZeroAndThreadsKeepTheirOwn)
{
    vl_status_setLastError(VL_STATUS_BUSY);
    vl_status seenInOther = 1;
    std::thread other([&] {
        seenInOther = vl_status_getLastError();
        vl_status_setLastError(VL_STATUS_TIMEOUT);
    });
    other.join();
    EXPECT_EQ(seenInOther, 0u);
    EXPECT_EQ(vl_status_getLastError(), VL_STATUS_BUSY);
}

TEST(Status, SetReturnsWhatItIsGivenAndSystemCodesPassUnchanged)
{
    for (vl_status s : {0u, 5u, 110u, VL_STATUS_PARSE_ERROR}) {
        EXPECT_EQ(vl_status_setLastError(s), s);
        EXPECT_EQ(vl_status_getLastError(), s);
    }
    EXPECT_EQ(vl_status_getSystemErrorStatusForCode(5), 5u);
    EXPECT_STREQ(vl_status_getText(VL_STATUS_PARSE_ERROR), "Parse error");
}
