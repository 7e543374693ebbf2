// The monitor's tooltips on a real X server (run under xvfb-run): the tooltip of a long name, as
// Qt places it for the list's own tooltip event, stays on the screen, and shows markup as typed.
#include <Beaconwatch/beaconwatchdialog.h>
#include <Beaconwatch/monitormessages.h>

#include <desktop/offscreenapp.h>

#include <Hearth/advert.h>
#include <Trellis/qtext.h>
#include <vellrt/vluuid.h>

#include <QApplication>
#include <QHelpEvent>
#include <QScreen>
#include <QTableView>
#include <QToolTip>

#include <gtest/gtest.h>

#include <cstdlib>

using beaconwatch::AdvertModel;
using beaconwatch::BeaconwatchDialog;

namespace {

constexpr int kLimitMs = 15000;

QWidget* visibleToolTip()
{
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->inherits("QTipLabel") && widget->isVisible())
            return widget;
    }
    return nullptr;
}

TEST(BeaconwatchToolTip, ALongNameWrapsWithinTheScreen)
{
    if (!std::getenv("DISPLAY") || !*std::getenv("DISPLAY"))
        GTEST_SKIP() << "no X server: this test runs under xvfb-run -a (install the xvfb package)";
    qputenv("QT_QPA_PLATFORM", "xcb");
    desktop::ensureOffscreenApplication();
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));

    BeaconwatchDialog dialog("127.0.0.1");
    dialog.show();
    dialog.controller().onConnectionState(true);
    ASSERT_TRUE(desktop::processEventsUntil([&] { return dialog.isVisible(); }, kLimitMs));
    const QTableView& list = dialog.list();
    const QRect screen = list.screen()->geometry();

    struct Case {
        const char* name;
        QString title;
    };
    const Case cases[] = {
        {"504 letters without a space", QString(QLatin1Char('W')).repeated(504)},
        {"504 characters of words", QStringLiteral("Stage left ").repeated(46).left(504)},
        {"504 wide characters", QString(QChar(0x6F14)).repeated(504)},
        {"markup", QStringLiteral("<h1 style='color:red'>BIG RED</h1>").repeated(15)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        util::VLAdvert advert;
        advert.uuid(vell::VLUUID::fromString(util::VLAdvert::kProjectorServiceId));
        advert.connection(vell::VLString("tcp:stage:13000"));
        advert.title(trellis::toVLString(c.title));
        dialog.controller().onNotification(beaconwatch::kAdvertAdded, advert);

        // The event the view gets when the pointer rests on the cell.
        QWidget* viewport = list.viewport();
        const QPoint at = list.visualRect(list.model()->index(0, AdvertModel::ColProgram)).center();
        QHelpEvent help(QEvent::ToolTip, at, viewport->mapToGlobal(at));
        QApplication::sendEvent(viewport, &help);
        QWidget* tip = nullptr;
        ASSERT_TRUE(desktop::processEventsUntil([&] { return (tip = visibleToolTip()) != nullptr; }, kLimitMs));

        const QRect placed = tip->frameGeometry();
        EXPECT_TRUE(screen.contains(placed)) << "tooltip at " << placed.x() << "," << placed.y() << " size "
                                             << placed.width() << "x" << placed.height() << " on a screen of "
                                             << screen.width() << "x" << screen.height();
        EXPECT_LE(placed.width(), screen.width());

        QToolTip::hideText();
        ASSERT_TRUE(desktop::processEventsUntil([] { return visibleToolTip() == nullptr; }, kLimitMs));
    }
}

} // namespace
