// The font, transition and image dialogs offscreen: OK writes the chosen values, Cancel
// leaves them, an absurd size is refused, and the library object's modal calls.
#include <BeamcoreUi/beamcore.h>
#include <BeamcoreUi/fontdialog.h>
#include <BeamcoreUi/transitiondialog.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <desktop/offscreenapp.h>
#include <desktop/testing/modaldriver.h>
#include <desktop/testing/qtapptest.h>

#include "displaytesting.h"

using vell::VLString;

namespace {

template <typename T>
T* child(QWidget& dialog, const char* name)
{
    T* widget = dialog.findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(widget, nullptr) << name;
    return widget;
}

QPushButton* button(QDialog& dialog, QDialogButtonBox::StandardButton which)
{
    return dialog.findChild<QDialogButtonBox*>()->button(which);
}

/* Runs action on the modal dialog once it is up (from inside exec); the shared modal watch
 * fails the test when none shows. */
void whenModal(std::function<void(QWidget&)> action)
{
    desktop::testing::onNextModal<QWidget>([action](QWidget* modal) { action(*modal); });
}

class DialogsTest : public desktop::testing::QtAppTest {
protected:
    DisplayFont m_font = [] {
        DisplayFont f = beamtest::font(24, RGB(255, 255, 255), RGB(1, 2, 3));
        f.style(DF_ITALIC | 0x100);
        f.shadowXOffset(3);
        f.shadowYOffset(4);
        return f;
    }();
};

TEST_F(DialogsTest, FontDialogOkWritesTheChosenBitsSizeAndAlignment)
{
    DisplayFont font = m_font;
    FontDialog dialog(font, FONTDLG_ALIGNMENT);
    EXPECT_EQ(child<QComboBox>(dialog, "size")->currentText(), QStringLiteral("24.0"));
    child<QComboBox>(dialog, "face")->setCurrentText(QStringLiteral("Times New Roman"));
    child<QComboBox>(dialog, "size")->setCurrentText(QStringLiteral("36"));
    child<QCheckBox>(dialog, "bold")->setChecked(true);
    child<QCheckBox>(dialog, "italic")->setChecked(false);
    child<QCheckBox>(dialog, "outlined")->setChecked(true);
    child<QRadioButton>(dialog, "alignCentre")->click();
    child<QRadioButton>(dialog, "alignBottom")->click();
    EXPECT_EQ(font, m_font) << "nothing is written before OK";
    QTest::mouseClick(button(dialog, QDialogButtonBox::Ok), Qt::LeftButton);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(font.name(), VLString("Times New Roman"));
    EXPECT_EQ(font.size(), 36.0);
    EXPECT_EQ(font.style(), DF_BOLD | DF_OUTLINE | DF_HALIGN_CENTER | DF_VALIGN_BOTTOM | 0x100u);
    EXPECT_EQ(font.colorBackground(), RGB(1, 2, 3)) << "without option 1 the background stays";
    EXPECT_EQ(font.shadowXOffset(), 3);
    EXPECT_EQ(font.shadowYOffset(), 4);
}

TEST_F(DialogsTest, FontDialogRefusesSizesOutsideTheSaneRange)
{
    for (const char* size : {"5000", "0", "-3", "abc", "nan"}) {
        DisplayFont font = m_font;
        FontDialog dialog(font, 0);
        child<QComboBox>(dialog, "size")->setCurrentText(QString::fromLatin1(size));
        EXPECT_FALSE(button(dialog, QDialogButtonBox::Ok)->isEnabled()) << size;
        EXPECT_TRUE(child<QLabel>(dialog, "sizeError")->isVisibleTo(&dialog)) << size;
        dialog.accept();
        EXPECT_NE(dialog.result(), QDialog::Accepted) << size;
        EXPECT_EQ(font, m_font) << size;
    }
}

TEST_F(DialogsTest, FontDialogShadowBoxesFollowTheCheckAndKeepTheirValues)
{
    DisplayFont font = m_font;
    font.setStyle(DF_SHADOW, true);
    FontDialog dialog(font, FONTDLG_BACKGROUND);
    QLineEdit* x = child<QLineEdit>(dialog, "shadowX");
    EXPECT_TRUE(x->isEnabled());
    x->setText(QStringLiteral("7"));
    child<QCheckBox>(dialog, "shadow")->setChecked(false);
    EXPECT_FALSE(x->isEnabled());
    dialog.accept();
    EXPECT_FALSE(font.isStyleSet(DF_SHADOW));
    EXPECT_EQ(font.shadowXOffset(), 7);
    EXPECT_FALSE(child<QRadioButton>(dialog, "alignLeft")->isVisibleTo(&dialog)) << "no alignment without option 2";
}

TEST_F(DialogsTest, FontDialogSampleDrawsAFontWithExtremeShadowOffsets)
{
    // A font read from a file or a peer may carry any 32-bit offsets.
    for (const int32_t offset : {INT32_MAX, INT32_MIN}) {
        DisplayFont font = m_font;
        font.style(DF_SHADOW | DF_OUTLINE);
        font.shadowXOffset(offset);
        font.shadowYOffset(offset);
        FontDialog dialog(font, 0);
        EXPECT_FALSE(dialog.grab().isNull()) << offset;
        dialog.accept();
        EXPECT_EQ(font.shadowXOffset(), offset) << "the offsets are kept as they are";
    }
}

TEST_F(DialogsTest, CancelLeavesFontAndTransitionUnchanged)
{
    DisplayFont font = m_font;
    FontDialog fontDialog(font, 3);
    child<QCheckBox>(fontDialog, "bold")->setChecked(true);
    QTest::mouseClick(button(fontDialog, QDialogButtonBox::Cancel), Qt::LeftButton);
    EXPECT_EQ(font, m_font);

    DisplayTransition transition(TRANSITION_FADE, 400);
    TransitionDialog transitionDialog(transition);
    child<QRadioButton>(transitionDialog, "none")->click();
    QTest::mouseClick(button(transitionDialog, QDialogButtonBox::Cancel), Qt::LeftButton);
    EXPECT_EQ(transition, DisplayTransition(TRANSITION_FADE, 400));
}

TEST_F(DialogsTest, TransitionDialogWritesTypeAndDurationOnOk)
{
    DisplayTransition transition;
    TransitionDialog dialog(transition);
    QLineEdit* duration = child<QLineEdit>(dialog, "duration");
    EXPECT_FALSE(duration->isEnabled());
    child<QRadioButton>(dialog, "fade")->click();
    EXPECT_TRUE(duration->isEnabled());
    duration->setText(QStringLiteral("750"));
    QTest::mouseClick(button(dialog, QDialogButtonBox::Ok), Qt::LeftButton);
    EXPECT_EQ(transition, DisplayTransition(TRANSITION_FADE, 750));

    // "No transition effect" keeps the duration that was typed.
    TransitionDialog again(transition);
    child<QRadioButton>(again, "none")->click();
    again.accept();
    EXPECT_EQ(transition, DisplayTransition(TRANSITION_NONE, 750));
}

TEST_F(DialogsTest, LibraryObjectRunsTheDialogsModally)
{
    DisplayFont font = m_font;
    whenModal([](QWidget& dialog) {
        child<QCheckBox>(dialog, "bold")->setChecked(true);
        static_cast<QDialog&>(dialog).accept();
    });
    EXPECT_EQ(theBeamcore.dlgEditFont(font, 2, nullptr), BEAMCORE_IDOK);
    EXPECT_TRUE(font.isStyleSet(DF_BOLD));

    DisplayTransition transition;
    whenModal([](QWidget& dialog) { static_cast<QDialog&>(dialog).reject(); });
    EXPECT_EQ(theBeamcore.dlgEditTransition(transition, nullptr), BEAMCORE_IDCANCEL);
}

TEST_F(DialogsTest, ImageDialogOffersTheImageTypesAndStoresTheChosenPath)
{
    const QStringList filters = Beamcore::imageFilters();
    ASSERT_EQ(filters.size(), 5);
    EXPECT_EQ(filters[2], QStringLiteral("JPG Images (*.jpg)"));

    QTemporaryDir folder;
    const QString jpg = folder.filePath(QStringLiteral("dove.jpg"));
    beamtest::writeSolidImage(jpg, 4, 4, Qt::white);
    beamtest::writeSolidImage(folder.filePath(QStringLiteral("cross.png")), 4, 4, Qt::white);

    VLString path;
    whenModal([&](QWidget& modal) {
        auto& dialog = static_cast<QFileDialog&>(modal);
        dialog.setDirectory(folder.path());
        dialog.selectNameFilter(filters[2]);
        desktop::testing::typeFileName(&dialog, jpg);
        static_cast<QDialog&>(dialog).accept();
    });
    EXPECT_EQ(theBeamcore.dlgSelectImage(path, nullptr), BEAMCORE_IDOK);
    EXPECT_EQ(path, VLString(jpg.toStdU16String()));

    VLString unchanged("/kept.png");
    whenModal([](QWidget& dialog) { static_cast<QDialog&>(dialog).reject(); });
    EXPECT_EQ(theBeamcore.dlgSelectImage(unchanged, nullptr), BEAMCORE_IDCANCEL);
    EXPECT_EQ(unchanged, VLString("/kept.png"));
}

} // namespace
