// The display connection against the loopback projector stand-in: image-cache references
// after set, replace, clear, copy and destroy; nothing changes while disconnected; connecting
// again renews the connection and its status.
#include <Cantica/ui/displayconnection.h>

#include "stubprojector.h"

#include <desktop/testing/qtapptest.h>

#include <QImage>
#include <QTemporaryDir>

#include <optional>
#include <vector>

using cantica::DisplayConnection;
using vell::VLString;

namespace {

class DisplayConnectionTest : public desktop::testing::QtAppTest {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_folder.isValid());
        // The connections below need a real port; port 0 is what the last test uses to make a
        // connect fail.
        ASSERT_NE(stub.port(), 0);
    }

    // A small PNG of its own in the test folder.
    VLString writePng(const char* name)
    {
        const QString path = m_folder.filePath(QString::fromLatin1(name));
        QImage image(4, 4, QImage::Format_RGB32);
        image.fill(Qt::blue);
        EXPECT_TRUE(image.save(path, "PNG"));
        return VLString(path.toStdString());
    }
    bool connect(DisplayConnection& connection) { return connection.connect(VLString("127.0.0.1"), stub.port()); }
    // The commands the stand-in received, in order.
    std::vector<uint32_t> commands() const
    {
        // Request ids are reduced to their command part so that they can be compared with the CMD_
        // constants.
        std::vector<uint32_t> result;
        for (const vell::VLMsg& request : stub.requests())
            result.push_back(beamcore::commandOf(request.id()));
        return result;
    }

    StubProjector stub;
    QTemporaryDir m_folder;
};

TEST_F(DisplayConnectionTest, KeepsOneCacheReferencePerImageItHolds)
{
    const VLString first = writePng("first.png");
    const VLString second = writePng("second.png");
    // The optional lets the test destroy the connection at a chosen point and then check that its
    // references are gone.
    std::optional<DisplayConnection> connection(std::in_place);
    EXPECT_EQ(connection->getForegroundImageMode(), 1);
    EXPECT_EQ(connection->getBackgroundImageMode(), 0);
    ASSERT_TRUE(connect(*connection));

    ASSERT_TRUE(connection->setBackgroundImage(theImageMgr.add(first), 2));
    ASSERT_TRUE(connection->setForegroundImage(theImageMgr.add(second), 3));
    // The reference returned by add() is a temporary that ends with its statement, so the one
    // holder left is the connection.
    EXPECT_EQ(theImageMgr.holders(first), 1);
    EXPECT_EQ(theImageMgr.holders(second), 1);
    EXPECT_EQ(connection->getBackgroundImage()->filename(), first);
    EXPECT_EQ(connection->getBackgroundImageMode(), 2);

    // Replacing gives the old image back; sending the kept image again keeps one reference.
    ASSERT_TRUE(connection->setBackgroundImage(theImageMgr.add(second), 4));
    EXPECT_EQ(theImageMgr.holders(first), 0);
    // The second image is now both background and foreground, and each use counts as a holder.
    EXPECT_EQ(theImageMgr.holders(second), 2);
    ASSERT_TRUE(connection->setBackgroundImage(connection->getBackgroundImage(), 4));
    EXPECT_EQ(theImageMgr.holders(second), 2);

    // Clearing sends the clear command and keeps the old mode.
    ASSERT_TRUE(connection->setForegroundImage(nullptr, 0));
    EXPECT_EQ(connection->getForegroundImage(), nullptr);
    EXPECT_EQ(connection->getForegroundImageMode(), 3);
    EXPECT_EQ(theImageMgr.holders(second), 1);

    // A copy holds its own references; an assignment gives its own back first.
    ASSERT_TRUE(connection->setForegroundImage(theImageMgr.add(first), 5));
    std::optional<DisplayConnection> copy(*connection);
    // A copy takes over the images and modes but not the link to the projector.
    EXPECT_FALSE(copy->isConnected());
    EXPECT_EQ(copy->getForegroundImageMode(), 5);
    // Both images now have two holders: the first is the foreground, and the second the
    // background, of the original and of the copy.
    EXPECT_EQ(theImageMgr.holders(first), 2);
    EXPECT_EQ(theImageMgr.holders(second), 2);
    *copy = *copy;
    // Assigning a connection to itself must not lose its images. Giving the references back
    // without taking them again would bring the count down to 1.
    EXPECT_EQ(theImageMgr.holders(first), 2);
    // This connection holds no image, so assigning it empties the copy, and the first image is
    // left with the original as its one holder.
    DisplayConnection other;
    *copy = other;
    EXPECT_EQ(copy->getForegroundImage(), nullptr);
    EXPECT_EQ(theImageMgr.holders(first), 1);
    *copy = *connection;
    EXPECT_EQ(theImageMgr.holders(first), 2);
    copy.reset();

    // The media file is only stored here: no command for it appears in the list below.
    connection->setMediaFile(VLString("clip.mp4"));
    EXPECT_EQ(connection->getMediaFile(), VLString("clip.mp4"));
    connection.reset();
    EXPECT_EQ(theImageMgr.holders(first), 0);
    EXPECT_EQ(theImageMgr.holders(second), 0);

    using namespace beamcore;
    // The first entry comes from connecting. Then come the first image as background, the second
    // as foreground, the second as background, the same once more, the clear, and the first as
    // foreground. Resending a kept image is a real request, while copying and assigning send
    // nothing.
    EXPECT_EQ(commands(), (std::vector<uint32_t>{CMD_GET_STATUS, CMD_SET_BACKGROUND_IMAGE, CMD_SET_FOREGROUND_IMAGE,
                                                 CMD_SET_BACKGROUND_IMAGE, CMD_SET_BACKGROUND_IMAGE,
                                                 CMD_CLEAR_FOREGROUND_IMAGE, CMD_SET_FOREGROUND_IMAGE}));
}

