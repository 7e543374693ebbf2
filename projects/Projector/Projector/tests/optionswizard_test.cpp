// The options sheet, offscreen, over a real output window whose settings lie in the test
// registry under a port of each test's own: round trips of every page, the filter's other
// bits, the style/alignment table, the Body size reaching the window, the allow-list check,
// the start-up page's enabling and the sample's background by sampled pixels.
#include <Projector/mainwin.h>
#include <Projector/options/optionswizard.h>

#include <Beamcore/projectoraccess.h>
#include <BeamcoreUi/projectorconfig.h>
#include <Hearth/appconfig.h>
#include <Trellis/dataexchange.h>
#include <Trellis/textstatic.h>
#include <desktop/offscreenapp.h>

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QImage>
#include <QLineEdit>
#include <QPixmap>
#include <QRadioButton>
#include <QWidget>

using namespace projector;
using vell::VLString;

namespace {

int g_nextPort = 22000;

class OptionsWizardTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { desktop::ensureOffscreenApplication(); }
    void SetUp() override
    {
        options.port = g_nextPort++;
        theAppConfig().removeRegistryKey(VLString::format("Projector/%d", int(options.port)));
    }

    void store(const char* section, const char* name, int32_t value)
    {
        theAppConfig().setRegistryInteger(ProjectorSettings::registryKey(options.port, section), VLString(name), value);
    }
    void storeText(const char* section, const char* name, const VLString& value)
    {
        theAppConfig().setRegistryString(ProjectorSettings::registryKey(options.port, section), VLString(name), value);
    }
    int32_t stored(const char* section, const char* name, int32_t fallback = -12345)
    {
        return theAppConfig().getRegistryInteger(ProjectorSettings::registryKey(options.port, section), VLString(name), fallback);
    }
    VLString storedText(const char* section, const char* name)
    {
        return theAppConfig().getRegistryString(ProjectorSettings::registryKey(options.port, section), VLString(name), VLString());
    }

    // The window, then the sheet opened on it (its pages loaded and filled).
    void open()
    {
        window = std::make_unique<MainWin>(theAppConfig(), filter, options);
        ASSERT_TRUE(window->create());
        desktop::processEventsUntil([&] { return window->widget() && window->widget()->isVisible(); }, 10000);
        sheet = std::make_unique<OptionsWizard>(OptionsTarget{theAppConfig(), filter, *window});
        sheet->show();
        desktop::processEventsUntil([&] { return sheet->isVisible(); }, 10000);
    }
    template <class Control>
    Control* control(QWidget* page, int id)
    {
        auto* found = qobject_cast<Control*>(GetDlgItem(page, id));
        EXPECT_NE(found, nullptr) << "control " << id;
        return found;
    }
    void pressOK()
    {
        sheet->PressOK();
        EXPECT_FALSE(sheet->isVisible()) << "the sheet was not accepted";
    }

    CommandFilter filter;
    MainWinOptions options;
    std::unique_ptr<MainWin> window;
    std::unique_ptr<OptionsWizard> sheet;
};

} // namespace

TEST_F(OptionsWizardTest, PagesComeInOrderWithTheirTitles)
{
    open();
    ASSERT_EQ(sheet->GetPageCount(), 4);
    const char* titles[] = {"General", "Message Filtering", "Startup", "Default Styles"};
    const UINT templates[] = {1012, 1010, 1013, 1014};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(sheet->GetPage(i)->GetCaption(), VLString(titles[i]));
        EXPECT_EQ(sheet->GetPage(i)->GetID(), templates[i]);
    }
    EXPECT_EQ(sheet->GetCaption(), VLString("Options"));
}

