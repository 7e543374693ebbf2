// Display objects against the loopback projector stand-in: the exact requests each kind sends
// for its settings, the connection's cached status and last images, and a refused request.
#include "presentertestsupport.h"
#include "stubprojector.h"

#include <Presenter/models/mediaobjects.h>
#include <Presenter/models/textobjects.h>

#include <Cantica/ui/displayconnection.h>

#include <Beamcore/projectorrequests.h>

#include <desktop/testing/qtapptest.h>

#include <vellrt/vlfile.h>

#include <QImage>

#include <functional>
#include <string>
#include <vector>

using namespace presenter;
using namespace beamcore;
using presentertest::FakePresenter;
using vell::VLString;

namespace {

std::string nameOf(const vell::VLMsg& request, uint32_t command)
{
    switch (command) {
    case CMD_SET_TEXT: return "text";
    case CMD_SET_BACKGROUND_COLOR: return "pagecolour";
    case CMD_SET_BACKGROUND_IMAGE: return "bg";
    case CMD_CLEAR_BACKGROUND_IMAGE: return "bgclear";
    case CMD_SET_FOREGROUND_IMAGE: return "fg";
    case CMD_CLEAR_FOREGROUND_IMAGE: return "fgclear";
    case CMD_SET_SETTINGS: return "settings";
    case CMD_SET_TRANSITION: return "transition";
    case CMD_SET_BLACK: return "black";
    case CMD_SHOW_ALERT: return "alert";
    case CMD_MEDIA_OPEN: return "mediaopen";
    case CMD_GET_STATUS: return "status";
    case CMD_MEDIA_COMMAND: return "media" + std::to_string(request.getInt(FLD_SUBCOMMAND, -1));
    case CMD_PPT_COMMAND: return "ppt" + std::to_string(request.getInt(FLD_SUBCOMMAND, -1));
    case CMD_BROWSER_COMMAND: return "browser" + std::to_string(request.getInt(FLD_SUBCOMMAND, -1));
    default: return std::to_string(command);
    }
}

// "name" per request; a transaction as "[a b c]".
std::vector<std::string> describe(const std::vector<vell::VLMsg>& requests)
{
    std::vector<std::string> names;
    for (const vell::VLMsg& request : requests) {
        const uint32_t command = commandOf(request.id());
        if (command != CMD_TRANSACTION) {
            names.push_back(nameOf(request, command));
            continue;
        }
        std::string joined = "[";
        for (const vell::VLMsg& item : parseTransaction(request))
            joined += (joined.size() > 1 ? " " : "") + nameOf(item, item.id());
        names.push_back(joined + "]");
    }
    return names;
}

using Names = std::vector<std::string>;

class SendTest : public desktop::testing::QtAppTest {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_folder.isValid());
        ASSERT_TRUE(connection.connect(VLString("127.0.0.1"), stub.port()));
        ASSERT_TRUE(stub.waitForRequests(1));
        m_seen = 1;
    }
    // Sends a snapshot taken now, as the display threads do; the requests it caused.
    Names send(const DisplayObject& object, bool* result = nullptr)
    {
        DisplayObjectRef snapshot(object.snapshot(app.displayConfig()));
        const bool sent = snapshot->send(connection);
        if (result != nullptr)
            *result = sent;
        return newRequests();
    }
    Names newRequests()
    {
        // Every request has been answered when send returns.
        const std::vector<vell::VLMsg> all = stub.requests();
        std::vector<vell::VLMsg> fresh(all.begin() + static_cast<long>(m_seen), all.end());
        m_seen = all.size();
        return describe(fresh);
    }
    VLString png(const char* name, QColor colour) { return presentertest::writePng(m_folder, name, colour); }
    // The bytes of the last picture the stand-in was sent with command (a set image command).
    std::vector<uint8_t> lastPicture(uint32_t command) const
    {
        std::vector<uint8_t> bytes;
        for (const vell::VLMsg& request : stub.requests()) {
            const bool many = commandOf(request.id()) == CMD_TRANSACTION;
            for (const vell::VLMsg& item : many ? parseTransaction(request) : std::vector<vell::VLMsg>{request}) {
                ImageRequest image;
                if (commandOf(item.id()) == command && parseImage(item, image))
                    bytes = image.bytes;
            }
        }
        return bytes;
    }
    TextDisplayObject* text(int format = kFormatSong)
    {
        return new TextDisplayObject({}, format, VLString("Amazing grace"), VLString("Title"), VLString("(c)"));
    }

    QTemporaryDir m_folder;
    FakePresenter app;
    StubProjector stub;
    cantica::DisplayConnection connection;
    size_t m_seen = 0;
};

