/* Shared pieces of the end-to-end tests, which run the whole application against projector
 * programs of the build: the fixture that adds a projector as a display and reads back what it
 * reports, the environment of a projector on an X server of the test's own with a slide
 * converter, and what that server's screen shows in a projector's window. */
#ifndef PRESENTER_TESTS_ENDTOEND_SUPPORT_H
#define PRESENTER_TESTS_ENDTOEND_SUPPORT_H

#include "app_fixture.h"
#include "projectorprocess.h"
#include "xserver.h"

#include <Presenter/workers/localprojectors.h>
#include <Presenter/workers/remotedisplaymanager.h>

#include <Beamcore/displaystatus.h>
#include <Beamlink/beamlink.h>

#include <desktop/wintypes.h>

#include <QColor>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QRect>
#include <QStandardPaths>

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>
#include <unistd.h>

namespace presentertest {

inline constexpr int kDeadlineMs = 60000;

/* Two projector programs side by side on an X server, each window at a place of its own (areas:
 * where each shows on the screen), with a client of the test's own that reads what each reports. */
struct SideBySideProjectors {
    SideBySideProjectors(const std::string& folder, const std::vector<std::string>& environment)
        : first(folder, {"--rect", "0,0,240,320"}, environment),
          second(folder, {"--rect", "0,400,240,720"}, environment)
    {
    }
    const QRect areas[2] = {QRect(0, 0, 320, 240), QRect(400, 0, 320, 240)};
    ProjectorProcess first;
    ProjectorProcess second;
    Beamlink firstReader;
    Beamlink secondReader;
};

class PresenterEndToEnd : public AppFixture {
protected:
    // The projector added as a local display through the application's display manager, once
    // it listens; then the reading client connects beside the application's.
    void addDisplay(presenter::Presenter& app, ProjectorProcess& projector, Beamlink& reader)
    {
        ASSERT_TRUE(projector.started());
        ASSERT_TRUE(projector.waitUntilListening()) << "the projector never listened";
        presenter::RemoteDisplayRef display =
            app.displays().add(presenter::LocalProjectors::localConnection(projector.port()), true);
        ASSERT_NE(display, nullptr);
        ASSERT_TRUE(desktop::processEventsUntil([&] { return display->rowSnapshot()->connected; }, kDeadlineMs))
            << "the display never connected";
        ASSERT_TRUE(reader.connect(vell::VLString("127.0.0.1"), projector.port()));
    }

    // Both projectors added as local displays, each with its reader connected.
    void addDisplays(presenter::Presenter& app, SideBySideProjectors& screens)
    {
        addDisplay(app, screens.first, screens.firstReader);
        if (HasFatalFailure())
            return;
        addDisplay(app, screens.second, screens.secondReader);
    }

    /* Asks the projector for its status. A projector that starts a component (the browser
     * engine, the media backend) holds its window thread, which answers every request, for tens
     * of seconds on a loaded machine: past a reply's time limit, after which the reader closed
     * its connection. The projector is busy, not gone, so the reader connects again and asks. */
    static bool readStatus(Beamlink& reader, DisplayStatus& status)
    {
        if (!reader.isConnected() && !reader.connect(reader.host(), reader.port()))
            return false;
        return reader.getDisplayStatus(status, true);
    }

    // Runs the window thread until the projector reports the text as its body text (the status
    // text a projector keeps) and the black state as given.
    static bool waitForShown(Beamlink& reader, const char* text, bool black, int deadlineMs = kDeadlineMs)
    {
        return desktop::processEventsUntil(
            [&] {
                DisplayStatus status;
                return readStatus(reader, status) && status.text() == vell::VLString(text) &&
                       status.isFlagSet(DS_BLACK) == black;
            },
            deadlineMs);
    }

    static std::string shown(Beamlink& reader)
    {
        DisplayStatus status;
        if (!readStatus(reader, status))
            return "(no status)";
        return "\"" + status.text().toUtf8() + "\"" + (status.isFlagSet(DS_BLACK) ? " black" : "");
    }

