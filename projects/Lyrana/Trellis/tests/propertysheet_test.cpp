// The property sheet: a wizard walked through Next, Back and Finish with its hooks recorded,
// wizard buttons, cancel, quick keys, owned pages and Apply.
#include <string>
#include <vector>

#include <QCoreApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <Trellis/dataexchange.h>
#include <Trellis/propertysheet.h>
#include <desktop/testing/qtapptest.h>

namespace {

using vell::VLString;

// Shows sheets and drives them by click, key and direct call, while each page writes its hooks
// into a log owned by the test, so that order is checked as well as outcome. A page's text goes
// from LoadData through the data exchange into its edit, and back into the member before SaveData
// records it. In the wizard tests button states are read after settle(), which lets queued work
// run first. Logs are declared before the sheets and pages that write to them, since pages still
// write while being destroyed.
class PropertySheetTest : public desktop::testing::QtAppTest {};

using Log = std::vector<std::string>;

/* A page with one edit exchanged with a member; every hook is logged. */
class LoggingPage : public CGenericPropertyPage {
public:
    LoggingPage(Log& log, std::string name, UINT id)
        : CGenericPropertyPage(nullptr, id), m_log(log), m_name(std::move(name))
    {
        // 100 ties the edit to DDX_Text in DoDataExchange; the two numbers have to change
        // together.
        SetControlId(edit, 100);
    }
    ~LoggingPage() override { m_log.push_back(m_name + ".destroyed"); }

    // Each page loads its own name, so the edit and the SaveData entry show whose data went where.
    void LoadData() override { log("LoadData"); value = VLString(m_name.c_str()); }
    void SaveData() override { log("SaveData:" + value.toUtf8()); }
    void DoDataExchange(CDataExchange* dx) override { DDX_Text(dx, 100, value); }
    bool OnSetActive() override { log("OnSetActive"); return CGenericPropertyPage::OnSetActive(); }
    bool OnKillActive() override { log("OnKillActive"); return CGenericPropertyPage::OnKillActive(); }
    // Answering 0 lets the sheet carry on to the neighbouring page; the expected log shows
    // OnKillActive right after it.
    int OnWizardNext() override { log("OnWizardNext"); return 0; }
    int OnWizardBack() override { log("OnWizardBack"); return 0; }
    bool OnWizardFinish() override { log("OnWizardFinish"); return CGenericPropertyPage::OnWizardFinish(); }
    void OnCancel() override { log("OnCancel"); CGenericPropertyPage::OnCancel(); }