TEST_F(OptionsWizardTest, GeneralLoadsSavesAndAppliesAtOnce)
{
    store("options", "hidemouse", 1);
    storeText("options", "DisplayName", VLString("Gallery"));
    storeText("options", "AllowedClients", VLString("10.1.0.0/16"));
    open();
    QWidget* page = sheet->general();
    EXPECT_TRUE(control<QCheckBox>(page, IDC_HIDE_MOUSE)->isChecked());
    EXPECT_FALSE(control<QCheckBox>(page, IDC_FULL_SCREEN)->isChecked());
    EXPECT_EQ(control<QLineEdit>(page, IDC_DISPLAY_NAME)->text(), QStringLiteral("Gallery"));
    EXPECT_EQ(control<QLineEdit>(page, IDC_ALLOWED_CLIENTS)->text(), QStringLiteral("10.1.0.0/16"));

    control<QCheckBox>(page, IDC_HIDE_MOUSE)->setChecked(false);
    control<QCheckBox>(page, IDC_FULL_SCREEN)->setChecked(true);
    control<QLineEdit>(page, IDC_DISPLAY_NAME)->setText(QStringLiteral("Hall"));
    control<QLineEdit>(page, IDC_ALLOWED_CLIENTS)->setText(QStringLiteral("192.168.4.20, 10.0.0.0/8"));
    pressOK();

    EXPECT_EQ(stored("options", "hidemouse"), 0);
    EXPECT_EQ(storedText("options", "DisplayName"), VLString("Hall"));
    EXPECT_EQ(storedText("options", "AllowedClients"), VLString("192.168.4.20, 10.0.0.0/8"));
    EXPECT_FALSE(window->hideMouse());
    EXPECT_EQ(window->displayStatus().name(), VLString("Hall"));
    EXPECT_TRUE(window->isFullScreen());
    EXPECT_EQ(stored("position", "fullscreen"), 1);
}

TEST_F(OptionsWizardTest, AllowListThatIsNotAddressesIsRefused)
{
    open();
    OptionsWizardGeneral* page = sheet->general();
    const struct {
        const char* text;
        bool accepted;
    } cases[] = {
        {"", true},
        {"127.0.0.1 10.2.0.0/16;192.168.1.9", true},
        {"10.0.0.300", false},
        {"10.0.0.0/33", false},
        {"projector-room", false},
        {"10.0.0.1, ; rm -rf", false},
    };
    for (const auto& c : cases) {
        control<QLineEdit>(page, IDC_ALLOWED_CLIENTS)->setText(QString::fromUtf8(c.text));
        CDataExchange dx(page, true);
        page->DoDataExchange(&dx);
        EXPECT_EQ(!dx.failed(), c.accepted) << c.text;
        if (dx.failed()) {
            EXPECT_EQ(dx.failControl(), GetDlgItem(page, IDC_ALLOWED_CLIENTS));
        }
    }
    EXPECT_TRUE(storedText("options", "AllowedClients").isEmpty()) << "nothing is stored while refused";
}

TEST_F(OptionsWizardTest, FilterShowsFiveBitsAndKeepsTheOthers)
{
    filter.setBits(0x40000107); // bits 0x100 and 0x40000000 are no page's
    open();
    QWidget* page = sheet->filterPage();
    const bool shown[5] = {true, true, true, false, false};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(control<QCheckBox>(page, IDC_FILTER_FIRST + i)->isChecked(), shown[i]) << i;
    control<QCheckBox>(page, IDC_FILTER_FIRST + 1)->setChecked(false); // Text Colours
    control<QCheckBox>(page, IDC_FILTER_FIRST + 3)->setChecked(true);  // Background Images
    pressOK();
    EXPECT_EQ(filter.bits(), 0x4000010D);
    EXPECT_EQ(stored("options", "MessageFilter"), 0x4000010D);
    EXPECT_FALSE(filter.isCommandAllowed(513));
    EXPECT_TRUE(filter.isCommandAllowed(520));
    EXPECT_FALSE(filter.isCommandAllowed(523)) << "Transitions stays refused";
}