    // The operator's step onto a playlist row: F9, then Space for its first section.
    static void stepOnto(presenter::Presenter& app, int row)
    {
        app.playlistView()->select(row, presenter::GoLive::No);
        app.onKey(int(VK_F1 + 8)); // F9
        app.onKey(' ');
    }

    QTemporaryDir runtime;
};

/* The environment of a projector shown on server, with its cache in folder. The X keyboard
 * library hands strndup a buffer without a terminator, which strict string checks report
 * although strndup stops at its length; the GL driver keeps allocations in a library it unloads
 * before the leak check, which no suppression can name, and what is looked at here is windows:
 * no GL driver (as XClientScope has it). */
inline std::vector<std::string> projectorEnvironmentOn(const projectortest::XServer& server, const std::string& folder)
{
    return {"QT_QPA_PLATFORM=xcb", "DISPLAY=" + server.display(), "XDG_CACHE_HOME=" + folder + "/cache",
            "QT_XCB_GL_INTEGRATION=none",
            "ASAN_OPTIONS=detect_leaks=1:strict_string_checks=0:check_initialization_order=1"};
}

/* The environment of a projector on server that shows web pages for real, so that its screen
 * tells whether a page stayed up: the browser engine draws only with GL, and run by the
 * superuser (as the tests often are) it starts only without its sandbox, which the Projector
 * accepts when told so. The engine deletes some objects by another type than it made them
 * with and keeps allocations of its own at exit, so neither is checked here, as in the
 * Projector's own web tests. */
inline std::vector<std::string> projectorEnvironmentWithBrowserOn(const projectortest::XServer& server,
                                                                  const std::string& folder)
{
    std::vector<std::string> environment = {
        "QT_QPA_PLATFORM=xcb", "DISPLAY=" + server.display(), "XDG_CACHE_HOME=" + folder + "/cache",
        "ASAN_OPTIONS=detect_leaks=0:strict_string_checks=0:new_delete_type_mismatch=0:check_initialization_order=1"};
    if (::geteuid() == 0)
        environment.push_back("QTWEBENGINE_DISABLE_SANDBOX=1");
    return environment;
}

/* The office suite converts a presentation when it is installed; else a stand-in converter,
 * put first on the PATH of environment, writes a one-page red PDF where the suite would. False
 * when the stand-in could not be written. */
inline bool provideSlideConverter(const QTemporaryDir& folder, std::vector<std::string>& environment)
{
    if (!QStandardPaths::findExecutable(QStringLiteral("soffice")).isEmpty())
        return true;
    const QString pdf = folder.filePath(QStringLiteral("red.pdf"));
    {
        QPdfWriter writer(pdf);
        QPainter painter(&writer);
        painter.fillRect(QRect(QPoint(0, 0), QSize(writer.width(), writer.height())), Qt::red);
    }
    QDir().mkpath(folder.filePath(QStringLiteral("bin")));
    QFile script(folder.filePath(QStringLiteral("bin/soffice")));
    if (!script.open(QIODevice::WriteOnly))
        return false;
    script.write("#!/bin/sh\nout=.\nwhile [ $# -gt 1 ]; do\n  [ \"$1\" = --outdir ] && out=\"$2\"\n  shift\ndone\n"
                 "name=$(basename \"$1\")\nexec cp \"" + pdf.toUtf8() + "\" \"$out/${name%.*}.pdf\"\n");
    script.close();
    script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    environment.push_back("PATH=" + folder.filePath(QStringLiteral("bin")).toStdString() + ":" + std::getenv("PATH"));
    return true;
}

// What an X server's screen shows in one rectangle, sampled on a grid.
class ScreenSamples {
public:
    ScreenSamples(const std::string& display, QRect area) : m_display(display), m_area(area) {}

