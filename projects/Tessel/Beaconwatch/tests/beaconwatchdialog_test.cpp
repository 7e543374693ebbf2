// The monitor window's list without a server: columns wide enough for what they show, and
// widths the user can still change.
#include <Beaconwatch/beaconwatchdialog.h>
#include <Beaconwatch/monitormessages.h>

#include <TesselServer/tests/tesseltestsupport.h>

#include <desktop/plaintext.h>
#include <desktop/testing/qtapptest.h>

#include <Hearth/advert.h>
#include <Hearth/appinfo.h>
#include <Trellis/qtext.h>

#include <QFontMetrics>
#include <QHeaderView>
#include <QLabel>
#include <QTableView>

#include <gtest/gtest.h>

using beaconwatch::AdvertModel;
using beaconwatch::BeaconwatchDialog;

namespace {

class BeaconwatchDialogTest : public desktop::testing::QtAppTest {};

} // namespace

TEST_F(BeaconwatchDialogTest, ColumnsFitLongValuesAndShowThemAsTooltips)
{
    BeaconwatchDialog dialog("127.0.0.1");
    dialog.show();
    dialog.controller().onConnectionState(true);

    util::VLAdvert advert = tesseltest::makeAdvert("tcp:stage-left-projector.example.org:13000", "Projector");
    advert.info(util::VLAppInfo(7, 0, "Projector", 10, 20, 300, 4000));
    advert.status(0xC10010FFu);
    advert.set("ipaddr", vell::VLString("fd12:3456:789a:bcde:f012:3456:789a:bcde"));
    dialog.controller().onNotification(beaconwatch::kAdvertAdded, advert);

    const QTableView& list = dialog.list();
    const AdvertModel& model = dialog.controller().model();
    ASSERT_EQ(model.rowCount(), 1);
    const QFontMetrics metrics(list.font());
    for (int column : {AdvertModel::ColVersion, AdvertModel::ColStatus, AdvertModel::ColIpAddr,
                       AdvertModel::ColConnection}) {
        const QString text = model.data(model.index(0, column)).toString();
        SCOPED_TRACE(text.toStdString());
        EXPECT_GE(list.columnWidth(column), metrics.horizontalAdvance(text));
        EXPECT_EQ(model.data(model.index(0, column), Qt::ToolTipRole).toString(), desktop::plainToolTip(text));
        // The user can drag the column's edge.
        EXPECT_EQ(list.horizontalHeader()->sectionResizeMode(column), QHeaderView::Interactive);
    }

    // A width the user chose stays when another row arrives that fits it.
    const_cast<QTableView&>(list).setColumnWidth(AdvertModel::ColIpAddr, 900);
    util::VLAdvert other = tesseltest::makeAdvert("tcp:b:1", "Other");
    other.set("ipaddr", vell::VLString("127.0.0.1"));
    dialog.controller().onNotification(beaconwatch::kAdvertAdded, other);
    EXPECT_EQ(list.columnWidth(AdvertModel::ColIpAddr), 900);
}

TEST_F(BeaconwatchDialogTest, StatusLineShowsTheHostNameAsTyped)
{
    const QString host = QStringLiteral("<h1 style='color:red'>BIG RED</h1>");
    BeaconwatchDialog dialog(trellis::toVLString(host));
    dialog.controller().onConnectionState(false);
    const auto* status = dialog.findChild<QLabel*>(QStringLiteral("status"));
    ASSERT_NE(status, nullptr);
    EXPECT_EQ(status->text(), QStringLiteral("Service on %1 not reachable").arg(host));
    EXPECT_EQ(status->textFormat(), Qt::PlainText);
}
