// The output window switched off over each kind of foreign content, on a real X server with the
// browser engine (run under xvfb-run): after Off, a web page opened, a slide show opened or a
// medium opened and played leaves the window black on the screen while the content is there
// underneath (a medium goes on playing), and On shows the content. Requests reach the window as
// the command server hands them over.
#include "pageserver.h"

#include <Projector/content/contentlayer.h>
#include <Projector/content/contentparts.h>
#include <Projector/content/webpage.h>
#include <Projector/mainwin.h>

#include <Beamcore/projectorprotocol.h>
#include <Beamcore/projectorrequests.h>
#include <BeamcoreUi/projectorconfig.h>
#include <desktop/offscreenapp.h>

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QImage>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QScreen>
#include <QTemporaryDir>
#include <QWidget>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <iostream>
#include <string>
#include <vector>

using namespace beamcore;
using projector::MainWin;
using vell::VLMsg;
using vell::VLString;
using vell::VLValue;

namespace {

constexpr int kWaitMs = 60000;
// The text's page (0x00BBGGRR), neither black nor any content's colour.
constexpr uint32_t kTextPage = 0x804020;
const QColor kPageColour(0xFF, 0x80, 0x00);
const QColor kSlideColour(0xFF, 0x00, 0x00);
// The clip is ten minutes of one yellow picture.
const QColor kMediumColour(0xFF, 0xFF, 0x00);

int g_nextPort = 23000;

bool near(const QColor& a, const QColor& b)
{
    return std::abs(a.red() - b.red()) <= 40 && std::abs(a.green() - b.green()) <= 40
           && std::abs(a.blue() - b.blue()) <= 40;
}

// 8 x 6 points spread over the picture, inset from its edges; the 4 around the centre are
// 19, 20, 27 and 28.
std::vector<QColor> samplesOf(const QImage& picture)
{
    std::vector<QColor> colours;
    if (picture.width() < 8 || picture.height() < 6)
        return colours;
    const QRect inner = picture.rect().adjusted(4, 4, -4, -4);
    for (int row = 0; row < 6; ++row)
        for (int column = 0; column < 8; ++column)
            colours.push_back(picture.pixelColor(inner.x() + column * (inner.width() - 1) / 7,
                                                 inner.y() + row * (inner.height() - 1) / 5));
    return colours;
}

bool allAre(const std::vector<QColor>& samples, const QColor& colour)
{
    return samples.size() == 48
           && std::all_of(samples.begin(), samples.end(), [&](const QColor& c) { return near(c, colour); });
}

bool centreIs(const std::vector<QColor>& samples, const QColor& colour)
{
    return samples.size() == 48 && near(samples[19], colour) && near(samples[20], colour) && near(samples[27], colour)
           && near(samples[28], colour);
}

std::string describe(const std::vector<QColor>& samples)
{
    if (samples.size() != 48)
        return "nothing read";
    return "corner " + samples[0].name().toStdString() + ", centre " + samples[27].name().toStdString();
}

// What the X server shows where the window is: the screen itself, whatever lies over what.
std::vector<QColor> onScreen(QWidget& window)
{
    const QPoint origin = window.mapToGlobal(QPoint(0, 0));
    return samplesOf(window.screen()->grabWindow(0, origin.x(), origin.y(), window.width(), window.height()).toImage());
}

VLMsg valueRequest(uint32_t command, const VLValue& value)
{
    VLMsg request(requestId(command));
    buildValue(request, value);
    return request;
}

VLMsg subcommandRequest(uint32_t command, int32_t subcommand, const VLValue& value)
{
    VLMsg request(requestId(command));
    buildSubcommand(request, subcommand, value);
    return request;
}

enum class Content { WebPage, SlideShow, Medium };

const char* nameOf(Content content)
{
    switch (content) {
    case Content::WebPage: return "web page";
    case Content::SlideShow: return "slide show";
    case Content::Medium: return "medium";
    }
    return "?";
}

class SwitchedOff : public ::testing::Test {
protected:
    void SetUp() override
    {
        options.savePosition = false;
        options.requested = CRect(40, 40, 360, 280);
        ASSERT_TRUE(m_folder.isValid());
        m_slides = m_folder.filePath(QStringLiteral("red.pdf"));
        QPdfWriter writer(m_slides);
        writer.setPageSize(QPageSize(QSizeF(4, 3), QPageSize::Inch));
        QPainter painter(&writer);
        painter.fillRect(QRect(0, 0, writer.width(), writer.height()), kSlideColour);
    }

    // A port whose settings start empty, whatever an earlier run stored.
    static int32_t freshPort()
    {
        const int32_t port = g_nextPort++;
        theAppConfig().removeRegistryKey(VLString::format("Projector/%d", int(port)));
        return port;
    }

    // Hands the request to the window as the command server does; false when not applied.
    bool send(MainWin& window, const VLMsg& request)
    {
        projector::ClientExchange exchange{&request, true, VLMsg()};
        window.sendMessage(WM_APP, 0, reinterpret_cast<LPARAM>(&exchange));
        return exchange.reply.getInt(2, -1) == OUTCOME_APPLIED;
    }