TEST_F(SendTest, TextSendsOnlyWhatDiffersFromTheDisplay)
{
    DisplayObjectRef object(text());
    EXPECT_EQ(send(*object), (Names{"[fgclear settings text transition]"}));
    EXPECT_EQ(stub.status().colorPageBackground(), 0xA00000u);
    EXPECT_EQ(stub.status().displayFont(REGION_BODY).size(), 36.0);
    // The display has the format's font and page colour now, and the connection sent no image.
    EXPECT_EQ(send(*object), (Names{"[fgclear text transition]"}));

    // A format image: sent once with a page colour of none.
    const VLString hills = png("hills.png", Qt::green);
    DisplayFormat song = app.displayConfig().format(kFormatSong);
    song.backgroundImage = theImageMgr.add(hills);
    song.backgroundImageMode = 1;
    app.displayConfig().setFormat(kFormatSong, song);
    EXPECT_EQ(send(*object), (Names{"[fgclear bg settings text transition]"}));
    EXPECT_EQ(stub.status().colorPageBackground(), kNoColor);
    EXPECT_EQ(connection.getBackgroundImage()->filename(), hills);
    EXPECT_EQ(send(*object), (Names{"[fgclear text transition]"}));

    // The object's own colour wins over the format's image, which is cleared.
    object->setBackgroundColor(0x112233);
    EXPECT_EQ(send(*object), (Names{"[fgclear bgclear settings text transition]"}));
    EXPECT_EQ(stub.status().colorPageBackground(), 0x112233u);
    // Its own font goes out as the body font.
    DisplayFont own = song.font;
    own.name(VLString("Times New Roman"));
    static_cast<TextDisplayObject*>(object.get())->setOwnFont(own);
    EXPECT_EQ(send(*object), (Names{"[fgclear settings text transition]"}));
    EXPECT_EQ(stub.status().displayFont(REGION_BODY).name(), VLString("Times New Roman"));
    EXPECT_EQ(stub.regionText(REGION_HEADER), VLString("Title"));
}

TEST_F(SendTest, TransitionsOwnGivenOrFormat)
{
    const DisplayTransition given(1, 300);
    DisplayFormat bible = app.displayConfig().format(kFormatBible);
    bible.transition = DisplayTransition(1, 900);
    app.displayConfig().setFormat(kFormatBible, bible);

    DisplayObjectRef plain(text(kFormatBible));
    send(*plain);
    EXPECT_EQ(stub.lastRedrawTransition(), DisplayTransition(1, 900));
    DisplayObjectRef withGiven(new TextDisplayObject({}, kFormatBible, VLString("v"), {}, {}, &given));
    send(*withGiven);
    EXPECT_EQ(stub.lastRedrawTransition(), given);
    withGiven->setOwnTransition(DisplayTransition(1, 1500));
    send(*withGiven);
    EXPECT_EQ(stub.lastRedrawTransition(), DisplayTransition(1, 1500));

    // Image kinds fall back to the images transition.
    DisplayObjectRef image(new ImageDisplayObject({}, 0, theImageMgr.add(png("p.png", Qt::red))));
    send(*image);
    EXPECT_EQ(stub.lastRedrawTransition(), app.displayConfig().transition(kTransitionImages));
}