    QLineEdit* edit = new QLineEdit(this);
    VLString value;

private:
    void log(const std::string& what) { m_log.push_back(m_name + "." + what); }
    Log& m_log;
    std::string m_name;
};

void settle()
{
    // The second pass picks up events that handlers queued during the first.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
}

TEST_F(PropertySheetTest, WizardWalksNextBackFinishAndSavesEveryPage)
{
    Log log;
    {
        CGenericPropertySheet sheet(true, VLString("Setup"));
        auto* one = new LoggingPage(log, "one", 801);
        auto* two = new LoggingPage(log, "two", 802);
        sheet.AddPage(one, true);
        sheet.AddPage(two, true);
        one->SetCaption(VLString("Folders"));
        EXPECT_EQ(one->GetCaption(), VLString("Setup - Folders"));
        EXPECT_TRUE(one->IsFirstPage() && !one->IsLastPage());
        EXPECT_TRUE(two->IsLastPage() && !two->IsFirstPage());
        EXPECT_EQ(sheet.GetPageID(802), two);
        EXPECT_EQ(sheet.GetPageID(803), nullptr);

        sheet.show();
        settle();
        EXPECT_EQ(sheet.wizardButtons(), PSWIZB_NEXT);
        EXPECT_EQ(sheet.windowTitle(), QStringLiteral("Setup - Folders"));
        EXPECT_EQ(one->edit->text(), QStringLiteral("one"));

        QTest::mouseClick(sheet.button(ID_WIZNEXT), Qt::LeftButton);
        settle();
        EXPECT_EQ(sheet.GetActivePage(), two);
        EXPECT_EQ(sheet.wizardButtons(), PSWIZB_BACK | PSWIZB_FINISH);
        EXPECT_TRUE(sheet.button(ID_WIZFINISH)->isVisible());
        EXPECT_FALSE(sheet.button(ID_WIZNEXT)->isVisible());

        QTest::mouseClick(sheet.button(ID_WIZBACK), Qt::LeftButton);
        settle();
        EXPECT_EQ(sheet.GetActivePage(), one);
        one->edit->setText(QStringLiteral("typed"));
        QTest::mouseClick(sheet.button(ID_WIZNEXT), Qt::LeftButton);
        settle();
        // Disabling Next on the last page shows a disabled Finish; enabling restores it.
        two->EnableNextButton(false);
        settle();
        EXPECT_EQ(sheet.wizardButtons(), PSWIZB_BACK | PSWIZB_DISABLEDFINISH);
        EXPECT_FALSE(sheet.button(ID_WIZFINISH)->isEnabled());
        two->EnableNextButton(true);
        settle();
        EXPECT_EQ(sheet.wizardButtons(), PSWIZB_BACK | PSWIZB_FINISH);

        QTest::mouseClick(sheet.button(ID_WIZFINISH), Qt::LeftButton);
        settle();
        EXPECT_EQ(sheet.result(), int(QDialog::Accepted));
        EXPECT_FALSE(sheet.IsCancelled());
    }
    // LoadData comes once per page, before the first activation, so coming back to page one does
    // not overwrite the typed text. A move runs the wizard hook, then OnKillActive, then the other
    // page's OnSetActive. Finish runs the first two the other way round and then saves both pages,
    // the inactive one included. Turning Next off and on adds no entry.
    const Log expected = {
        "one.LoadData",      "two.LoadData",     "one.OnSetActive",  "one.OnWizardNext",
        "one.OnKillActive",  "two.OnSetActive",  "two.OnWizardBack", "two.OnKillActive",
        "one.OnSetActive",   "one.OnWizardNext", "one.OnKillActive", "two.OnSetActive",
        "two.OnKillActive",  "two.OnWizardFinish", "one.SaveData:typed", "two.SaveData:two",
        "one.destroyed",     "two.destroyed",
    };
    EXPECT_EQ(log, expected);
}

TEST_F(PropertySheetTest, WizardButtonsFollowThePageOrder)
{
    Log log;
    // The only page is first and last at once: no Back, and Finish in place of Next.
    CGenericPropertySheet single(true, VLString("One"));
    single.AddPage(new LoggingPage(log, "only", 1));
    single.show();
    settle();
    EXPECT_EQ(single.wizardButtons(), PSWIZB_FINISH);

    CGenericPropertySheet three(true, VLString("Three"));
    // The pages share ID 1, so the buttons can only follow their position.
    for (const char* name : {"a", "b", "c"})
        three.AddPage(new LoggingPage(log, name, 1));
    three.show();
    settle();
    EXPECT_EQ(three.wizardButtons(), PSWIZB_NEXT);
    three.GetPage(0)->EnableBackButton(true); // never on the first page
    settle();
    EXPECT_EQ(three.wizardButtons(), PSWIZB_NEXT);
    three.PressNext();
    settle();
    EXPECT_EQ(three.wizardButtons(), PSWIZB_BACK | PSWIZB_NEXT);
    three.PressNext();
    settle();
    EXPECT_EQ(three.wizardButtons(), PSWIZB_BACK | PSWIZB_FINISH);
}

TEST_F(PropertySheetTest, CancelMarksTheSheetCancelledInBothModes)
{
    for (bool wizard : {false, true}) {
        Log log;
        CGenericPropertySheet sheet(wizard, VLString("S"));
        sheet.AddPage(new LoggingPage(log, "p", 1));
        sheet.show();
        settle();
        QTest::mouseClick(sheet.button(IDCANCEL), Qt::LeftButton);
        EXPECT_TRUE(sheet.IsCancelled());
        EXPECT_EQ(sheet.result(), int(QDialog::Rejected));
    }
}

TEST_F(PropertySheetTest, TabbedSheetQuickKeysApplyAndPagesNotOwned)
{
    Log log;
    // Lives on the stack and outlasts the sheet's block, so the sheet must not delete it.
    LoggingPage notOwned(log, "kept", 2);
    {
        CGenericPropertySheet sheet(false, VLString("Options"));
        auto* general = new LoggingPage(log, "general", 1);
        general->SetCaption(VLString("&Display"));
        notOwned.SetCaption(VLString("&General"));
        sheet.AddPage(general, true);
        sheet.AddPage(&notOwned, false);
        sheet.show();
        settle();
        EXPECT_EQ(sheet.GetActiveIndex(), 0);
        // Alt+G matches the marked letter in the caption of the second page, so index 1 becomes
        // active.
        QTest::keyClick(&sheet, Qt::Key_G, Qt::AltModifier);
        EXPECT_EQ(sheet.GetActiveIndex(), 1);
        // 0 answers a key that no caption marks, 1 a key whose page was found and activated.
        EXPECT_EQ(sheet.CheckQuickKey('Z'), 0);
        EXPECT_EQ(sheet.CheckQuickKey('D'), 1);
        EXPECT_EQ(sheet.GetActiveIndex(), 0);

        // Apply follows the pages' modified marks while OK is enabled.
        QPushButton* apply = sheet.button(ID_APPLY_NOW);
        EXPECT_FALSE(apply->isEnabled());
        general->SetModified(1);
        EXPECT_TRUE(apply->isEnabled());
        // The modified mark is kept while OK is off, which is why Apply comes back below without
        // another SetModified.
        sheet.EnableOKButton(false);
        EXPECT_FALSE(apply->isEnabled());
        EXPECT_FALSE(sheet.button(IDOK)->isEnabled());
        sheet.EnableOKButton(true);
        EXPECT_TRUE(apply->isEnabled());
        // Drops the load and activation entries so that Apply's own can be compared whole.
        log.clear();
        EXPECT_TRUE(sheet.PressApply());
        EXPECT_FALSE(apply->isEnabled());
        // Only the active page gets OnKillActive, but both pages save, also the one that was not
        // marked modified.
        EXPECT_EQ(log, (Log{"general.OnKillActive", "general.SaveData:general", "kept.SaveData:kept"}));
        sheet.ShowApplyButton(false);
        EXPECT_FALSE(apply->isVisible());
        sheet.PressOK();
        EXPECT_EQ(sheet.result(), int(QDialog::Accepted));
    }
    // Qt deletes a widget's children with it, so a page on the stack must no longer be a child
    // when the sheet goes.
    EXPECT_EQ(notOwned.GetParent(), nullptr);
    EXPECT_EQ(log.back(), "general.destroyed");
}

} // namespace
