/* The Projector's options sheet: the display's name and form, the accepted commands and the
 * peers allowed to connect, the start-up look, and the default styles of the four text
 * regions. Each page reads its values from the per-port settings when the sheet opens and
 * writes them back on OK or Apply; what can change at once is applied to the running program
 * (hidden pointer, display name, form, message filter, and the styles through 0x8001). The
 * allow-list and the start-up look are used from the next start.
 *
 * The sheet lives only while it is shown (MainWin's "&Options"). Widgets: the window thread. */
#ifndef PROJECTOR_OPTIONSWIZARD_H
#define PROJECTOR_OPTIONSWIZARD_H

#include <Projector/models/projectorsettings.h>

#include <Beamcore/displayfont.h>
#include <Beamcore/displayregion.h>
#include <Trellis/propertysheet.h>

#include <array>
#include <functional>

class QButtonGroup;
class XTextStatic;

namespace projector {

class CommandFilter;
class MainWin;

// What the pages change: the settings of the window's port, the running filter and window.
struct OptionsTarget {
    util::VLAppConfig& config;
    CommandFilter& filter;
    MainWin& window;
};

// Control ids of the pages.
inline constexpr int IDC_DISPLAY_NAME = 1000;
inline constexpr int IDC_FULL_SCREEN = 1009;
inline constexpr int IDC_HIDE_MOUSE = 1010;
inline constexpr int IDC_ALLOWED_CLIENTS = 1011;
inline constexpr int IDC_FILTER_FIRST = 1012; // 1012 .. 1016: bits 0x1 .. 0x10
inline constexpr int IDC_STARTUP_BLACK = 1035;
inline constexpr int IDC_STARTUP_SHOW_TEXT = 1036;
inline constexpr int IDC_STARTUP_SHOW_IMAGE = 1037;
inline constexpr int IDC_STARTUP_TEXT = 1000;
inline constexpr int IDC_STARTUP_IMAGE = 1001;
inline constexpr int IDC_STARTUP_BROWSE = 1018;
inline constexpr int IDC_REGION_FIRST = 1801; // Body, Header, Footer, Alert
inline constexpr int IDC_SELECT_FONT = 1034;
inline constexpr int IDC_ALIGN_LEFT = 1043; // left, centre, right, top, middle, bottom
inline constexpr int IDC_SAMPLE = 1025;
inline constexpr int IDC_PAGE_COLOR = 1035;

inline constexpr const char* kSampleText
    = "The quick brown fox jumped over the lazy dogs, but why it did nobody really knows!";

class OptionsWizardGeneral : public CGenericPropertyPage {
public:
    OptionsWizardGeneral(CGenericPropertySheet* sheet, OptionsTarget target);
    void LoadData() override;
    void SaveData() override;
    // The allow-list is refused unless every entry is an address or an address range.
    void DoDataExchange(CDataExchange* dx) override;

    int hideMouse = 0;
    int fullScreen = 0;
    vell::VLString displayName;
    vell::VLString allowedClients;

private:
    OptionsTarget m_target;
    ProjectorSettings m_settings;
};

class OptionsWizardFilter : public CGenericPropertyPage {
public:
    OptionsWizardFilter(CGenericPropertySheet* sheet, OptionsTarget target);
    void LoadData() override;
    void SaveData() override;
    void DoDataExchange(CDataExchange* dx) override;

    std::array<int, 5> accepted{};

private:
    OptionsTarget m_target;
};

class OptionsWizardStartup : public CGenericPropertyPage {
public:
    OptionsWizardStartup(CGenericPropertySheet* sheet, OptionsTarget target);
    void LoadData() override;
    void SaveData() override;
    void DoDataExchange(CDataExchange* dx) override;
    // Enables the text and image controls from the three check boxes.
    void updateEnabling();

    int blackOnly = 1;
    int showText = 0;
    int showImage = 0;
    vell::VLString text;
    vell::VLString image;
    // The file chooser (the platform's open dialog); returns an empty text on cancel.
    std::function<vell::VLString(QWidget*)> chooseImage;

private:
    void browse();
    OptionsTarget m_target;
};

class OptionsWizardDefaults : public CGenericPropertyPage {
public:
    OptionsWizardDefaults(CGenericPropertySheet* sheet, OptionsTarget target);
    void LoadData() override;
    void SaveData() override;
    void DoDataExchange(CDataExchange* dx) override;

    // A region's style with its alignment bits replaced by the choices (0, 1, 2 each).
    static uint32_t styleWithAlignment(uint32_t style, int horizontal, int vertical);
    // The choices a style gives: right over centre over left, bottom over middle over top.
    static void alignmentOfStyle(uint32_t style, int& horizontal, int& vertical);

    std::array<DisplayFont, REGION_COUNT> fonts;
    std::array<double, REGION_COUNT> minimumSizes{};
    std::array<int, REGION_COUNT> horizontal{};
    std::array<int, REGION_COUNT> vertical{};
    int region = 0;
    int shownRegion = 0;
    uint32_t pageColor = 0xDC0000;
    XTextStatic* sample() const noexcept { return m_sample; }

    // The two dialogs the buttons run (the font dialog and the colour chooser).
    std::function<int(DisplayFont&, int mode, QWidget*)> editFont;
    std::function<bool(DWORD&, QWidget*)> selectColor;
    // The one handler of every button of the page.
    void onButton(int id);

private:
    void drawSample();
    OptionsTarget m_target;
    XTextStatic* m_sample = nullptr;
    bool m_picturesSet = false;
};

class OptionsWizard : public CGenericPropertySheet {
public:
    explicit OptionsWizard(OptionsTarget target);
    OptionsWizardGeneral* general() const noexcept { return m_general; }
    OptionsWizardFilter* filterPage() const noexcept { return m_filter; }
    OptionsWizardStartup* startup() const noexcept { return m_startup; }
    OptionsWizardDefaults* defaults() const noexcept { return m_defaults; }

private:
    OptionsWizardGeneral* m_general;
    OptionsWizardFilter* m_filter;
    OptionsWizardStartup* m_startup;
    OptionsWizardDefaults* m_defaults;
};

} // namespace projector

#endif
