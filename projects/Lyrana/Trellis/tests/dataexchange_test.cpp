// Dialog data exchange: round trips, validation failures and the typing limit.
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTest>

#include <Trellis/dataexchange.h>
#include <desktop/testing/qtapptest.h>

namespace {

using vell::VLString;

// Moves values between variables and real Qt widgets in both directions through the DDX functions.
// A CDataExchange built with false loads variables into controls, one built with true saves
// control contents into variables, and the DDX calls find their control by the id that
// SetControlId gave it. A save also carries the outcome of validation, read through failed(),
// failMessage() and failControl(). Widgets are made anew in each test, so no value or typing limit
// passes from one to the next.
class DataExchangeTest : public desktop::testing::QtAppTest {};

constexpr int kEdit = 1000;

/* A dialog with one edit. */
struct EditDialog {
    // Has to stand before edit: members are initialised in order of declaration, and edit takes
    // this widget as its parent. The parent also deletes the edit.
    QWidget dialog;
    QLineEdit* edit = new QLineEdit(&dialog);
    EditDialog() { SetControlId(edit, kEdit); }
};

TEST_F(DataExchangeTest, NumbersRoundTripAndReportBadInput)
{
    // The less obvious rows: blanks around a number are accepted (" -7 "), a number followed by
    // other text is not ("4x"), 99999999999 is beyond the range of int, and "inf" is refused
    // although it names a floating-point value.
    const struct {
        const char* text;
        int kind; // 0 int, 1 unsigned, 2 double
        bool ok;
        double value;
    } cases[] = {
        {"42", 0, true, 42},        {" -7 ", 0, true, -7},     {"4x", 0, false, 0},
        {"", 0, false, 0},          {"99999999999", 0, false, 0}, {"12", 1, true, 12},
        {"-1", 1, false, 0},        {"3.25", 2, true, 3.25},   {"abc", 2, false, 0},
        {"1e3", 2, true, 1000},     {"inf", 2, false, 0},
    };
    // Indexed by kind, so the order has to stay int, unsigned, double.
    const char16_t* messages[] = {kMsgEnterInteger, kMsgEnterPositiveInteger, kMsgEnterNumber};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EditDialog d;
        d.edit->setText(QString::fromUtf8(c.text));
        CDataExchange dx(&d.dialog, true);
        // Start values that no row expects as its result, so an untouched variable can be told
        // from one that a failure set to 0.
        int i = -100;
        unsigned u = 100;
        double v = -100;
        if (c.kind == 0)
            DDX_Text(&dx, kEdit, i);
        else if (c.kind == 1)
            DDX_Text(&dx, kEdit, u);
        else
            DDX_Text(&dx, kEdit, v);
        EXPECT_EQ(dx.failed(), !c.ok);
        if (!c.ok) {
            EXPECT_EQ(dx.failMessage(), QString::fromUtf16(messages[c.kind]));
            EXPECT_EQ(dx.failControl(), d.edit);
            // A failed value leaves the variable alone.
            EXPECT_EQ(i, -100);
            EXPECT_EQ(u, 100u);
            EXPECT_EQ(v, -100);
        } else if (c.kind == 0) {
            EXPECT_EQ(i, int(c.value));
        } else if (c.kind == 1) {
            EXPECT_EQ(u, unsigned(c.value));
        } else {
            EXPECT_DOUBLE_EQ(v, c.value);
        }
    }
    EditDialog d;
    // One load object serves several calls; the int below replaces the text that the double left
    // in the same edit.
    CDataExchange load(&d.dialog, false);
    double value = 2.5;
    DDX_Text(&load, kEdit, value);
    // A double is written with six decimals, so 2.5 shows as 2.500000.
    EXPECT_EQ(d.edit->text(), QStringLiteral("2.500000"));
    int number = -12;
    DDX_Text(&load, kEdit, number);
    EXPECT_EQ(d.edit->text(), QStringLiteral("-12"));
}

TEST_F(DataExchangeTest, LongStoredValueStaysWholeUnderASmallMaximum)
{
    EditDialog d;
    VLString value("twelve chars");
    CDataExchange load(&d.dialog, false);
    // The maximum of 5 is below the 12 characters already stored. It must not cut the text on its
    // way into the edit, or a plain OK would shorten stored data.
    DDX_Text(&load, kEdit, value, 5);
    EXPECT_EQ(d.edit->text(), QStringLiteral("twelve chars"));
    EXPECT_EQ(value, VLString("twelve chars"));
    // OK without an edit keeps the whole value.
    CDataExchange save(&d.dialog, true);
    DDX_Text(&save, kEdit, value, 5);
    EXPECT_EQ(value, VLString("twelve chars"));
    EXPECT_FALSE(save.failed());
    // Typing cannot make it longer; shortening it makes room down to the limit only.
    d.edit->end(false);
    QTest::keyClicks(d.edit, QStringLiteral("xy"));
    EXPECT_EQ(d.edit->text(), QStringLiteral("twelve chars"));
    // With everything deleted there is room for five characters again, so of the eight letters
    // typed a to e stay and f, g and h are dropped.
    d.edit->selectAll();
    QTest::keyClick(d.edit, Qt::Key_Delete);
    QTest::keyClicks(d.edit, QStringLiteral("abcdefgh"));
    EXPECT_EQ(d.edit->text(), QStringLiteral("abcde"));
}

