// A display row's preview against what the projector shows: after a text step, a background,
// a song, a web page the projector refuses, black and an alert, the picture equals the
// projector renderer's picture of the same status, scaled, and every region holds the
// projector's text; a projector reporting a huge display gets a picture of the preview's size;
// a refused item is told in the row until the next item or the display's loss; against the
// projector program, the preview follows what it applied of each item, whatever the outcome, the
// row tells the projector's own reason for a refusal where it gives one, and
// a slide show it took but could not convert is told in the row and previewed as the page shown.
#include "presentertestsupport.h"
#include "projectorprocess.h"
#include "stubprojector.h"
#include "workertestsupport.h"

#include <Presenter/models/mediaobjects.h>
#include <Presenter/models/textobjects.h>
#include <Presenter/workers/remotedisplay.h>

#include <Trellis/cachedimage.h>

#include <Beamcore/projectorprotocol.h>
#include <Beamcore/projectorrequests.h>
#include <BeamcoreUi/projectordisplay.h>

#include <desktop/testing/qtapptest.h>
#include <vellrt/vlmsgsocket.h>
#include <vellrt/vlsocket.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QImage>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <functional>
#include <thread>

using namespace presenter;
using presentertest::WorkerPresenter;
using vell::VLString;

namespace {

Connection loopback(uint16_t port)
{
    return Connection(VLString("projector"), VLString("127.0.0.1"), port);
}

// The largest difference of one colour channel between two pictures averaged over a grid of
// cells: a text missing from one of them shows, the edges of scaled glyphs do not.
int cellDifference(const QImage& a, const QImage& b)
{
    constexpr int kColumns = 16, kRows = 12;
    const QImage left = a.convertToFormat(QImage::Format_RGB32)
                            .scaled(kColumns, kRows, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    const QImage right = b.convertToFormat(QImage::Format_RGB32)
                             .scaled(kColumns, kRows, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    int largest = 0;
    for (int y = 0; y < kRows; ++y) {
        for (int x = 0; x < kColumns; ++x) {
            const QColor p = left.pixelColor(x, y), q = right.pixelColor(x, y);
            largest = std::max({largest, std::abs(p.red() - q.red()), std::abs(p.green() - q.green()),
                                std::abs(p.blue() - q.blue())});
        }
    }
    return largest;
}

class DisplayPreviewTest : public desktop::testing::QtAppTest {
protected:
    static constexpr int kPreviewWidth = 256;
    static constexpr int kPreviewHeight = 192; // the stand-in's 1024 x 768, scaled

    // Queues object and waits for the picture drawn after it (the row promises one once the
    // sends pause for RemoteDisplay::kPreviewDelayMs).
    bool step(RemoteDisplay& display, DisplayObject* raw)
    {
        DisplayObjectRef object(raw);
        const size_t pictures = shownPictures();
        return display.queue(*object) && waitForPictures(pictures + 1);
    }
    size_t shownPictures() const
    {
        const std::vector<int> notes = app.notes();
        return size_t(std::count(notes.begin(), notes.end(), int(kDisplayContentChanged)));
    }
    bool waitForPictures(size_t count)
    {
        return presentertest::waitUntil([&] { return shownPictures() >= count; });
    }

    // What the projector shows, drawn by the projector's renderer at its own size from the
    // stand-in's status and region texts, then scaled to the preview.
    QImage projectorPicture() const
    {
        ProjectorDisplay reference;
        const DisplayStatus status = stub.status();
        reference.setSize(status.size().width, status.size().height);
        reference.set(status, false, false);
        for (int region : {REGION_BODY, REGION_HEADER, REGION_FOOTER, REGION_ALERT})
            reference.setRegionText(stub.regionText(region), region);
        reference.update();
        return reference.backBuffer().getImage().scaled(kPreviewWidth, kPreviewHeight, Qt::IgnoreAspectRatio,
                                                        Qt::SmoothTransformation);
    }
    // A region's lines as one text, a line feed between lines.
    static VLString textOf(const ProjectorDisplay& display, int region)
    {
        VLString text;
        const auto& lines = display.region(region).block().lines();
        for (size_t i = 0; i < lines.size(); ++i)
            text += (i ? VLString("\n") : VLString()) + lines[i].text();
        return text;
    }
    static QImage previewPicture(const RemoteDisplay& display)
    {
        return display.rowSnapshot()->preview->backBuffer().getImage();
    }

    WorkerPresenter app;
    StubProjector stub;
};

TEST_F(DisplayPreviewTest, ThePreviewShowsWhatTheProjectorShowsAfterEachStep)
{
    RemoteDisplay display(app, app.store(), loopback(stub.port()), false);
    display.setIdleCheckMs(0);
    display.setPreviewSize(kPreviewWidth, kPreviewHeight);
    display.start();
    ASSERT_TRUE(app.waitForNotes(1));

    struct Step {
        const char* name;
        DisplayObject* (*make)();
    };
    const Step steps[] = {
        {"text", [] () -> DisplayObject* {
             return new TextDisplayObject({}, kFormatText, VLString("MMMM WWWW\nHHHH MMMM"), VLString("Header"),
                                          VLString("Footer"));
         }},
        {"background", [] () -> DisplayObject* {
             auto* text = new TextDisplayObject({}, kFormatText, VLString("MMMM WWWW"), VLString(), VLString());
             text->setBackgroundColor(0x00A000); // green
             return text;
         }},
        {"song", [] () -> DisplayObject* {
             return new TextDisplayObject({}, kFormatSong, VLString("Amazing grace\nhow sweet the sound"),
                                          VLString("Amazing Grace"), VLString("1982 Jubilate Hymns Limited"));
         }},
        // The stand-in has no web page: it refuses the page, then clears the page around it.
        {"web page refused after the song", [] () -> DisplayObject* {
             return new WebpageDisplayObject({}, VLString("https://example.org/"), nullptr);
         }},
        {"black", [] () -> DisplayObject* { return new BlackDisplayObject(); }},
        {"alert", [] () -> DisplayObject* { return new AlertDisplayObject(VLString("CAR PARK FULL"), 0); }},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        ASSERT_TRUE(step(display, s.make())) << "no picture after the step";
        const QImage shown = previewPicture(display);
        ASSERT_EQ(shown.size(), QSize(kPreviewWidth, kPreviewHeight)); // drawn at the size it is shown
        const QImage expected = projectorPicture();
        EXPECT_LE(cellDifference(shown, expected), 24);
        // Every region holds the projector's text, small ones such as a footer too.
        const auto preview = display.rowSnapshot()->preview;
        for (int region : {REGION_BODY, REGION_HEADER, REGION_FOOTER, REGION_ALERT})
            EXPECT_EQ(textOf(*preview, region), stub.regionText(region)) << DisplayRegion::name(region).toUtf8();
        // Which the comparison tells apart from the bare page.
        const std::string name = s.name;
        if (name != "black" && name != "web page refused after the song") {
            QImage bare(expected.size(), QImage::Format_RGB32);
            bare.fill(expected.pixelColor(2, 2));
            EXPECT_GT(cellDifference(expected, bare), 40);
        }
    }
    // The page colour reaches the corners: the picture fills the preview.
    EXPECT_EQ(previewPicture(display).pixelColor(kPreviewWidth - 1, 0), projectorPicture().pixelColor(kPreviewWidth - 1, 0));
    display.stop(true);
}

// A projector that answers every request with a display of 16384 x 16384 pixels.
class HugeProjector {
public:
    HugeProjector()
    {
        m_status.name(VLString("Huge"));
        m_status.size(16384, 16384);
        m_status.colorPageBackground(0x800000);
        if (m_listener.listen(VLString("127.0.0.1"), 0) == VL_STATUS_SUCCESS)
            m_port = m_listener.localPort();
        m_thread = std::thread([this] { serve(); });
    }
    ~HugeProjector()
    {
        m_stopping = true;
        m_thread.join();
    }
    uint16_t port() const { return m_port; }

private:
    void serve()
    {
        while (!m_stopping) {
            vell::VLTcpSocket connection;
            if (m_listener.accept(connection, 50) != VL_STATUS_SUCCESS)
                continue;
            vell::VLMsgSocket socket(&connection, false);
            while (!m_stopping) {
                vell::VLMsg request;
                const vl_status status = socket.receive(request, 50);
                if (status == VL_STATUS_TIMEOUT)
                    continue;
                if (status != VL_STATUS_SUCCESS)
                    break;
                socket.send(beamcore::buildReply(request.id(), m_status, beamcore::OUTCOME_APPLIED));
            }
        }
    }

    DisplayStatus m_status;
    vell::VLTcpSocket m_listener;
    uint16_t m_port = 0;
    std::atomic<bool> m_stopping{false};
    std::thread m_thread;
};

class DisplayPreviewSize : public desktop::testing::QtAppTest {};

TEST_F(DisplayPreviewSize, AHugeReportedDisplayGetsAPictureOfThePreviewsSize)
{
    WorkerPresenter app;
    HugeProjector projector;
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const VLString background = presentertest::writePng(folder, "wide.png", QColor(0, 0, 200), 64, 32);

    RemoteDisplay display(app, app.store(), loopback(projector.port()), false);
    display.setIdleCheckMs(0);
    display.setPreviewSize(300, 300);
    display.start();
    ASSERT_TRUE(app.waitForNotes(1));
    ASSERT_TRUE(display.rowSnapshot()->connected);
    EXPECT_EQ(display.rowSnapshot()->status.size(), (DisplaySize{16384, 16384}));

    // A text over a background picture: the page and the prepared picture are of the preview's
    // size, never of the display's (a picture of 16384 x 16384 would take 1 GiB).
    DisplayObjectRef text(new TextDisplayObject({}, kFormatText, VLString("Huge"), VLString(), VLString()));
    text->setBackgroundImage(background, 0);
    const size_t before = app.notes().size();
    ASSERT_TRUE(display.queue(*text));
    ASSERT_TRUE(app.waitForNotes(before + 1));
    const auto row = display.rowSnapshot();
    EXPECT_EQ(row->preview->backBuffer().getImage().size(), QSize(300, 300));
    EXPECT_LE(row->preview->preparedBackground().getImage().width(), 300);
    EXPECT_LE(row->preview->preparedBackground().getImage().height(), 300);
    // The picture shows the background picture over the whole page.
    EXPECT_EQ(row->preview->backBuffer().getImage().pixelColor(2, 297), QColor(0, 0, 200));

    // The window shows it larger: the picture follows, within the bound.
    display.setPreviewSize(100000, 100000);
    ASSERT_TRUE(presentertest::waitUntil([&] {
        return display.rowSnapshot()->preview->backBuffer().getImage().width() == RemoteDisplay::kMaxPreviewSide;
    }));
    EXPECT_EQ(display.rowSnapshot()->preview->backBuffer().getImage().height(), RemoteDisplay::kMaxPreviewSide);
    display.stop(true);
}

TEST_F(DisplayPreviewTest, ARefusedItemIsToldInTheRowUntilTheNextItemOrUntilTheDisplayGoes)
{
    RemoteDisplay display(app, app.store(), loopback(stub.port()), false);
    display.setIdleCheckMs(0);
    display.setTimeouts(3000, 300);
    display.start();
    ASSERT_TRUE(app.waitForNotes(1));
    EXPECT_TRUE(display.rowSnapshot()->notice.isEmpty());

    // The stand-in has no web page: it answers that it cannot show the item.
    ASSERT_TRUE(step(display, new WebpageDisplayObject({}, VLString("https://example.org/"), nullptr)));
    EXPECT_EQ(display.rowSnapshot()->notice, VLString("Refused by the display: it cannot show this kind of item"));
    // The next item it takes clears the notice.
    ASSERT_TRUE(step(display, new TextDisplayObject({}, kFormatText, VLString("Shown"), VLString(), VLString())));
    EXPECT_TRUE(display.rowSnapshot()->notice.isEmpty());

    // Refused again, then the projector stops answering: the next send runs out of time, once
    // more on a new connection, and the display is not connected. That state is what the row
    // tells; the refusal before it no longer holds.
    ASSERT_TRUE(step(display, new WebpageDisplayObject({}, VLString("https://example.org/"), nullptr)));
    ASSERT_FALSE(display.rowSnapshot()->notice.isEmpty());
    stub.setMode(StubProjector::Mode::Silent);
    DisplayObjectRef lost(new TextDisplayObject({}, kFormatText, VLString("Lost"), VLString(), VLString()));
    ASSERT_TRUE(display.queue(*lost));
    ASSERT_TRUE(presentertest::waitUntil([&] { return !display.rowSnapshot()->connected; }));
    ASSERT_TRUE(presentertest::waitUntil([&] { return display.waitsWithAllJobsDone(); }));
    EXPECT_TRUE(display.rowSnapshot()->notice.isEmpty()) << display.rowSnapshot()->notice.toUtf8();
    display.stop(true);
}

// The projector program, with a folder for received pictures that does not exist yet (so it
// cannot store one), no slide converter (so it cannot show a slide show) and no display that
// offers OpenGL (so its browser engine cannot show a web page; the sandbox is off, so that the
// reason is OpenGL whoever runs the test).
TEST_F(DisplayPreviewTest, ThePreviewFollowsWhatTheProjectorAppliedForEveryOutcome)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString received = folder.filePath(QStringLiteral("received"));
    const VLString photo = presentertest::writePng(folder, "photo.png", QColor(200, 0, 0), 32, 24);
    const VLString misnamed = presentertest::writePng(folder, "photo.txt", QColor(200, 0, 0), 32, 24);
    const VLString backdrop = presentertest::writePng(folder, "backdrop.png", QColor(0, 0, 200), 32, 24);
    const QString talk = folder.filePath(QStringLiteral("talk.pptx"));
    {
        QFile file(talk);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("not converted");
    }
    presentertest::ProjectorProcess projector(folder.path().toStdString(), {},
                                              {"TMPDIR=" + received.toStdString(),
                                               "PATH=" + folder.filePath(QStringLiteral("no-programs")).toStdString(),
                                               "DISPLAY=", "QTWEBENGINE_DISABLE_SANDBOX=1"});
    ASSERT_TRUE(projector.started());
    ASSERT_TRUE(projector.waitUntilListening()) << "the projector never listened";
    RemoteDisplay display(app, app.store(), loopback(projector.port()), false);
    display.setIdleCheckMs(0);
    display.setPreviewSize(kPreviewWidth, kPreviewHeight);
    display.start();
    ASSERT_TRUE(app.waitForNotes(1));
    ASSERT_TRUE(display.rowSnapshot()->connected);

    const auto announcements = []() -> DisplayObject* {
        return new TextDisplayObject({}, kFormatText, VLString("Welcome"), VLString("Announcements"),
                                     VLString("Church office"));
    };
    const auto picture = [](const VLString& file) {
        return [file]() -> DisplayObject* { return new ImageDisplayObject({}, 0, theImageMgr.findOrCreate(file)); };
    };
    struct Step {
        const char* name;
        std::function<DisplayObject*()> make;
        const char* notice;
        const char* body;
        const char* header;
        const char* footer;
        bool picture; // a foreground picture shows
    };
    const Step steps[] = {
        {"applied: a text with a header and a footer", announcements, "", "Welcome", "Announcements",
         "Church office", false},
        // Everything but the picture applied: the page is emptied, the picture is not there.
        {"not stored: a picture", picture(photo), "Refused by the display: it could not store the picture", "", "",
         "", false},
        {"applied: the text again", announcements, "", "Welcome", "Announcements", "Church office", false},
        // A picture whose name says another type is taken by what it is, not refused for its
        // name: here it too cannot be stored.
        {"not stored: a picture named as text", picture(misnamed),
         "Refused by the display: it could not store the picture", "", "", "", false},
        {"applied: the text again", announcements, "", "Welcome", "Announcements", "Church office", false},
        // The show is refused, the page around it cleared.
        {"missing: a slide show",
         [&talk]() -> DisplayObject* { return new PowerpointDisplayObject({}, VLString(talk.toStdString()), nullptr); },
         "Refused by the display: it cannot show this kind of item", "", "", "", false},
        // The page is refused with the projector's reason, the page around it cleared.
        {"applied: the text again", announcements, "", "Welcome", "Announcements", "Church office", false},
        {"missing: a web page",
         []() -> DisplayObject* { return new WebpageDisplayObject({}, VLString("http://127.0.0.1:9/"), nullptr); },
         "Refused by the display: the browser engine needs OpenGL, which this display does not offer", "", "", "",
         false},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        ASSERT_TRUE(step(display, s.make())) << "no picture after the step";
        const auto row = display.rowSnapshot();
        EXPECT_EQ(row->notice.toUtf8(), s.notice);
        EXPECT_EQ(textOf(*row->preview, REGION_BODY).toUtf8(), s.body);
        EXPECT_EQ(textOf(*row->preview, REGION_HEADER).toUtf8(), s.header);
        EXPECT_EQ(textOf(*row->preview, REGION_FOOTER).toUtf8(), s.footer);
        EXPECT_EQ(row->preview->getForegroundImage() != nullptr, s.picture);
        EXPECT_EQ(row->preview->status().colorPageBackground(), row->status.colorPageBackground());
    }

    // A background picture the projector could not store is sent again with the next item
    // that has it, once the projector can store it: until then it shows none, and the
    // preview too.
    const auto notices = [&backdrop] {
        auto* text = new TextDisplayObject({}, kFormatText, VLString("Tea after"), VLString("Notices"), VLString());
        text->setBackgroundImage(backdrop, 0);
        return text;
    };
    ASSERT_TRUE(step(display, notices()));
    EXPECT_EQ(display.rowSnapshot()->notice, VLString("Refused by the display: it could not store the picture"));
    EXPECT_EQ(textOf(*display.rowSnapshot()->preview, REGION_HEADER).toUtf8(), "Notices");
    EXPECT_EQ(display.rowSnapshot()->preview->getBackgroundImage(), nullptr);
    ASSERT_TRUE(QDir().mkpath(received));
    ASSERT_TRUE(step(display, notices()));
    EXPECT_TRUE(display.rowSnapshot()->notice.isEmpty()) << display.rowSnapshot()->notice.toUtf8();
    ASSERT_NE(display.rowSnapshot()->preview->getBackgroundImage(), nullptr);
    EXPECT_EQ(display.rowSnapshot()->preview->getBackgroundImage()->filename(), backdrop);
    QDirIterator stored(received, QDir::Files, QDirIterator::Subdirectories);
    EXPECT_TRUE(stored.hasNext()) << "the projector never received the picture again";
    display.stop(true);
}

// The projector program with an office suite that crashes on both tries: it takes the slide show,
// then cannot convert it and shows the page cleared around it. The row tells the operator, and
// the preview shows that page, not the show's picture.
TEST_F(DisplayPreviewTest, ASlideShowTheProjectorCouldNotConvertIsToldInTheRowAndNotPreviewed)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString talk = folder.filePath(QStringLiteral("talk.pptx"));
    {
        QFile file(talk);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("never converted");
    }
    const QString bin = folder.filePath(QStringLiteral("bin"));
    ASSERT_TRUE(QDir().mkpath(bin));
    {
        QFile converter(bin + QStringLiteral("/soffice"));
        ASSERT_TRUE(converter.open(QIODevice::WriteOnly));
        converter.write("#!/bin/sh\nkill -SEGV $$\n");
        converter.close();
        converter.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    presentertest::ProjectorProcess projector(
        folder.path().toStdString(), {},
        {"PATH=" + bin.toStdString(), "XDG_CACHE_HOME=" + folder.filePath(QStringLiteral("cache")).toStdString()});
    ASSERT_TRUE(projector.started());
    ASSERT_TRUE(projector.waitUntilListening()) << "the projector never listened";
    RemoteDisplay display(app, app.store(), loopback(projector.port()), false);
    display.setIdleCheckMs(50);
    display.setPreviewSize(kPreviewWidth, kPreviewHeight);
    display.start();
    ASSERT_TRUE(app.waitForNotes(1));
    ASSERT_TRUE(display.rowSnapshot()->connected);

    const CachedImageRef icon =
        theImageMgr.findOrCreate(presentertest::writePng(folder, "icon.png", QColor(0, 0, 200), 32, 24));
    ASSERT_TRUE(step(display, new PowerpointDisplayObject({}, VLString(talk.toStdString()), icon)));
    const VLString failed("The display could not show the slide show: it could not be converted");
    EXPECT_TRUE(presentertest::waitUntil([&] { return display.rowSnapshot()->notice == failed; },
                                         std::chrono::seconds(120)))
        << display.rowSnapshot()->notice.toUtf8();
    EXPECT_TRUE(display.rowSnapshot()->status.isFlagSet(DS_SHOW_FAILED));
    // The picture drawn after the notice shows the black page the projector shows.
    EXPECT_TRUE(presentertest::waitUntil([&] {
        const auto row = display.rowSnapshot();
        const QImage picture = previewPicture(display);
        return row->preview->getForegroundImage() == nullptr && !picture.isNull()
               && picture.pixelColor(picture.width() / 2, picture.height() / 2) == QColor(0, 0, 0);
    }));
    display.stop(true);
}

} // namespace