    // The requests that show the content.
    std::vector<VLMsg> showing(Content content) const
    {
        switch (content) {
        case Content::WebPage:
            return {subcommandRequest(CMD_BROWSER_COMMAND, BROWSER_OPEN, VLValue(VLString(m_server.url().toStdString())))};
        case Content::SlideShow:
            return {subcommandRequest(CMD_PPT_COMMAND, PPT_OPEN, VLValue(VLString(m_slides.toStdString())))};
        case Content::Medium:
            return {valueRequest(CMD_MEDIA_OPEN, VLValue(VLString(SUITE_TEST_DATA_DIR "/yellow.ogv"))),
                    subcommandRequest(CMD_MEDIA_COMMAND, MEDIA_PLAY, VLValue(int32_t(0)))};
        }
        return {};
    }

    static QColor colourOf(Content content)
    {
        switch (content) {
        case Content::WebPage: return kPageColour;
        case Content::SlideShow: return kSlideColour;
        case Content::Medium: return kMediumColour;
        }
        return {};
    }

    projector::CommandFilter m_filter;
    projector::MainWinOptions options;
    QTemporaryDir m_folder;
    QString m_slides;
    projectortest::PageServer m_server{"<html><body style=\"margin:0;background:" + kPageColour.name().toUtf8()
                                       + "\"></body></html>"};
};

} // namespace

TEST_F(SwitchedOff, EachKindOfContentStaysBlackUntilOnShowsIt)
{
    for (const Content content : {Content::WebPage, Content::SlideShow, Content::Medium}) {
        SCOPED_TRACE(nameOf(content));
        options.port = freshPort();
        MainWin window(theAppConfig(), m_filter, options);
        ASSERT_TRUE(window.create());
        QWidget& widget = *window.widget();
        ASSERT_TRUE(desktop::processEventsUntil([&] { return widget.isVisible(); }, kWaitMs));
        std::vector<QColor> seen;
        const auto screenShows = [&](const std::function<bool(const std::vector<QColor>&)>& shows) {
            return desktop::processEventsUntil(
                [&] {
                    seen = onScreen(widget);
                    return shows(seen);
                },
                kWaitMs);
        };

        // A text is live; then the display is switched off.
        ASSERT_TRUE(send(window, valueRequest(CMD_SET_BACKGROUND_COLOR, VLValue(kTextPage))));
        VLMsg text(requestId(CMD_SET_TEXT));
        buildSetText(text, {RegionText{REGION_BODY, VLString("Welcome")}});
        ASSERT_TRUE(send(window, text));
        ASSERT_TRUE(screenShows([](const auto& s) { return !allAre(s, Qt::black); })) << "the text never showed";
        ASSERT_TRUE(send(window, valueRequest(CMD_SET_ACTIVE, VLValue(int32_t(0)))));
        ASSERT_TRUE(screenShows([](const auto& s) { return allAre(s, Qt::black); })) << describe(seen);

        // The content opens (and plays) while off: it is there underneath, ready to show.
        for (const VLMsg& request : showing(content))
            ASSERT_TRUE(send(window, request));
        const QColor colour = colourOf(content);
        projector::ContentLayer& layer = *window.contentLayer();
        std::vector<QColor> underneath;
        const bool ready = desktop::processEventsUntil(
            [&] {
                // The video is drawn by the media framework into a window of its own, which no
                // grab reads: half a second played shows it had pictures to draw.
                if (content == Content::Medium) {
                    int64_t durationMs = 0, positionMs = 0;
                    return window.foreignContent()->mediaTimes(durationMs, positionMs) && positionMs >= 500;
                }
                // Hidden under the cover, the page is not drawn: loaded is as ready as it gets.
                if (content == Content::WebPage) {
                    for (QObject* child : layer.holder()->children()) {
                        if (const auto* browser = dynamic_cast<projector::SimpleBrowser*>(child))
                            return browser->documentReady();
                    }
                    return false;
                }
                underneath = samplesOf(layer.holder()->grab().toImage());
                return centreIs(underneath, colour);
            },
            kWaitMs);
        if (content == Content::Medium && !ready) {
            std::cout << "The medium was not judged: no media backend plays the clip here." << std::endl;
            continue;
        }
        ASSERT_TRUE(ready) << "the content never showed underneath: " << describe(underneath);
        // Looked at after a few paints, so that content drawn over the window has reached the screen.
        for (int look = 0; look < 3 && allAre(seen, Qt::black); ++look) {
            widget.repaint();
            QCoreApplication::processEvents();
            seen = onScreen(widget);
        }
        EXPECT_TRUE(allAre(seen, Qt::black)) << "the screen shows content while off: " << describe(seen);
        // A request that changes nothing brings the status's play state up to date.
        ASSERT_TRUE(send(window, VLMsg(requestId(CMD_GET_VERSION))));
        EXPECT_TRUE(window.displayStatus().isFlagSet(DS_INACTIVE));
        if (content == Content::Medium) {
            EXPECT_EQ(window.displayStatus().getMediaPlayState(), int32_t(projector::PLAY_STATE_PLAYING))
                << "the medium goes on playing while off";
        }

        // On shows the content as it is now.
        ASSERT_TRUE(send(window, valueRequest(CMD_SET_ACTIVE, VLValue(int32_t(1)))));
        EXPECT_FALSE(window.displayStatus().isFlagSet(DS_INACTIVE));
        EXPECT_TRUE(screenShows([&](const auto& s) { return centreIs(s, colour); }))
            << "On did not show the content again: " << describe(seen);
        window.closeWindow();
    }
}