TEST_F(DisplayConnectionTest, NothingChangesWhileDisconnected)
{
    const VLString kept = writePng("kept.png");
    const VLString refused = writePng("refused.png");
    DisplayConnection never;
    // A refused call returns false and keeps neither the image nor the mode, so the values below
    // are those of a new connection.
    EXPECT_FALSE(never.setBackgroundImage(theImageMgr.add(refused), 2));
    EXPECT_EQ(never.getBackgroundImage(), nullptr);
    EXPECT_EQ(never.getBackgroundImageMode(), 0);

    DisplayConnection connection;
    ASSERT_TRUE(connect(connection));
    ASSERT_TRUE(connection.setBackgroundImage(theImageMgr.add(kept), 6));
    // The status request and the image must both have arrived before the link is cut, or the count
    // of 2 checked further down would depend on timing.
    ASSERT_TRUE(stub.waitForRequests(2));
    connection.disconnect();
    for (const bool background : {true, false}) {
        // This reference ends with each round of the loop, so a holder found afterwards could only
        // be one kept by the connection.
        const CachedImageRef image = theImageMgr.add(refused);
        EXPECT_FALSE(background ? connection.setBackgroundImage(image, 2) : connection.setForegroundImage(image, 2));
        EXPECT_FALSE(background ? connection.setBackgroundImage(nullptr, 0) : connection.setForegroundImage(nullptr, 0));
    }
    EXPECT_EQ(connection.getBackgroundImage()->filename(), kept);
    EXPECT_EQ(connection.getBackgroundImageMode(), 6);
    EXPECT_EQ(connection.getForegroundImage(), nullptr);
    // This is the mode a new connection starts with; the refused value 2 was not stored.
    EXPECT_EQ(connection.getForegroundImageMode(), 1);
    EXPECT_EQ(theImageMgr.holders(kept), 1);
    EXPECT_EQ(theImageMgr.holders(refused), 0);
    EXPECT_EQ(stub.requestCount(), 2u);
    DisplayStatus status;
    EXPECT_FALSE(connection.getStatus(status));
}

TEST_F(DisplayConnectionTest, ConnectingAgainRenewsTheConnectionAndItsStatus)
{
    const VLString sent = writePng("sent.png");
    DisplayConnection connection;
    ASSERT_TRUE(connect(connection));
    EXPECT_TRUE(connection.isDisplayStatusValid());
    ASSERT_TRUE(connection.setBackgroundImage(theImageMgr.add(sent), 2));
    // The local copy of the status is changed on purpose, so that the second connect can be seen
    // to replace it with the projector's values.
    connection.displayStatus().name(VLString("stale"));
    connection.displayStatus().colorPageBackground(0x123456);

    // The projector reached again may have started anew: the image is no longer taken as shown.
    ASSERT_TRUE(connect(connection));
    EXPECT_EQ(connection.getBackgroundImage(), nullptr);
    EXPECT_EQ(theImageMgr.holders(sent), 0);
    EXPECT_EQ(stub.connectionsAccepted(), 2);
    EXPECT_EQ(connection.displayStatus().name(), stub.status().name());
    EXPECT_EQ(connection.displayStatus().colorPageBackground(), stub.status().colorPageBackground());

    DisplayStatus status;
    ASSERT_TRUE(connection.getStatus(status));
    EXPECT_EQ(status.name(), stub.status().name());
    using namespace beamcore;
    // Each of the two connects asks for the status, and getStatus asks a third time. The image is
    // dropped on reconnecting without a clear command being sent.
    EXPECT_EQ(commands(), (std::vector<uint32_t>{CMD_GET_STATUS, CMD_SET_BACKGROUND_IMAGE, CMD_GET_STATUS,
                                                 CMD_GET_STATUS}));

    DisplayConnection refused;
    EXPECT_FALSE(refused.connect(VLString("127.0.0.1"), 0));
    EXPECT_FALSE(refused.isDisplayStatusValid());
}

} // namespace