TEST_F(OptionsWizardTest, StartupRoundTripAndEnabling)
{
    store("options", "StartupBlackOnly", 0);
    store("options", "StartupShowText", 1);
    storeText("options", "StartupText", VLString("Welcome"));
    store("options", "StartupImageMode", 3);
    open();
    OptionsWizardStartup* page = sheet->startup();
    auto* black = control<QCheckBox>(page, IDC_STARTUP_BLACK);
    auto* showText = control<QCheckBox>(page, IDC_STARTUP_SHOW_TEXT);
    auto* showImage = control<QCheckBox>(page, IDC_STARTUP_SHOW_IMAGE);
    auto* text = control<QLineEdit>(page, IDC_STARTUP_TEXT);
    auto* image = control<QLineEdit>(page, IDC_STARTUP_IMAGE);
    EXPECT_EQ(text->text(), QStringLiteral("Welcome"));

    // black, show text, show image -> enabled: show text, show image, text, image
    const struct {
        bool black, showText, showImage;
        bool checksOn, textOn, imageOn;
    } table[] = {
        {true, true, true, false, false, false},
        {false, true, false, true, true, false},
        {false, false, true, true, false, true},
        {false, false, false, true, false, false},
    };
    for (const auto& row : table) {
        black->setChecked(row.black);
        showText->setChecked(row.showText);
        showImage->setChecked(row.showImage);
        EXPECT_EQ(showText->isEnabled(), row.checksOn);
        EXPECT_EQ(showImage->isEnabled(), row.checksOn);
        EXPECT_EQ(text->isEnabled(), row.textOn);
        EXPECT_EQ(image->isEnabled(), row.imageOn);
        EXPECT_EQ(GetDlgItem(page, IDC_STARTUP_BROWSE)->isEnabled(), row.imageOn);
    }

    showImage->setChecked(true);
    page->chooseImage = [](QWidget*) { return VLString("/pictures/dawn.jpg"); };
    qobject_cast<QAbstractButton*>(GetDlgItem(page, IDC_STARTUP_BROWSE))->click();
    EXPECT_EQ(image->text(), QStringLiteral("/pictures/dawn.jpg"));
    EXPECT_TRUE(page->IsModified());
    pressOK();
    EXPECT_EQ(stored("options", "StartupBlackOnly"), 0);
    EXPECT_EQ(stored("options", "StartupShowText"), 0);
    EXPECT_EQ(stored("options", "StartupShowImage"), 1);
    EXPECT_EQ(storedText("options", "StartupText"), VLString("Welcome"));
    EXPECT_EQ(storedText("options", "StartupImage"), VLString("/pictures/dawn.jpg"));
    EXPECT_EQ(stored("options", "StartupImageMode"), 3) << "not this page's value";
}

TEST_F(OptionsWizardTest, StyleAndAlignmentTable)
{
    const struct {
        uint32_t style;
        int horizontal, vertical;
    } fromStyle[] = {
        {0x00, 0, 0}, {0x08, 0, 0}, {0x10, 1, 0}, {0x20, 2, 0}, {0x30, 2, 0},
        {0x01, 0, 0}, {0x02, 0, 1}, {0x04, 0, 2}, {0x06, 0, 2}, {82, 1, 1},
    };
    for (const auto& c : fromStyle) {
        int h = -1, v = -1;
        OptionsWizardDefaults::alignmentOfStyle(c.style, h, v);
        EXPECT_EQ(h, c.horizontal) << c.style;
        EXPECT_EQ(v, c.vertical) << c.style;
    }
    const struct {
        uint32_t style;
        int horizontal, vertical;
        uint32_t result;
    } toStyle[] = {
        {0x0000, 0, 0, 0x09},
        {0x003F, 1, 1, 0x12},
        {0xC040, 2, 2, 0xC064}, // shadow, outline and 0x40 kept
        {0x1052, 0, 2, 0x104C},
    };
    for (const auto& c : toStyle)
        EXPECT_EQ(OptionsWizardDefaults::styleWithAlignment(c.style, c.horizontal, c.vertical), c.result) << c.style;
}

