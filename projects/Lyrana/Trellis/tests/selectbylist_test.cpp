// The select-by-list dialog: rows split at the separators, OK only with a selection, the
// chosen index, Cancel.
#include <QPushButton>
#include <QTest>

#include <Trellis/selectbylist.h>
#include <Trellis/trellisbase.h>
#include <desktop/testing/qtapptest.h>

#include "modaldriver.h"
#include "texts.h"

namespace {

using vell::VLString;
using vell::VLStringArray;

class SelectByListTest : public desktop::testing::QtAppTest {};

void clickRow(CColorListCtrl* list, int row)
{
    const QRect rect = list->visualRect(list->model()->index(row, 0));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, rect.center());
}

TEST_F(SelectByListTest, OkReturnsTheClickedRowAfterSplittingAtTheSeparators)
{
    const struct {
        const char* separators;
        const char* thirdCell;
    } cases[] = {{"|", "1,2"}, {"|,", "1"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.separators);
        bool okEnabledBefore = true;
        int columns = 0;
        QString title, secondCell, thirdCell;
        ModalDriver driver([&](QWidget* modal) {
            auto* dialog = dynamic_cast<SelectByListDialog*>(modal);
            ASSERT_NE(dialog, nullptr);
            CColorListCtrl* list = dialog->list();
            title = dialog->windowTitle();
            okEnabledBefore = dialog->okButton()->isEnabled();
            columns = list->GetColumnCount();
            thirdCell = list->GetItemText(0, 2);
            secondCell = list->GetItemText(1, 1);
            // Double-clicking empty space does nothing.
            QTest::mouseDClick(list->viewport(), Qt::LeftButton, Qt::NoModifier,
                               QPoint(5, list->viewport()->height() - 3));
            clickRow(list, 1);
            QTest::mouseClick(dialog->okButton(), Qt::LeftButton);
        });
        int selected = 99;
        const int result = theTrellisBase.dlgSelectByList(
            VLString("Select Cuecaller"), texts({"Name", "Host", "Port|right"}),
            texts({"alpha|one|1,2", "beta|two|3"}), VLString(c.separators), selected, nullptr);
        EXPECT_TRUE(driver.ran());
        EXPECT_EQ(result, IDOK);
        EXPECT_EQ(selected, 1);
        EXPECT_FALSE(okEnabledBefore);
        EXPECT_EQ(columns, 3);
        EXPECT_EQ(thirdCell, QString::fromUtf8(c.thirdCell));
        EXPECT_EQ(secondCell, QStringLiteral("two"));
        EXPECT_EQ(title, QStringLiteral("Select Cuecaller"));
    }
}

TEST_F(SelectByListTest, CancelGivesMinusOne)
{
    ModalDriver driver([](QWidget* modal) { qobject_cast<QDialog*>(modal)->reject(); });
    int selected = 5;
    EXPECT_EQ(theTrellisBase.dlgSelectByList(VLString("T"), texts({"A"}), texts({"x", "y"}), VLString("|"),
                                             selected, nullptr),
              IDCANCEL);
    EXPECT_EQ(selected, -1);
}

TEST_F(SelectByListTest, PromptLineIsBlankAndRowColoursApply)
{
    SelectByListDialog dialog;
    dialog.columns().add(VLString("A"));
    SelectByListRow row;
    row.values.emplace_back(VLString("red"));
    row.textColor = 0x0000FF;
    dialog.rows().push_back(row);
    dialog.show();
    EXPECT_EQ(dialog.list()->GetItemCount(), 1);
    EXPECT_EQ(dialog.list()->GetRow(0)->GetTextColor(true), 0x0000FFu);
    EXPECT_TRUE(dialog.list()->GetFlags() & LCF_FULLROWSELECT);
    EXPECT_EQ(dialog.get(), 0);
    dialog.close();
}

} // namespace