TEST_F(DataExchangeTest, MaximumLimitsTypingAndZeroMeansNoLimit)
{
    const struct {
        int maximum;
        const char* typed;
        const char* shown;
    } cases[] = {{5, "abcdefgh", "abcde"}, {0, "abcdefgh", "abcdefgh"}, {-1, "abcdefgh", "abcdefgh"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.maximum);
        EditDialog d;
        VLString value;
        CDataExchange load(&d.dialog, false);
        // The empty value is loaded first so that the maximum reaches the edit before a key is
        // typed; the save then reads back what the typing left.
        DDX_Text(&load, kEdit, value, c.maximum);
        QTest::keyClicks(d.edit, QString::fromUtf8(c.typed));
        CDataExchange save(&d.dialog, true);
        DDX_Text(&save, kEdit, value, c.maximum);
        EXPECT_EQ(value, VLString(c.shown));
    }
}

TEST_F(DataExchangeTest, LoadingTheSameTextSendsNoChange)
{
    EditDialog d;
    d.edit->setText(QStringLiteral("same"));
    // Attached after the first setText, so that change is not counted.
    QSignalSpy changes(d.edit, &QLineEdit::textChanged);
    VLString value("same");
    CDataExchange load(&d.dialog, false);
    DDX_Text(&load, kEdit, value);
    EXPECT_EQ(changes.count(), 0);
    value = VLString("other");
    DDX_Text(&load, kEdit, value);
    // The spy is not cleared in between, so this total of 1 belongs to the second load alone.
    EXPECT_EQ(changes.count(), 1);
    VLString read;
    GetWindowTextW(d.edit, read);
    EXPECT_EQ(read, VLString("other"));
    // A missing control changes nothing.
    CDataExchange save(&d.dialog, true);
    DDX_Text(&save, 4242, value);
    EXPECT_EQ(value, VLString("other"));
}

TEST_F(DataExchangeTest, LabelsShowTheirTextAsItIsNeverAsMarkup)
{
    QWidget dialog;
    auto* label = new QLabel(&dialog);
    constexpr int kLabel = 1001;
    SetControlId(label, kLabel);
    VLString value("<h1 style='color:red'>BIG RED</h1> & co");
    CDataExchange load(&dialog, false);
    DDX_Text(&load, kLabel, value);
    // A QLabel starts with Qt::AutoText, under which this value would be taken for rich text, so
    // the load has to switch the format as well as set the text.
    EXPECT_EQ(label->textFormat(), Qt::PlainText);
    EXPECT_EQ(label->text(), QStringLiteral("<h1 style='color:red'>BIG RED</h1> & co"));
}

TEST_F(DataExchangeTest, ChecksRadiosAndComboBoxesRoundTrip)
{
    QWidget dialog;
    auto* check = new QCheckBox(&dialog);
    SetControlId(check, 10);
    QRadioButton* radios[3];
    for (int i = 0; i < 3; ++i) {
        // Radio buttons under one parent exclude each other. The group is addressed by the id of
        // its first button, and its value is the position counted from 0: 2 stands for id 22.
        radios[i] = new QRadioButton(&dialog);
        SetControlId(radios[i], 20 + i);
    }
    auto* combo = new QComboBox(&dialog);
    combo->addItems({QStringLiteral("Red"), QStringLiteral("Green"), QStringLiteral("Blue")});
    SetControlId(combo, 30);

    int checked = 1, radio = 2, index = 1;
    VLString colour("Blu");
    CDataExchange load(&dialog, false);
    DDX_Check(&load, 10, checked);
    DDX_Radio(&load, 20, radio);
    DDX_CBIndex(&load, 30, index);
    EXPECT_TRUE(check->isChecked());
    EXPECT_TRUE(radios[2]->isChecked());
    EXPECT_EQ(combo->currentIndex(), 1);
    // The beginning of an item is enough to select it: "Blu" finds "Blue" at index 2, replacing
    // the index 1 loaded before.
    DDX_CBString(&load, 30, colour);
    EXPECT_EQ(combo->currentIndex(), 2);

    // Every control is moved away from its loaded value, so the save passes only if it really
    // reads the widgets.
    check->setChecked(false);
    radios[0]->setChecked(true);
    combo->setCurrentIndex(0);
    CDataExchange save(&dialog, true);
    DDX_Check(&save, 10, checked);
    DDX_Radio(&save, 20, radio);
    DDX_CBIndex(&save, 30, index);
    DDX_CBString(&save, 30, colour);
    EXPECT_EQ(checked, 0);
    EXPECT_EQ(radio, 0);
    EXPECT_EQ(index, 0);
    EXPECT_EQ(colour, VLString("Red"));

    // Loading -1 clears the group.
    radio = -1;
    // Qt ignores setChecked(false) on the checked button of an exclusive group. Button 0 is still
    // checked here, so the load needs more than unchecking each button in turn.
    CDataExchange clear(&dialog, false);
    DDX_Radio(&clear, 20, radio);
    for (QRadioButton* r : radios)
        EXPECT_FALSE(r->isChecked());
}

} // namespace