    // The colours of 8 x 6 points spread over the rectangle, inset from its edges; empty when
    // the screen could not be read.
    std::vector<QColor> take() const
    {
        std::unique_ptr<xcb_connection_t, decltype(&xcb_disconnect)> connection(
            xcb_connect(m_display.c_str(), nullptr), &xcb_disconnect);
        if (!connection || xcb_connection_has_error(connection.get()))
            return {};
        xcb_connection_t* c = connection.get();
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
        const QRect inner = m_area.adjusted(4, 4, -4, -4);
        std::unique_ptr<xcb_get_image_reply_t, decltype(&std::free)> image(
            xcb_get_image_reply(c,
                                xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, screen->root, int16_t(inner.x()),
                                              int16_t(inner.y()), uint16_t(inner.width()), uint16_t(inner.height()),
                                              ~0u),
                                nullptr),
            &std::free);
        // A screen of depth 24 comes as 32 bits a pixel: blue, green, red, unused.
        if (!image || image->depth != 24
            || xcb_get_image_data_length(image.get()) < inner.width() * inner.height() * 4)
            return {};
        const uint8_t* data = xcb_get_image_data(image.get());
        std::vector<QColor> colours;
        for (int row = 0; row < 6; ++row) {
            for (int column = 0; column < 8; ++column) {
                const int x = column * (inner.width() - 1) / 7, y = row * (inner.height() - 1) / 5;
                const uint8_t* pixel = data + (size_t(y) * inner.width() + x) * 4;
                colours.emplace_back(pixel[2], pixel[1], pixel[0]);
            }
        }
        return colours;
    }

private:
    std::string m_display;
    QRect m_area;
};

inline bool near(const QColor& a, const QColor& b)
{
    return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue()) <= 24;
}

// A colour of the projector protocol (0x00BBGGRR).
inline QColor fromDisplayColor(beamcore::Color c)
{
    return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF));
}

// The first slide, red, covers a good part of the area.
inline bool showsSlide(const std::vector<QColor>& samples)
{
    const auto red = std::count_if(samples.begin(), samples.end(), [](const QColor& c) { return near(c, Qt::red); });
    return !samples.empty() && red * 3 >= long(samples.size());
}

// The page's colour reaches every corner: nothing is drawn over the page.
inline bool showsPage(const std::vector<QColor>& samples, const QColor& page)
{
    return samples.size() == 48 && near(samples[0], page) && near(samples[7], page) && near(samples[40], page)
           && near(samples[47], page);
}

// The live picture fills the window.
inline bool showsGreen(const std::vector<QColor>& samples)
{
    return !samples.empty()
           && std::all_of(samples.begin(), samples.end(), [](const QColor& c) { return near(c, Qt::green); });
}

inline bool showsBlack(const std::vector<QColor>& samples)
{
    return !samples.empty()
           && std::all_of(samples.begin(), samples.end(), [](const QColor& c) { return near(c, Qt::black); });
}

// Most of the samples have the colour: a text over it covers a few.
inline bool mostly(const std::vector<QColor>& samples, const QColor& colour)
{
    const auto near_ = std::count_if(samples.begin(), samples.end(), [&](const QColor& c) { return near(c, colour); });
    return !samples.empty() && near_ * 4 >= long(samples.size()) * 3;
}

// The preview the display's row shows, sampled as ScreenSamples samples a screen.
inline std::vector<QColor> previewSamples(const presenter::RemoteDisplay& display)
{
    const QImage picture = display.rowSnapshot()->preview->backBuffer().getImage();
    std::vector<QColor> colours;
    if (picture.width() < 16 || picture.height() < 16)
        return colours;
    const QRect inner = picture.rect().adjusted(4, 4, -4, -4);
    for (int row = 0; row < 6; ++row)
        for (int column = 0; column < 8; ++column)
            colours.push_back(picture.pixelColor(inner.x() + column * (inner.width() - 1) / 7,
                                                 inner.y() + row * (inner.height() - 1) / 5));
    return colours;
}

inline std::string describe(const std::vector<QColor>& samples)
{
    std::string text;
    for (const QColor& c : samples)
        text += c.name().toStdString() + " ";
    return text.empty() ? "(screen not read)" : text;
}

} // namespace presentertest

#endif
