// The extended list (columns, formats, state images) and the image list by resource id.
#include <QDir>
#include <QImage>
#include <QTemporaryDir>

#include <Trellis/imagelistex.h>
#include <Trellis/listctrlex.h>
#include <Trellis/trellisbase.h>
#include <desktop/testing/qtapptest.h>

namespace {

using vell::VLString;
using vell::VLStringArray;

// Checks the list control and the image list by changing real objects and reading them back
// through their getters. The first test carries one list through column, format and row changes,
// so its later checks rest on the earlier steps. The second writes numbered PNG files, registers
// their folder with the process-wide ResourceChain, loads them by id and unregisters the folder at
// the end. The last paints an empty placeholder and samples a pixel.
class ListCtrlExTest : public desktop::testing::QtAppTest {};

TEST_F(ListCtrlExTest, ColumnsStateImagesAndFormats)
{
    CListCtrlEx list;
    VLStringArray first;
    first.add(VLString("A"));
    first.add(VLString("B|right"));
    list.SetColumns(first);
    EXPECT_EQ(list.GetColumnCount(), 2);
    QString title;
    ASSERT_TRUE(list.GetColumn(1, &title, nullptr));
    EXPECT_EQ(title, QStringLiteral("B|right")); // no alignment words here
    VLStringArray second;
    second.add(VLString("X"));
    // SetColumns replaces the columns instead of appending: two columns become one, and the
    // header's own count has to follow.
    list.SetColumns(second);
    EXPECT_EQ(list.GetColumnCount(), 1);
    EXPECT_EQ(list.GetHeaderColumnCount(), 1);

    list.SetColumnFormatBits(0, LVCFMT_RIGHT);
    // With the Windows values RIGHT is 1 and CENTER is 2, so bits merely merged would give 3 and
    // fail the check: the new alignment must replace the old one.
    list.SetColumnFormat(0, LVCFMT_CENTER);
    int format = -1;
    list.GetColumn(0, nullptr, &format);
    EXPECT_EQ(format & LVCFMT_JUSTIFYMASK, LVCFMT_CENTER);
    // A format of 0 carries no justify bits and leaves the column centred.
    list.SetColumnFormat(0, 0);
    list.GetColumn(0, nullptr, &format);
    EXPECT_EQ(format & LVCFMT_JUSTIFYMASK, LVCFMT_CENTER);

    const int row = list.Add(VLString("item"), 2, -1, nullptr, true);
    EXPECT_EQ(list.GetItemImage(row), 2);
    EXPECT_EQ(list.GetStateImage(row), -1);
    EXPECT_TRUE(list.IsItemSelected(row));
    list.SetStateImage(row, 0);
    EXPECT_EQ(list.GetStateImage(row), 0);
    list.SetStateImage(row, -1);
    EXPECT_EQ(list.GetStateImage(row), -1);
}

TEST_F(ListCtrlExTest, ImageListRemembersIdsAndIcons)
{
    QTemporaryDir module;
    ASSERT_TRUE(module.isValid());
    ASSERT_TRUE(QDir(module.path()).mkpath(QStringLiteral("icon")));
    QImage icon(16, 16, QImage::Format_ARGB32);
    icon.fill(Qt::red);
    for (int id : {7001, 7003})
        ASSERT_TRUE(icon.save(module.path() + QStringLiteral("/icon/%1.png").arg(id)));
    ResourceChain::instance().addModule(QStringLiteral("listctrlex-test"), module.path(),
                                        ResourceChain::Position::ProgramFirst);

    CImageListEx images;
    EXPECT_EQ(images.IdOf(0), 0u);
    EXPECT_EQ(images.Add(7001u), 0);
    // One added id makes a table of nine slots. Index 8 lies inside it but unset, index 100 lies
    // outside, and both read as 0.
    EXPECT_EQ(images.idTableSize(), 9);
    EXPECT_EQ(images.IdOf(0), 7001u);
    EXPECT_EQ(images.IdOf(8), 0u);
    EXPECT_EQ(images.IdOf(100), 0u);
    // 7002 has no file, so AddAll returns false, yet 7003 before it stays added. The 0 ends the
    // array.
    const UINT ids[] = {7003, 7002, 0};
    EXPECT_FALSE(images.AddAll(ids));
    EXPECT_EQ(images.GetImageCount(), 2);
    EXPECT_EQ(images.IndexOf(7003u), 1);
    EXPECT_EQ(images.IndexOf(7002u), -1);
    const QIcon extra(QPixmap::fromImage(icon));
    const int at = images.Add(extra);
    EXPECT_EQ(images.IndexOf(extra), at);
    EXPECT_EQ(images.IdOf(at), 0u);
    EXPECT_FALSE(images.HandleOf(at).isNull());
    EXPECT_TRUE(images.HandleOf(50).isNull());

    ResourceChain::instance().removeModule(QStringLiteral("listctrlex-test"));
}

TEST_F(ListCtrlExTest, PlaceholderPaintsWhite)
{
    CExListCtrl placeholder;
    placeholder.resize(120, 40);
    const QImage image = placeholder.grab().toImage();
    EXPECT_EQ(image.pixelColor(110, 35), QColor(Qt::white));
}

} // namespace
