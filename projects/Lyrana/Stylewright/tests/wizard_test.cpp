// The display profile wizard, offscreen with the colour dialog and the refusal report replaced:
// round trips, target and flag bits, transpose and key pages, use-default, Cancel and unshown
// pages, text styles written back only where changed, and refused sizes, fade times and names.
#include <functional>
#include <memory>

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <Cantica/songdisplayprofile.h>
#include <Trellis/dataexchange.h>
#include <Trellis/qtext.h>
#include <desktop/testing/qtapptest.h>

#include "../wizard/editprofilewizard.h"
#include "../wizard/editprofilewizardchords.h"
#include "../wizard/editprofilewizarddisplay.h"
#include "../wizard/editprofilewizardgeneral.h"
#include "../wizard/editprofilewizardtextstyles.h"

namespace {

using cantica::SongDisplayProfile;
using vell::VLString;

// These values are the positions in which EditProfileWizard's constructor adds its pages. GetPage
// and SetActivePage take them as indices, so a page moved there has to move here too.
enum PageIndex { General = 0, Display = 1, Chords = 2, TextStyles = 3, LineColors = 4 };

// Each test gets its own fixture and so its own profile. The wizard is declared last so that it is
// destroyed first, while the profile it points to and the members its lambdas use still exist.
class WizardTest : public desktop::testing::QtAppTest {
public:
    SongDisplayProfile profile;
    std::vector<QString> refusals;
    // The replaced colour dialog reads this when a button is clicked, so a test can set a new
    // value between two clicks.
    DWORD nextColor = 0x112233;
    std::unique_ptr<EditProfileWizard> wizard;