TEST_F(OptionsWizardTest, DefaultsRoundTripWithAlignmentKeptAcrossRegions)
{
    storeText("options/Footer", "FontName", VLString("DejaVu Sans"));
    store("options/Footer", "FontSize", 145);
    store("options/Footer", "TextStyle", 0x1000 | 0x08 | 0x04);
    store("options/Footer", "FontSizeMinimum", 35);
    store("options", "ColorPageBackground", 0x224466);
    open();
    OptionsWizardDefaults* page = sheet->defaults();
    EXPECT_EQ(page->fonts[REGION_FOOTER].name(), VLString("DejaVu Sans"));
    EXPECT_EQ(page->fonts[REGION_FOOTER].size(), 14.5);
    EXPECT_EQ(page->horizontal[REGION_FOOTER], 0);
    EXPECT_EQ(page->vertical[REGION_FOOTER], 2);
    EXPECT_EQ(page->pageColor, 0x224466u);
    EXPECT_TRUE(control<QRadioButton>(page, IDC_REGION_FIRST)->isChecked());
    EXPECT_FALSE(control<QRadioButton>(page, IDC_ALIGN_LEFT + 3)->icon().isNull()) << "alignment pictures";

    // Body: right and top; then the Footer is shown with its own choices.
    control<QRadioButton>(page, IDC_ALIGN_LEFT + 2)->click();
    control<QRadioButton>(page, IDC_ALIGN_LEFT + 3)->click();
    control<QRadioButton>(page, IDC_REGION_FIRST + 2)->click();
    EXPECT_EQ(page->shownRegion, REGION_FOOTER);
    EXPECT_TRUE(control<QRadioButton>(page, IDC_ALIGN_LEFT)->isChecked());
    EXPECT_TRUE(control<QRadioButton>(page, IDC_ALIGN_LEFT + 5)->isChecked());
    EXPECT_TRUE(page->IsModified());
    page->selectColor = [](DWORD& color, QWidget*) {
        color = 0x010203;
        return true;
    };
    control<QAbstractButton>(page, IDC_PAGE_COLOR)->click();
    pressOK();

    EXPECT_EQ(stored("options/Body", "TextStyle"), (82 & ~0x3F) | 0x20 | 0x01);
    EXPECT_EQ(stored("options/Footer", "TextStyle"), 0x1000 | 0x08 | 0x04);
    EXPECT_EQ(storedText("options/Footer", "FontName"), VLString("DejaVu Sans"));
    EXPECT_EQ(stored("options/Footer", "FontSize"), 145);
    EXPECT_EQ(stored("options/Footer", "FontSizeMinimum"), 35);
    EXPECT_EQ(stored("options/Header", "FontSize"), 360) << "defaults are written out";
    EXPECT_EQ(stored("options/Alert", "ColorBackground"), 0xDC0000);
    EXPECT_EQ(stored("options", "ColorPageBackground"), 0x010203);
}

TEST_F(OptionsWizardTest, NewBodySizeReachesTheRunningWindow)
{
    open();
    OptionsWizardDefaults* page = sheet->defaults();
    int editedMode = -1;
    page->editFont = [&](DisplayFont& font, int mode, QWidget*) {
        editedMode = mode;
        font.size(61.35);
        return 1;
    };
    control<QAbstractButton>(page, IDC_SELECT_FONT)->click();
    EXPECT_EQ(editedMode, 0);
    EXPECT_EQ(window->displayStatus().displayFont(REGION_BODY).size(), 48.0) << "nothing changes before OK";
    pressOK();
    EXPECT_EQ(stored("options/Body", "FontSize"), 613) << "tenths, the rest cut off";
    EXPECT_EQ(window->displayStatus().displayFont(REGION_BODY).size(), 61.3);
}

TEST_F(OptionsWizardTest, SampleBackgroundIsThePageColourOrTheAlertsOwn)
{
    store("options", "ColorPageBackground", 0x0000C8);           // red
    store("options/Alert", "ColorBackground", 0x00C800);         // green
    store("options/Body", "FontSize", 80); // small text stays clear of the corner
    store("options/Alert", "FontSize", 80);
    open();
    OptionsWizardDefaults* page = sheet->defaults();
    int editedMode = -1;
    page->editFont = [&](DisplayFont&, int mode, QWidget*) {
        editedMode = mode;
        return 2;
    };
    auto corner = [&] { return page->sample()->grab().toImage().pixelColor(6, 6); };
    EXPECT_EQ(page->sample()->GetWindowText(), VLString(kSampleText));
    EXPECT_EQ(corner(), QColor(200, 0, 0));
    control<QRadioButton>(page, IDC_REGION_FIRST + 3)->click();
    EXPECT_EQ(corner(), QColor(0, 200, 0));
    control<QAbstractButton>(page, IDC_SELECT_FONT)->click();
    EXPECT_EQ(editedMode, 1) << "the Alert form of the font dialog";
}