TEST_F(SendTest, ImagesAndTheObjectWithoutOne)
{
    const VLString photo = png("photo.png", Qt::red);
    DisplayObjectRef image(new ImageDisplayObject({}, 0, theImageMgr.add(photo)));
    EXPECT_EQ(static_cast<ImageDisplayObject*>(image.get())->fileName(), photo);
    bool sent = false;
    const Names first = send(*image, &sent);
    EXPECT_TRUE(sent);
    // The stand-in's page colour is the image format's already (black): no settings.
    EXPECT_EQ(first, (Names{"[fg text transition]"}));
    EXPECT_EQ(connection.getForegroundImage()->filename(), photo);
    EXPECT_EQ(connection.getForegroundImageMode(), 1);

    DisplayObjectRef logo(new ImageDisplayObject({}, 1, nullptr));
    DisplayFormat format = app.displayConfig().format(kFormatLogo);
    format.font.colorBackground(0x0000FF);
    app.displayConfig().setFormat(kFormatLogo, format);
    EXPECT_EQ(send(*logo, &sent), (Names{"[fgclear text settings transition]"}));
    EXPECT_TRUE(sent);
    EXPECT_EQ(stub.status().colorPageBackground(), 0x0000FFu);
    EXPECT_EQ(connection.getForegroundImage(), nullptr);
}

TEST_F(SendTest, ARefusedRequestFailsTheSend)
{
    DisplayObjectRef object(text());
    stub.refuseRequest(2);
    bool sent = true;
    EXPECT_EQ(send(*object, &sent), (Names{"[fgclear settings text transition]"}));
    EXPECT_FALSE(sent);
}

// A picture, a background picture or the logo whose file went after it was read (removed, moved
// away, made unreadable, or replaced by another picture) goes out as it was read: as the
// previews show it.
TEST_F(SendTest, APictureWhoseFileWentIsSentAsItWasRead)
{
    const std::pair<const char*, std::function<bool(const QString&)>> ways[] = {
        {"removed", [](const QString& file) { return QFile::remove(file); }},
        {"moved", [](const QString& file) { return QFile::rename(file, file + QStringLiteral(".away")); }},
        {"made unreadable", [](const QString& file) { return QFile::setPermissions(file, {}); }},
        {"replaced", [](const QString& file) {
             QImage other(8, 8, QImage::Format_RGB32);
             other.fill(Qt::blue);
             return QFile::remove(file) && other.save(file, "PNG");
         }},
    };
    enum Kind { kPicture, kBackground, kLogo };
    int made = 0;
    for (const auto& [how, takeAway] : ways) {
        for (const Kind kind : {kPicture, kBackground, kLogo}) {
            const std::string name = "picture" + std::to_string(++made) + ".png";
            const VLString file = png(name.c_str(), Qt::red);
            std::vector<uint8_t> read;
            ASSERT_EQ(vell::VLFile::readAll(file, read), VL_STATUS_SUCCESS);
            DisplayObjectRef object(kind == kBackground ? static_cast<DisplayObject*>(text())
                                                        : new ImageDisplayObject({}, kind == kLogo ? 1 : 0, theImageMgr.add(file)));
            if (kind == kBackground)
                object->setBackgroundImage(file, 0);
            ASSERT_TRUE(takeAway(QString::fromStdString(file.toUtf8()))) << how;
            bool sent = false;
            send(*object, &sent);
            EXPECT_TRUE(sent) << how << ", kind " << kind;
            EXPECT_EQ(lastPicture(kind == kBackground ? CMD_SET_BACKGROUND_IMAGE : CMD_SET_FOREGROUND_IMAGE), read)
                << how << ", kind " << kind;
        }
    }
    // One that cannot go (more than a request carries) sends nothing, and the connection says why.
    const presentertest::PicturesKeptWhole whole;
    const QString huge = m_folder.filePath(QStringLiteral("huge.bmp"));
    QImage big(2400, 2400, QImage::Format_RGB888); // stored uncompressed
    big.fill(Qt::red);
    ASSERT_TRUE(big.save(huge, "BMP"));
    DisplayObjectRef tooLarge(new ImageDisplayObject({}, 0, theImageMgr.add(VLString(huge.toStdString()))));
    connection.takeUnsentPicture();
    bool sent = true;
    EXPECT_EQ(send(*tooLarge, &sent), Names{});
    EXPECT_FALSE(sent);
    const cantica::DisplayConnection::UnsentPicture unsent = connection.takeUnsentPicture();
    EXPECT_EQ(unsent.file, VLString(huge.toStdString()));
    EXPECT_EQ(unsent.why, VL_STATUS_TOO_LARGE);
}

