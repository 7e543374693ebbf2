// A second start hands its song files to the running viewer: real second processes against
// the viewer in this process, files handed over before the viewer's window exists, a viewer
// that holds the instance but does not answer, and malformed frames that the running viewer
// drops while it goes on.
#include <cstring>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <QProcess>

#include <Basalt/vl_mutex.h>
#include <Lyricglass/commandline.h>
#include <Trellis/document/mdidocument.h>
#include <Trellis/internal/handoverframe.h>
#include <Trellis/internal/socketaddress.h>
#include <Trellis/singleinstance.h>

#include "viewerfixture.h"

namespace lyricglasstest {
namespace {

using lyricglass::CLyricglassApp;

class HandOver : public ViewerFixture {
protected:
    /* Starts a second viewer with the arguments in folder; its exit code, -1 when it did not
     * end in time (it is then killed). */
    std::unique_ptr<QProcess> startSecond(const QStringList& arguments)
    {
        auto process = std::make_unique<QProcess>();
        process->setWorkingDirectory(songs.path());
        process->start(QStringLiteral(SUITE_BIN_DIR "/Lyricglass"), arguments);
        return process;
    }
    int finish(QProcess& process)
    {
        const bool ended = desktop::processEventsUntil([&] {
            return process.state() == QProcess::NotRunning;
        }, 60000);
        if (!ended) {
            process.kill();
            process.waitForFinished(10000);
            return -1;
        }
        return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    }
    int documents() const { return app->docTemplate()->documentCount(); }

    /* Sends raw bytes to the running viewer's socket and closes. */
    void sendRaw(const QByteArray& bytes)
    {
        const trellis::internal::FolderSocketAddress address(trellis::SingleInstance(lyricglass::instanceName()).socketPath());
        ASSERT_TRUE(address.isValid());
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::connect(fd, address.address(), address.size()), 0);
        ASSERT_EQ(::send(fd, bytes.constData(), size_t(bytes.size()), MSG_NOSIGNAL), bytes.size());
        ::close(fd);
    }
};

TEST_F(HandOver, QuickSecondStartsLoseNoFile)
{
    ASSERT_TRUE(writeSong(song("one.song"), "One"));
    ASSERT_TRUE(writeSong(song("My Song.song"), "Two"));
    ASSERT_TRUE(writeSong(song("three.song"), "Three"));
    ASSERT_EQ(makeApp().claimInstance(), CLyricglassApp::Instance::First);
    // The viewer holds the instance but has no window yet: both starts hand over at once.
    auto first = startSecond({QStringLiteral("one.song")});
    auto second = startSecond({QStringLiteral("\"") + song("My Song.song") + QStringLiteral("\"")});
    EXPECT_EQ(finish(*first), 0);
    EXPECT_EQ(finish(*second), 0);
    ASSERT_TRUE(app->InitInstance());
    EXPECT_EQ(documents(), 2);

    // With the window there, a path with blanks that was not quoted, and one that is missing.
    auto third = startSecond(song("three.song").split(QLatin1Char(' ')) + QStringList{});
    EXPECT_EQ(finish(*third), 0);
    auto fourth = startSecond({song("missing.song")});
    EXPECT_EQ(finish(*fourth), 0);
    EXPECT_EQ(documents(), 3);
}

TEST_F(HandOver, AViewerThatDoesNotAnswerIsReported)
{
    ASSERT_TRUE(writeSong(song("one.song"), "One"));
    // The instance is held, but nothing listens.
    void* lock = vl_mutex_create(VL_MUTEX_NAMED, lyricglass::instanceName().toUtf8().constData());
    ASSERT_NE(lock, nullptr);
    ASSERT_EQ(vl_mutex_tryLock(lock), VL_STATUS_SUCCESS);
    auto second = startSecond({song("one.song")});
    EXPECT_EQ(finish(*second), 1);
    EXPECT_TRUE(second->readAllStandardError().contains("did not take"));
    vl_mutex_destroy(lock);
}

TEST_F(HandOver, BadFramesAreDroppedAndTheViewerGoesOn)
{
    ASSERT_TRUE(writeSong(song("one.song"), "One"));
    ASSERT_EQ(makeApp().claimInstance(), CLyricglassApp::Instance::First);
    ASSERT_TRUE(app->InitInstance());
    QByteArray oversized("VLHO\x01\x00\x00\x00\xff\xff\xff\xff", 12);
    QByteArray notUtf8 = trellis::internal::encodeHandOver(QStringLiteral("/"), {QStringLiteral("XX")});
    notUtf8.replace("XX", "\xff\xfe");
    const QByteArray good = trellis::internal::encodeHandOver(songs.path(), {QStringLiteral("one.song")});
    for (const QByteArray& frame : {QByteArray("VLHO\x01", 5), oversized, good.left(good.size() - 3), notUtf8})
        sendRaw(frame);
    sendRaw(good);
    EXPECT_TRUE(desktop::processEventsUntil([&] { return documents() == 1; }, 30000));
    desktop::processEventsUntil([] { return false; }, 200);
    EXPECT_EQ(documents(), 1);
}

} // namespace
} // namespace lyricglasstest