    void SetUp() override
    {
        profile.create("Fixture", "Fixture Title", 3, 0xF33, 18.0, 0.0, false, false, false);
    }
    /* Opens the wizard (offscreen) and shows the given pages in turn. */
    void open(std::initializer_list<int> pages = {})
    {
        // A second call replaces the sheet of the first, and the new one loads the profile as the
        // earlier OK left it.
        wizard = std::make_unique<EditProfileWizard>(&profile, nullptr, [this](DWORD& color, QWidget*) {
            color = nextColor;
            return true;
        });
        wizard->setFailureReporter([this](const QString& message) { refusals.push_back(message); });
        // Tests that call open() without pages count on this to activate the first page, General,
        // which then writes back on OK.
        wizard->show();
        // Activating a page sets its m_shown, so the list decides which further pages write back.
        // A failed assertion here ends only open, not the test that called it.
        for (int page : pages)
            ASSERT_TRUE(wizard->SetActivePage(page));
    }
    // Gives false when a page refuses a value, because the sheet then stays open with result 0.
    bool pressOk()
    {
        wizard->PressOK();
        const bool accepted = wizard->result() == QDialog::Accepted;
        wizard->hide();
        return accepted;
    }
    // Ids are unique only within a page: 1067 is a note name on Chords, "Shrink to Fit" on Display
    // and a colour button on LineColors. That is why a lookup names its page as well.
    QWidget* control(int page, int id) { return GetDlgItem(wizard->GetPage(page), id); }
    QComboBox* combo(int page, int id) { return qobject_cast<QComboBox*>(control(page, id)); }
    QCheckBox* check(int page, int id) { return qobject_cast<QCheckBox*>(control(page, id)); }
    void type(int page, int id, const QString& text)
    {
        auto* edit = qobject_cast<QLineEdit*>(control(page, id));
        ASSERT_NE(edit, nullptr) << id;
        edit->setText(text);
        // QLineEdit emits textEdited only for user input, not for setText, so the signal that
        // connectControls listens to is sent by hand.
        emit edit->textEdited(text);
    }
    void choose(QComboBox* box, int index)
    {
        box->setCurrentIndex(index);
        // Setting the index in code does not emit activated, yet the key list and the capo list do
        // their work on that signal.
        emit box->activated(index);
    }
};

TEST_F(WizardTest, EveryPageShownAndUntouchedChangesNothing)
{
    // Styles with bits and bounds the page does not show.
    profile.style(2).styleBits(cantica::kStyleBold | 4 | 8);
    profile.style(5).minPointSize(7.5);
    profile.style(5).maxPointSize(33.0);
    profile.flags(profile.flags() | SongDisplayProfile::kSeveralPagesWhenPrinting | 0x100000);
    // Taken after the bits and sizes above are set, so the comparison also covers values that have
    // no control, such as kSeveralPagesWhenPrinting, which is absent from kFlagBoxes.
    const VLString before = profile.saveToText();
    open({Display, Chords, TextStyles, LineColors, General});
    ASSERT_TRUE(pressOk());
    EXPECT_TRUE(refusals.empty());
    EXPECT_EQ(profile.saveToText(), before);
}

TEST_F(WizardTest, CancelLeavesTheProfileUnchanged)
{
    const VLString before = profile.saveToText();
    open({General, Display});
    type(General, 1063, QStringLiteral("Other title"));
    // click() toggles the box and emits clicked as a user would, so the page is marked modified
    // before Cancel.
    check(Display, 1049)->click();
    wizard->PressCancel();
    EXPECT_EQ(profile.saveToText(), before);
}

TEST_F(WizardTest, APageNeverShownWritesNothing)
{
    open();
    // The member is set directly because a SaveData run by mistake would write it to the profile.
    // The page's OnOK has to return early for the two checks below to hold.
    auto* display = static_cast<EditProfileWizardDisplay*>(wizard->GetPage(Display));
    check(Display, 1049)->setChecked(false);  // chords off, on a page the user never saw
    display->m_highlightBackground = 0x010203;
    ASSERT_TRUE(pressOk());
    EXPECT_TRUE(profile.showChords());
    EXPECT_NE(profile.highlightBackgroundColor(), 0x010203u);
}

TEST_F(WizardTest, TargetsAreWhatTheBoxesShow)
{
    struct Case {
        int stored;
        int saved;
    };
    // In numbers, a stored 96 comes back as 32 and a stored 145 as 17: bits 64 and 128 are dropped
    // on OK even though nobody touched a box.
    const Case cases[] = {{32, 32}, {32 | 64, 32}, {1 | 16 | 128, 1 | 16}};
    for (const Case& c : cases) {
        profile.type(c.stored);
        open();
        ASSERT_TRUE(pressOk());
        EXPECT_EQ(profile.type(), c.saved) << "stored " << c.stored;
    }
}

TEST_F(WizardTest, FlagBitsFollowTheBoxesAndOthersStay)
{
    // This replaces the flags set by create, so the start is known: Chords on, Header off. The two
    // clicks swap those, and the other two bits must survive because SaveData sets one bit per
    // box.
    profile.flags(SongDisplayProfile::kShowChords | SongDisplayProfile::kSeveralPagesWhenPrinting | 0x200000);
    open({Display});
    check(Display, 1049)->click();  // Chords off
    check(Display, 1052)->click();  // Header on
    ASSERT_TRUE(pressOk());
    EXPECT_EQ(profile.flags(), SongDisplayProfile::kShowHeader | SongDisplayProfile::kSeveralPagesWhenPrinting | 0x200000);
}

TEST_F(WizardTest, TransposeListCoversMinusTenToTen)
{
    for (int transpose : {-10, 0, 10}) {
        profile.transpose(transpose);
        open();
        // The list starts at -10, so index = transpose + 10: -10 is entry 0, 0 is entry 10 and 10
        // is entry 20. Entry 13, chosen below, therefore saves 3.
        EXPECT_EQ(combo(General, 1000)->currentIndex(), transpose + 10);
        EXPECT_EQ(combo(General, 1000)->currentText(),
                  transpose == 0 ? QStringLiteral("None") : (transpose > 0 ? QStringLiteral("+10") : QStringLiteral("-10")));
        choose(combo(General, 1000), 13);
        ASSERT_TRUE(pressOk());
        EXPECT_EQ(profile.transpose(), 3);
    }
    // A stored transpose without an entry is kept.
    profile.transpose(14);
    // 14 would need entry 24, but the list ends at 20, so nothing is chosen and OK must not turn
    // that into a number.
    open();
    ASSERT_TRUE(pressOk());
    EXPECT_EQ(profile.transpose(), 14);
}

TEST_F(WizardTest, KeyChangesKeepTheEditsOfEachKey)
{
    open({Chords});
    type(Chords, 1067, QStringLiteral("Do"));
    type(Chords, 1010, QStringLiteral("C major"));
    // The signal runs showKey(2), which stores the two texts typed for C before it loads those of
    // D.
    choose(combo(Chords, 1066), 2);  // D
    EXPECT_NE(qobject_cast<QLineEdit*>(control(Chords, 1067))->text(), QStringLiteral("Do"));
    // 1069 is the first note id 1067 plus 2, the note D. With key D shown, the text ends up in
    // getNoteName(2, 2, 0).
    type(Chords, 1069, QStringLiteral("Re"));
    choose(combo(Chords, 1079), 4);  // capo 4 for D
    choose(combo(Chords, 1066), 0);  // back to C
    EXPECT_EQ(qobject_cast<QLineEdit*>(control(Chords, 1067))->text(), QStringLiteral("Do"));
    EXPECT_EQ(qobject_cast<QLineEdit*>(control(Chords, 1010))->text(), QStringLiteral("C major"));
    // C is on screen at this point, so the values of D can only come from the page's working copy.
    ASSERT_TRUE(pressOk());
    EXPECT_EQ(profile.getNoteName(0, 0, 0), VLString("Do"));
    EXPECT_EQ(profile.getKeyName(0), VLString("C major"));
    EXPECT_EQ(profile.getNoteName(2, 2, 0), VLString("Re"));
    EXPECT_EQ(profile.defaultCapoPosition(2), 4);
}

TEST_F(WizardTest, UseDefaultIsTickedForStylesLikeTheDefaultAndNeverForIt)
{
    // Style 1 gets the face and size of style 0 and so counts as using the default, while style 2
    // is 5 points larger and does not.
    profile.style(1).face(profile.style(0).face());
    profile.style(1).pointSize(profile.style(0).pointSize());
    profile.style(2).pointSize(profile.style(0).pointSize() + 5);
    open({TextStyles});
    QCheckBox* useDefault = check(TextStyles, 1011);
    EXPECT_FALSE(useDefault->isEnabled()) << "style 0 is the default";
    EXPECT_FALSE(useDefault->isChecked());
    QComboBox* types = combo(TextStyles, 1013);
    choose(types, 1);
    EXPECT_TRUE(useDefault->isEnabled());
    EXPECT_TRUE(useDefault->isChecked());
    EXPECT_FALSE(combo(TextStyles, 1019)->isEnabled());
    EXPECT_FALSE(combo(TextStyles, 1020)->isEnabled());
    choose(types, 2);
    EXPECT_FALSE(useDefault->isChecked());
    EXPECT_TRUE(combo(TextStyles, 1020)->isEnabled());
}

TEST_F(WizardTest, TextStylesWriteBackOnlyWhatChanged)
{
    // A reference into the profile, so the checks below see what OK wrote. verseBefore is a copy,
    // since it has to keep the old state for comparison.
    cantica::SongTextStyle& chorus = profile.style(2);
    chorus.styleBits(cantica::kStyleItalic | 4);
    chorus.minPointSize(6.0);
    chorus.maxPointSize(24.0);
    const cantica::SongTextStyle verseBefore = profile.style(1);
    open({TextStyles});
    // Use-default has to be off before the size is edited, because a ticked box disables the size
    // list.
    choose(combo(TextStyles, 1013), 2);
    if (check(TextStyles, 1011)->isChecked())
        check(TextStyles, 1011)->click();
    combo(TextStyles, 1020)->setEditText(QStringLiteral("40"));
    check(TextStyles, 1021)->click();  // bold on
    // Leaving style 2 before OK checks that its edits outlive the change of style. The second half
    // presses OK with style 2 still on screen.
    choose(combo(TextStyles, 1013), 3);
    ASSERT_TRUE(pressOk());
    EXPECT_DOUBLE_EQ(chorus.pointSize(), 40.0);
    EXPECT_DOUBLE_EQ(chorus.maxPointSize(), 40.0) << "the maximum rises to the new size";
    EXPECT_DOUBLE_EQ(chorus.minPointSize(), 6.0);
    EXPECT_EQ(chorus.styleBits(), cantica::kStyleBold | cantica::kStyleItalic | 4) << "underline stays";
    EXPECT_EQ(profile.style(1).saveToText(), verseBefore.saveToText());

    // A smaller size pulls a larger minimum down with it.
    chorus.minPointSize(12.0);
    // The minimum is 12 and the new size 9, so the minimum drops to 9. The maximum of 40 already
    // lies above 9 and stays.
    open({TextStyles});
    choose(combo(TextStyles, 1013), 2);
    combo(TextStyles, 1020)->setEditText(QStringLiteral("9"));
    ASSERT_TRUE(pressOk());
    EXPECT_DOUBLE_EQ(chorus.minPointSize(), 9.0);
    EXPECT_DOUBLE_EQ(chorus.maxPointSize(), 40.0);
}

TEST_F(WizardTest, ColoursComeFromTheChooser)
{
    open({Display, LineColors});
    nextColor = 0x0A0B0C;
    qobject_cast<QPushButton*>(control(Display, 1051))->click();
    nextColor = 0x00FF00;
    // The button with id 1067 on this page belongs to the line colour with index 3, which is read
    // back below.
    qobject_cast<QPushButton*>(control(LineColors, 1067))->click();  // Men
    ASSERT_TRUE(pressOk());
    EXPECT_EQ(profile.pageBackgroundColor(), 0x0A0B0Cu);
    EXPECT_EQ(profile.getLineColor(3), 0x00FF00u);
}

TEST_F(WizardTest, JunkSizesFadeTimesAndNamesAreRefused)
{
    struct Case {
        int page;
        std::function<void(WizardTest&)> edit;
        const char* field;
    };
    // Each row makes one bad edit on one page and names the field the message must contain. 61
    // lies just above the fade time limit of 60, while "soon" is no number at all.
    const Case cases[] = {
        {Display, [](WizardTest& t) { t.type(Display, 1061, QStringLiteral("soon")); }, "Fade Time"},
        {Display, [](WizardTest& t) { t.type(Display, 1061, QStringLiteral("61")); }, "Fade Time"},
        {TextStyles, [](WizardTest& t) { t.combo(TextStyles, 1020)->setEditText(QStringLiteral("big")); }, "Size"},
        {TextStyles, [](WizardTest& t) { t.combo(TextStyles, 1020)->setEditText(QStringLiteral("401")); }, "Size"},
        {TextStyles, [](WizardTest& t) { t.combo(TextStyles, 1020)->setEditText(QStringLiteral("0")); }, "Size"},
        {General, [](WizardTest& t) { t.type(General, 1062, QStringLiteral("../up")); }, "Name"},
        {General, [](WizardTest& t) { t.type(General, 1062, QStringLiteral(".hidden")); }, "Name"},
        {General, [](WizardTest& t) { t.type(General, 1062, QStringLiteral("a/b")); }, "Name"},
    };
    const VLString before = profile.saveToText();
    for (const Case& c : cases) {
        refusals.clear();
        open({c.page});
        c.edit(*this);
        // PressOK is called directly because pressOk would hide the sheet, and here it must stay
        // open until PressCancel.
        wizard->PressOK();
        EXPECT_EQ(wizard->result(), 0) << c.field << ": the sheet stays open";
        // An assertion rather than an expectation, because the next line reads refusals[0].
        ASSERT_EQ(refusals.size(), 1u) << c.field;
        EXPECT_TRUE(refusals[0].contains(QString::fromUtf8(c.field))) << refusals[0].toStdString();
        wizard->PressCancel();
        EXPECT_EQ(profile.saveToText(), before);
    }
}

TEST_F(WizardTest, TheNameEditRefusesBlanks)
{
    open();
    auto* name = qobject_cast<QLineEdit*>(control(General, 1062));
    ASSERT_NE(name, nullptr);
    name->setFocus();
    name->clear();
    // The keys are sent one by one, so the blank alone is dropped and the letters around it are
    // kept. setText would bypass this filtering of input.
    QTest::keyClicks(name, QStringLiteral("A B"));
    EXPECT_EQ(name->text(), QStringLiteral("AB"));
}

TEST_F(WizardTest, FacesAreListedOncePerProcess)
{
    const std::vector<FontInfo>& first = EditProfileWizardTextStyles::fontList();
    EXPECT_FALSE(first.empty());
    // Equal addresses show that both calls return the same list and not a second one with equal
    // contents.
    EXPECT_EQ(&EditProfileWizardTextStyles::fontList(), &first);
}

} // namespace