// A picture and its background picture that fit one request each but not both go in two, in
// their order, the picture with the texts and settings; nothing is refused and the connection
// stays. The picture format's background with a large photo took every display down.
TEST_F(SendTest, APictureAndItsBackgroundOverOneRequestTogetherGoInTwo)
{
    const presentertest::PicturesKeptWhole whole;
    const auto bmp = [&](const char* name, Qt::GlobalColor colour) {
        QImage picture(1800, 1700, QImage::Format_RGB888); // 9.2 MB, stored uncompressed
        picture.fill(colour);
        const QString path = m_folder.filePath(QString::fromLatin1(name));
        EXPECT_TRUE(picture.save(path, "BMP"));
        return VLString(path.toStdString());
    };
    const VLString photo = bmp("photo.bmp", Qt::red);
    const VLString back = bmp("back.bmp", Qt::blue);
    DisplayObjectRef picture(new ImageDisplayObject({}, 0, theImageMgr.add(photo)));
    picture->setBackgroundImage(back, 0);
    bool sent = false;
    EXPECT_EQ(send(*picture, &sent), (Names{"[bg]", "[fg text settings transition]"}));
    EXPECT_TRUE(sent);
    EXPECT_TRUE(connection.isConnected());
    EXPECT_EQ(stub.connectionsAccepted(), 1);
    EXPECT_EQ(stub.shown().background, back);
    EXPECT_EQ(stub.shown().foreground, photo);
}

TEST_F(SendTest, OneCommandKinds)
{
    const DisplayTransition fade(1, 400);
    const struct {
        const char* name;
        std::function<DisplayObject*()> make;
        Names requests;
    } cases[] = {
        {"black", [&] { return new BlackDisplayObject(&fade); }, {"black"}},
        {"cleared text", [&] { return new NoTextDisplayObject(&fade); }, {"text"}},
        {"alert", [&] { return new AlertDisplayObject(VLString("Car"), 2500, nullptr); }, {"alert"}},
        {"media command", [] { return new CommandDisplayObject(kKindMediaCommand, 2, 0); }, {"media2"}},
        {"slide-show command", [] { return new CommandDisplayObject(kKindSlideShowCommand, 3, 0); }, {"ppt3"}},
        {"browser command", [] { return new CommandDisplayObject(kKindBrowserCommand, 2, 0); }, {"browser2"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DisplayObjectRef object(c.make());
        bool sent = false;
        EXPECT_EQ(send(*object, &sent), c.requests);
        EXPECT_TRUE(sent);
    }
    const std::vector<vell::VLMsg> requests = stub.requests();
    EXPECT_EQ(requests.at(1).getInt(FLD_VALUE, -1), 1); // black on
    EXPECT_EQ(requests.at(3).getInt(164, -1), 2500); // the alert time
}

TEST_F(SendTest, MediaOpensOnceAndSlideShowsReopenAfterClose)
{
    const VLString clip = png("clip.mp4", Qt::black);
    auto* media = new MediaDisplayObject({}, clip, nullptr);
    DisplayObjectRef mediaRef(media);
    const Names opening{"mediaopen", "text", "bgclear", "fgclear", "text", "pagecolour"};
    EXPECT_EQ(send(*media), opening);
    EXPECT_EQ(connection.getMediaFile(), clip);
    EXPECT_EQ(send(*media), (Names{}));

    auto* show = new PowerpointDisplayObject({}, VLString("/talks/talk.odp"), nullptr);
    DisplayObjectRef showRef(show);
    Names showOpening{"media3", "ppt1", "text", "bgclear", "fgclear", "text", "pagecolour"};
    EXPECT_EQ(send(*show), showOpening);
    EXPECT_EQ(send(*show), (Names{}));

    // A text forgets the media file: the media opens again.
    DisplayObjectRef words(text());
    send(*words);
    EXPECT_EQ(send(*media), opening);

    // The web page opens on every send.
    DisplayObjectRef page(new WebpageDisplayObject({}, VLString("https://example.org/"), nullptr));
    const Names web{"media3", "browser1", "bgclear", "fgclear", "text", "pagecolour"};
    EXPECT_EQ(send(*page), web);
    EXPECT_EQ(send(*page), web);
}

} // namespace
