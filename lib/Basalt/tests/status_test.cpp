// The per-thread last status: per thread, starts at 0, carries system numbers unchanged.
#include <Basalt/vl_status.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <thread>

TEST(Status, NewThreadStartsAtZeroAndThreadsKeepTheirOwn)
{
    vl_status_setLastError(VL_STATUS_BUSY);
    // Starting at 1 makes the zero below proof that the new thread really read a zero status.
    vl_status seenInOther = 1;
    std::thread other([&] {
        seenInOther = vl_status_getLastError();
        vl_status_setLastError(VL_STATUS_TIMEOUT);
    });
    // The join must come first: it orders the other thread's write to seenInOther before the read
    // here.
    other.join();
    EXPECT_EQ(seenInOther, 0u);
    // The other thread stored a time-out in the meantime, so a status shared between threads would
    // show up here.
    EXPECT_EQ(vl_status_getLastError(), VL_STATUS_BUSY);
}

TEST(Status, SetReturnsWhatItIsGivenAndSystemCodesPassUnchanged)
{
    // Zero is included because setting it must overwrite an earlier failure like any other value.
    for (vl_status s : {0u, 5u, 110u, VL_STATUS_PARSE_ERROR}) {
        EXPECT_EQ(vl_status_setLastError(s), s);
        EXPECT_EQ(vl_status_getLastError(), s);
    }
    EXPECT_EQ(vl_status_getSystemErrorStatusForCode(5), 5u);
    EXPECT_STREQ(vl_status_getText(VL_STATUS_PARSE_ERROR), "Parse error");
}

// A refused or read-only file must never read as a missing one: each has its own status and text.
TEST(Status, FileErrorsKeepTheirOwnStatusAndText)
{
    struct Case {
        int code;
        vl_status status;
        const char* text;
    };
    // EACCES and EPERM share one status, so callers cannot tell them apart afterwards, while
    // ENOENT keeps its own number.
    const Case cases[] = {
        {EACCES, VL_STATUS_ACCESS_DENIED, "Permission denied"},
        {EPERM, VL_STATUS_ACCESS_DENIED, "Permission denied"},
        {EROFS, VL_STATUS_READ_ONLY_FILE_SYSTEM, "Read-only file system"},
        {ENOENT, static_cast<vl_status>(ENOENT), "No such file or directory"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(vl_status_getFileErrorStatusForCode(c.code), c.status) << c.code;
        EXPECT_STREQ(vl_status_getText(c.status), c.text) << c.code;
    }
    EXPECT_STREQ(vl_status_getText(VL_STATUS_FILE_READ_ONLY), "The file is marked read-only");
    EXPECT_STREQ(vl_status_getText(VL_STATUS_NOT_A_FILE), "Not a regular file");
    EXPECT_STREQ(vl_status_getText(VL_STATUS_ALREADY_IN_STATE), "Already in that state");
    // The texts are compared by content, so two different status values with the same wording
    // would fail.
    EXPECT_STRNE(vl_status_getText(VL_STATUS_ACCESS_DENIED), vl_status_getText(VL_STATUS_NOT_FOUND));
}
