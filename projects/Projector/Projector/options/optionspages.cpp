// The options sheet and its General, Message Filtering and Startup pages.
#include "optionswizard.h"

#include <Projector/controllers/commandfilter.h>
#include <Projector/mainwin.h>

#include <Beamcore/projectoraccess.h>
#include <Hearth/appconfig.h>
#include <Trellis/dataexchange.h>
#include <Trellis/qtext.h>

#include <QCheckBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <vector>

namespace projector {

using vell::VLString;

namespace {

// A check box with its dialog id; every click of the user marks the page modified.
QCheckBox* addCheck(CGenericPropertyPage* page, QLayout* layout, const char* text, int id)
{
    auto* box = new QCheckBox(QString::fromUtf8(text), page);
    SetControlId(box, id);
    layout->addWidget(box);
    // setChecked() does not emit clicked, so a box set that way while the page is filled does not
    // count as a change.
    QObject::connect(box, &QCheckBox::clicked, page, [page] { page->SetModified(); });
    return box;
}

// Unlike addCheck() this leaves the placing to the caller, which lets the image path share a row
// with its button. textEdited is emitted for typing but not for setText(), so code that changes
// the text has to call SetModified() itself.
QLineEdit* addEdit(CGenericPropertyPage* page, int id)
{
    auto* edit = new QLineEdit(page);
    SetControlId(edit, id);
    QObject::connect(edit, &QLineEdit::textEdited, page, [page] { page->SetModified(); });
    return edit;
}

void store(util::VLAppConfig& config, int32_t port, const char* section, const char* name, int32_t value)
{
    // Uses the same key builder as ProjectorSettings, so a value written here is found by its
    // readers.
    config.setRegistryInteger(ProjectorSettings::registryKey(port, section), VLString(name), value);
}

void storeText(util::VLAppConfig& config, int32_t port, const char* section, const char* name, const VLString& value)
{
    config.setRegistryString(ProjectorSettings::registryKey(port, section), VLString(name), value);
}

// The index is the bit number in the stored filter as well as the offset of the control id.
// Changing the order would give filters already stored another meaning.
constexpr const char* kFilterTexts[5] = {"Text Styles", "Text Colours", "Background Colours", "Background Images",
                                         "Transitions"};
// Bits 0 to 4, one for each text above. A sixth text would need this mask and the loops over 5
// widened as well.
constexpr int32_t kFilterBits = 0x1F;

} // namespace

// General

OptionsWizardGeneral::OptionsWizardGeneral(CGenericPropertySheet* sheet, OptionsTarget target)
    : CGenericPropertyPage(sheet, 1012), m_target(target),
      m_settings(target.config, target.window.settings().port())
{
    SetCaption(VLString("General"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Projector Name:"), this));
    layout->addWidget(addEdit(this, IDC_DISPLAY_NAME));
    auto* flags = new QGroupBox(QStringLiteral("Display Flags:"), this);
    auto* flagsLayout = new QVBoxLayout(flags);
    addCheck(this, flagsLayout, "Run full screen", IDC_FULL_SCREEN);
    addCheck(this, flagsLayout, "Hide mouse over screen", IDC_HIDE_MOUSE);
    layout->addWidget(flags);
    layout->addWidget(new QLabel(
        QStringLiteral("Accept connections from (addresses or ranges such as 192.168.1.0/24; empty for all; "
                       "used from the next start):"), this));
    layout->addWidget(addEdit(this, IDC_ALLOWED_CLIENTS));
    layout->addStretch(1);
}

// Takes the stored values, not the window's present state; SaveData() does the comparison with the
// window. The switches are held as 0 or 1 for DDX_Check().
void OptionsWizardGeneral::LoadData()
{
    hideMouse = m_settings.hideMouse() ? 1 : 0;
    fullScreen = m_settings.integer("position", "fullscreen", 0) != 0 ? 1 : 0;
    displayName = m_settings.text("options", "DisplayName");
    allowedClients = m_settings.allowedClients();
}

void OptionsWizardGeneral::DoDataExchange(CDataExchange* dx)
{
    DDX_Text(dx, IDC_DISPLAY_NAME, displayName);
    DDX_Check(dx, IDC_FULL_SCREEN, fullScreen);
    DDX_Check(dx, IDC_HIDE_MOUSE, hideMouse);
    DDX_Text(dx, IDC_ALLOWED_CLIENTS, allowedClients);
    // Only there to receive the parser's result; the page needs to know whether the text can be
    // parsed and stores the text itself.
    std::vector<beamcore::PeerRange> peers;
    // Checked after DDX_Text() has brought in the typed text, and only when saving. A stored list
    // that does not parse can therefore still be shown and corrected.
    if (dx->m_bSaveAndValidate && !beamcore::ProjectorAccess::parseAllowedPeers(allowedClients, peers)) {
        dx->PrepareEditCtrl(IDC_ALLOWED_CLIENTS);
        dx->Fail(QStringLiteral("Please enter addresses such as 192.168.1.20 or ranges such as 192.168.1.0/24, "
                                "separated by commas or blanks."));
    }
}

// Stores the values first and then brings the running window into line with them. The list of
// allowed clients is only stored, as the page's label says it is used from the next start.
void OptionsWizardGeneral::SaveData()
{
    const int32_t port = m_settings.port();
    store(m_target.config, port, "options", "hidemouse", hideMouse);
    storeText(m_target.config, port, "options", "DisplayName", displayName);
    // ProjectorSettings::allowedClients() reads the name "AllowedClients", so this constant must
    // hold the same text for the page to show again what it stored.
    storeText(m_target.config, port, "options", beamcore::kAllowedClientsSetting, allowedClients);
    MainWin& window = m_target.window;
    window.setHideMouse(hideMouse != 0);
    window.displayStatus().name(displayName);
    // toggleFullScreen() flips the present state, so it may be called only when the wish differs
    // from it; a ticked box on a window already full screen must do nothing.
    if ((fullScreen != 0) != window.isFullScreen())
        window.toggleFullScreen();
    window.invalidate();
}

// Message Filtering

OptionsWizardFilter::OptionsWizardFilter(CGenericPropertySheet* sheet, OptionsTarget target)
    : CGenericPropertyPage(sheet, 1010), m_target(target)
{
    SetCaption(VLString("Message Filtering"));
    auto* layout = new QVBoxLayout(this);
    auto* intro = new QLabel(QStringLiteral("Select the messages (commands) that will be accepted by the projector"), this);
    intro->setWordWrap(true);
    layout->addWidget(intro);
    for (int i = 0; i < 5; ++i)
        addCheck(this, layout, kFilterTexts[i], IDC_FILTER_FIRST + i);
    layout->addStretch(1);
}

// Reads the filter in use, not the registry. Bits of 0x1D, binary 11101, leave only box 1, "Text
// Colours", unticked; -1 ticks all five.
void OptionsWizardFilter::LoadData()
{
    const int32_t bits = m_target.filter.bits();
    for (int i = 0; i < 5; ++i)
        accepted[size_t(i)] = (bits & (1 << i)) ? 1 : 0;
}

void OptionsWizardFilter::DoDataExchange(CDataExchange* dx)
{
    for (int i = 0; i < 5; ++i)
        DDX_Check(dx, IDC_FILTER_FIRST + i, accepted[size_t(i)]);
}

void OptionsWizardFilter::SaveData()
{
    // Starts from the bits this page does not show, so they survive the save. From -1 the mask
    // leaves -32; with all but "Transitions" ticked, 0x0F is added and -17 is stored.
    int32_t bits = m_target.filter.bits() & ~kFilterBits;
    for (int i = 0; i < 5; ++i) {
        if (accepted[size_t(i)])
            bits |= 1 << i;
    }
    // The running filter and the stored value get the same bits, so the change works at once and
    // the setting agrees with it.
    m_target.filter.setBits(bits);
    store(m_target.config, m_target.window.settings().port(), "options", "MessageFilter", bits);
}

// Startup

OptionsWizardStartup::OptionsWizardStartup(CGenericPropertySheet* sheet, OptionsTarget target)
    : CGenericPropertyPage(sheet, 1013), m_target(target)
{
    SetCaption(VLString("Startup"));
    // A cancelled dialog gives an empty path, which browse() takes as no choice.
    chooseImage = [](QWidget* parent) {
        const QString path = QFileDialog::getOpenFileName(parent, QString(), QString(),
                                                          QStringLiteral("Picture Files (*.gif *.jpg *.jpeg *.bmp)"));
        return trellis::toVLString(path);
    };
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Select the start appearance"), this));
    addCheck(this, layout, "Black screen only", IDC_STARTUP_BLACK);
    addCheck(this, layout, "Display text", IDC_STARTUP_SHOW_TEXT);
    layout->addWidget(addEdit(this, IDC_STARTUP_TEXT));
    addCheck(this, layout, "Display background image", IDC_STARTUP_SHOW_IMAGE);
    auto* imageRow = new QHBoxLayout;
    imageRow->addWidget(addEdit(this, IDC_STARTUP_IMAGE), 1);
    auto* browseButton = new QPushButton(QStringLiteral("..."), this);
    SetControlId(browseButton, IDC_STARTUP_BROWSE);
    imageRow->addWidget(browseButton);
    layout->addLayout(imageRow);
    layout->addStretch(1);
    // The boxes must exist by now, as they are looked up by id. toggled, unlike the clicked used
    // in addCheck(), is emitted for changes made by code too, so the enabling follows either way.
    for (int id : {IDC_STARTUP_BLACK, IDC_STARTUP_SHOW_TEXT, IDC_STARTUP_SHOW_IMAGE}) {
        auto* box = static_cast<QCheckBox*>(GetDlgItem(this, id));
        connect(box, &QCheckBox::toggled, this, [this] { updateEnabling(); });
    }
    connect(browseButton, &QPushButton::clicked, this, [this] { browse(); });
}

// The look's imageMode is not taken over, and SaveData() does not write it, so a stored
// StartupImageMode stays untouched.
void OptionsWizardStartup::LoadData()
{
    const StartupLook look = ProjectorSettings(m_target.config, m_target.window.settings().port()).startupLook();
    blackOnly = look.blackOnly ? 1 : 0;
    showText = look.showText ? 1 : 0;
    showImage = look.showImage ? 1 : 0;
    text = look.text;
    image = look.image;
}

void OptionsWizardStartup::DoDataExchange(CDataExchange* dx)
{
    DDX_Check(dx, IDC_STARTUP_BLACK, blackOnly);
    DDX_Check(dx, IDC_STARTUP_SHOW_TEXT, showText);
    DDX_Check(dx, IDC_STARTUP_SHOW_IMAGE, showImage);
    DDX_Text(dx, IDC_STARTUP_TEXT, text);
    DDX_Text(dx, IDC_STARTUP_IMAGE, image);
    // Needed besides the toggled connections: a box that already has the loaded state emits
    // nothing. On a new page with all three values 0, the edits would otherwise stay enabled.
    if (!dx->m_bSaveAndValidate)
        updateEnabling();
}

// Asks the boxes and not the members, which keep their old values until the next saving exchange.
// Black overrules the rest: with it off, text on and image off, the text edit is enabled while the
// image edit and its button are not. Disabling a box keeps its tick, so the earlier choice is back
// once black is cleared.
void OptionsWizardStartup::updateEnabling()
{
    auto checked = [this](int id) { return static_cast<QCheckBox*>(GetDlgItem(this, id))->isChecked(); };
    const bool black = checked(IDC_STARTUP_BLACK);
    GetDlgItem(this, IDC_STARTUP_SHOW_TEXT)->setEnabled(!black);
    GetDlgItem(this, IDC_STARTUP_SHOW_IMAGE)->setEnabled(!black);
    GetDlgItem(this, IDC_STARTUP_TEXT)->setEnabled(!black && checked(IDC_STARTUP_SHOW_TEXT));
    const bool imageOn = !black && checked(IDC_STARTUP_SHOW_IMAGE);
    GetDlgItem(this, IDC_STARTUP_IMAGE)->setEnabled(imageOn);
    GetDlgItem(this, IDC_STARTUP_BROWSE)->setEnabled(imageOn);
}

void OptionsWizardStartup::browse()
{
    const VLString chosen = chooseImage ? chooseImage(this) : VLString();
    if (chosen.isEmpty())
        return;
    // Only the control changes here; the image member gets the path in the next saving exchange.
    // The change has to be marked by hand because text set by code emits no textEdited.
    SetWindowTextIfChanged(GetDlgItem(this, IDC_STARTUP_IMAGE), chosen);
    SetModified();
}

// Stores the text and image path even when their boxes are off, so they are still there when the
// user turns them on again. The running window is not told.
void OptionsWizardStartup::SaveData()
{
    const int32_t port = m_target.window.settings().port();
    store(m_target.config, port, "options", "StartupBlackOnly", blackOnly);
    store(m_target.config, port, "options", "StartupShowText", showText);
    store(m_target.config, port, "options", "StartupShowImage", showImage);
    storeText(m_target.config, port, "options", "StartupText", text);
    storeText(m_target.config, port, "options", "StartupImage", image);
}

// The sheet

OptionsWizard::OptionsWizard(OptionsTarget target)
    : CGenericPropertySheet(false, VLString("Options"), nullptr),
      m_general(new OptionsWizardGeneral(this, target)), m_filter(new OptionsWizardFilter(this, target)),
      m_startup(new OptionsWizardStartup(this, target)), m_defaults(new OptionsWizardDefaults(this, target))
{
    // The pages already exist here, built in the initialiser list with this sheet and the same
    // target, so all four work on one window and one configuration.
    AddPage(m_general);
    AddPage(m_filter);
    AddPage(m_startup);
    AddPage(m_defaults);
}

} // namespace projector
