// The Default Styles page: the four regions' fonts, alignments and the page colour, with a
// sample drawn in the region's style.
#include "optionswizard.h"

#include <Projector/mainwin.h>

#include <BeamcoreUi/beamcore.h>
#include <Hearth/appconfig.h>
#include <Trellis/colors.h>
#include <Trellis/dataexchange.h>
#include <Trellis/textstatic.h>
#include <Trellis/xdc.h>

#include <QButtonGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>

// Resources of a static library must be registered by name, outside every namespace.
static void registerOptionsPictures() { Q_INIT_RESOURCE(projectoroptions); }

namespace projector {

using vell::VLString;

namespace {

// The index is the region number: DoDataExchange() uses the chosen radio's index to pick the entry
// in fonts, so the order must match the region constants.
constexpr const char* kRegionTexts[REGION_COUNT] = {"Body", "Header", "Footer", "Alert"};
// The first three are horizontal and the last three vertical. The constructor splits the table at
// 3, and the same index picks the picture and the control id, IDC_ALIGN_LEFT + i.
constexpr const char* kAlignTexts[6] = {"Align text left",  "Align text centre", "Align text right",
                                        "Align text top",   "Align text middle", "Align text bottom"};
constexpr const char* kAlignPictures[6] = {"left", "centre", "right", "top", "middle", "bottom"};
// Indexed by the 0 to 2 of the radio columns. Together with the vertical bits these make up 0x3F,
// the mask styleWithAlignment() clears.
constexpr uint32_t kHorizontalBits[3] = {0x08, 0x10, 0x20};
constexpr uint32_t kVerticalBits[3] = {0x01, 0x02, 0x04};
constexpr uint32_t kStyleShadow = 0x4000;
constexpr uint32_t kStyleOutline = 0x8000;

// Must build the same section name as ProjectorSettings::loadDefaults(), or the values saved here
// would not be found on the next reading.
std::string regionSection(int region) { return "options/" + DisplayRegion::name(region).toUtf8(); }

// Tenths of a point, the fraction cut off.
int32_t tenths(double points) { return int32_t(points * 10.0); }

// A radio group of consecutive ids in a box; the buttons' clicks go to the page's handler.
QButtonGroup* addRadioGroup(OptionsWizardDefaults* page, QLayout* layout, const char* const* texts, int count,
                            int firstId)
{
    // Radio buttons under one parent exclude each other unless grouped. Both alignment columns end
    // up in the same box, so without a group for each, choosing a vertical alignment would clear
    // the horizontal one.
    auto* group = new QButtonGroup(page);
    for (int i = 0; i < count; ++i) {
        auto* radio = new QRadioButton(QString::fromUtf8(texts[i]), page);
        // The ids must run without a gap, because DDX_Radio() is given just the first one of a
        // group.
        SetControlId(radio, firstId + i);
        group->addButton(radio);
        layout->addWidget(radio);
        // The id is captured by value, as i is gone when the click comes. clicked is not emitted
        // by setChecked(), so setting a button that way does not lead back into onButton().
        QObject::connect(radio, &QRadioButton::clicked, page, [page, id = firstId + i] { page->onButton(id); });
    }
    return group;
}

QPushButton* addButton(OptionsWizardDefaults* page, QLayout* layout, const char* text, int id)
{
    auto* button = new QPushButton(QString::fromUtf8(text), page);
    SetControlId(button, id);
    layout->addWidget(button);
    QObject::connect(button, &QPushButton::clicked, page, [page, id] { page->onButton(id); });
    return button;
}

} // namespace

OptionsWizardDefaults::OptionsWizardDefaults(CGenericPropertySheet* sheet, OptionsTarget target)
    : CGenericPropertyPage(sheet, 1014), m_target(target)
{
    SetCaption(VLString("Default Styles"));
    // onButton() reaches both dialogs through these callables and skips one that is empty.
    editFont = [](DisplayFont& font, int mode, QWidget* parent) { return theBeamcore.dlgEditFont(font, mode, parent); };
    selectColor = [](DWORD& color, QWidget* parent) { return SelectColor(color, parent); };

    auto* layout = new QGridLayout(this);
    auto* regions = new QGroupBox(QStringLiteral("Text Region:"), this);
    auto* regionLayout = new QVBoxLayout(regions);
    addRadioGroup(this, regionLayout, kRegionTexts, REGION_COUNT, IDC_REGION_FIRST);
    addButton(this, regionLayout, "Select Font", IDC_SELECT_FONT);
    layout->addWidget(regions, 0, 0);

    auto* alignment = new QGroupBox(this);
    auto* alignLayout = new QHBoxLayout(alignment);
    auto* horizontalColumn = new QVBoxLayout;
    auto* verticalColumn = new QVBoxLayout;
    addRadioGroup(this, horizontalColumn, kAlignTexts, 3, IDC_ALIGN_LEFT);
    addRadioGroup(this, verticalColumn, kAlignTexts + 3, 3, IDC_ALIGN_LEFT + 3);
    alignLayout->addLayout(horizontalColumn);
    alignLayout->addLayout(verticalColumn);
    layout->addWidget(alignment, 0, 1);

    m_sample = new XTextStatic(CLR_DEFAULT, CLR_DEFAULT, XTextStatic::BorderSunken, this);
    SetControlId(m_sample, IDC_SAMPLE);
    m_sample->setMinimumSize(360, 160);
    layout->addWidget(m_sample, 1, 0, 1, 2);
    auto* colorRow = new QHBoxLayout;
    addButton(this, colorRow, "Set Page Background Color", IDC_PAGE_COLOR);
    colorRow->addStretch(1);
    layout->addLayout(colorRow, 2, 0, 1, 2);
}

// Tests the highest bit first, so right and bottom win if several bits are set, and a style with
// none gives left and top. The default style 0x52 has 0x10 and 0x02 and gives 1 and 1, centre and
// middle.
void OptionsWizardDefaults::alignmentOfStyle(uint32_t style, int& h, int& v)
{
    h = (style & 0x20) ? 2 : (style & 0x10) ? 1 : 0;
    v = (style & 0x04) ? 2 : (style & 0x02) ? 1 : 0;
}

// Clears all six alignment bits and sets exactly one of each kind, leaving the rest of the style
// alone: 0x52 with h 2 and v 0 becomes 0x40, then 0x61. The clamp keeps an index such as -1 inside
// the tables by making it 0.
uint32_t OptionsWizardDefaults::styleWithAlignment(uint32_t style, int h, int v)
{
    style &= ~uint32_t(0x3F);
    return style | kHorizontalBits[std::clamp(h, 0, 2)] | kVerticalBits[std::clamp(v, 0, 2)];
}

void OptionsWizardDefaults::LoadData()
{
    // The same reading as the window's, so the page starts from what is shown.
    DisplayStatus stored;
    ProjectorSettings(m_target.config, m_target.window.settings().port()).loadDefaults(stored);
    for (int r = 0; r < REGION_COUNT; ++r) {
        fonts[size_t(r)] = stored.displayFont(r);
        minimumSizes[size_t(r)] = stored.minimumSize(r);
        // From here on the two index arrays hold the page's alignment; drawSample() and SaveData()
        // work the style bits out from them again.
        alignmentOfStyle(fonts[size_t(r)].style(), horizontal[size_t(r)], vertical[size_t(r)]);
    }
    pageColor = stored.colorPageBackground();
}

void OptionsWizardDefaults::DoDataExchange(CDataExchange* dx)
{
    // shownRegion moves only when the controls are filled. If Body is shown and the user picks
    // Header, the saving pass sets region to 1 but still puts the alignment radios into entry 0,
    // where they belong; the filling pass then moves to entry 1. Indexing by region instead would
    // copy Body's alignment to Header.
    if (!dx->m_bSaveAndValidate)
        shownRegion = std::clamp(region, 0, REGION_COUNT - 1);
    DDX_Radio(dx, IDC_REGION_FIRST, region);
    DDX_Radio(dx, IDC_ALIGN_LEFT, horizontal[size_t(shownRegion)]);
    DDX_Radio(dx, IDC_ALIGN_LEFT + 3, vertical[size_t(shownRegion)]);
    if (dx->m_bSaveAndValidate)
        return;
    // Done once, on the first filling pass. The resource has to be registered before a ":/" path
    // can be found.
    if (!m_picturesSet) {
        registerOptionsPictures();
        for (int i = 0; i < 6; ++i) {
            const QString path = QStringLiteral(":/projector/align/%1.png").arg(QLatin1String(kAlignPictures[i]));
            // The cast relies on the constructor giving these six ids to radio buttons.
            static_cast<QRadioButton*>(GetDlgItem(this, IDC_ALIGN_LEFT + i))->setIcon(QIcon(path));
        }
        m_picturesSet = true;
    }
    drawSample();
}

void OptionsWizardDefaults::drawSample()
{
    const size_t r = size_t(shownRegion);
    // A reference, so the alignment merged in below stays in fonts and is there when the font
    // dialog opens.
    DisplayFont& font = fonts[r];
    font.style(styleWithAlignment(font.style(), horizontal[r], vertical[r]));
    int flags = 0;
    if (horizontal[r] == 1)
        flags |= XDC_CENTER;
    else if (horizontal[r] == 2)
        flags |= XDC_RIGHT;
    if (vertical[r] == 1)
        flags |= XDC_VCENTER;
    else if (vertical[r] == 2)
        flags |= XDC_BOTTOM;
    if (font.style() & kStyleShadow)
        flags |= XDC_SHADOW;
    if (font.style() & kStyleOutline)
        flags |= XDC_OUTLINE;
    m_sample->SetTextStyle(GFont(font.name(), font.size(), font.getGFontStyle(), font.colorText()), flags);
    m_sample->SetTextColor(font.colorText());
    m_sample->SetOutlineStyle(font.outlineWidth(), font.colorOutline());
    m_sample->SetShadowStyle(font.shadowXOffset(), font.colorShadow());
    // The alert has a background of its own; the other regions are drawn on the page colour,
    // whatever their own background value is.
    m_sample->SetBackgroundColor(shownRegion == REGION_ALERT ? font.colorBackground() : pageColor);
    m_sample->SetWindowText(VLString(kSampleText));
}

// Runs for each radio and button of the page. The saving exchange comes first, so that the filling
// one at the end does not overwrite the user's choice; for a radio click these two passes do all
// the work. The page is marked modified even if a dialog was cancelled.
void OptionsWizardDefaults::onButton(int id)
{
    UpdateData(true);
    if (id == IDC_SELECT_FONT && editFont) {
        editFont(fonts[size_t(shownRegion)], shownRegion == REGION_ALERT ? 1 : 0, this);
    } else if (id == IDC_PAGE_COLOR && selectColor) {
        // Works on a copy, so pageColor changes only when the dialog reports a choice.
        DWORD color = pageColor;
        if (selectColor(color, this))
            pageColor = color;
    }
    UpdateData(false);
    SetModified();
}

// Writes all four regions, not just the one shown, because the user may have changed several
// before saving.
void OptionsWizardDefaults::SaveData()
{
    const int32_t port = m_target.window.settings().port();
    util::VLAppConfig& config = m_target.config;
    for (int r = 0; r < REGION_COUNT; ++r) {
        const VLString key = ProjectorSettings::registryKey(port, regionSection(r).c_str());
        const DisplayFont& font = fonts[size_t(r)];
        // Computed afresh, since drawSample() merges the alignment only into the region on
        // display.
        const uint32_t style = styleWithAlignment(font.style(), horizontal[size_t(r)], vertical[size_t(r)]);
        config.setRegistryString(key, VLString("FontName"), font.name());
        config.setRegistryInteger(key, VLString("FontSize"), tenths(font.size()));
        config.setRegistryInteger(key, VLString("FontSizeMinimum"), tenths(minimumSizes[size_t(r)]));
        // The reverse of the cast in loadDefaults(): the bits are kept, though a large value may
        // be stored as a negative number.
        config.setRegistryInteger(key, VLString("TextStyle"), int32_t(style));
        config.setRegistryInteger(key, VLString("OutlineWidth"), font.outlineWidth());
        config.setRegistryInteger(key, VLString("ShadowXOffset"), font.shadowXOffset());
        config.setRegistryInteger(key, VLString("ShadowYOffset"), font.shadowYOffset());
        config.setRegistryInteger(key, VLString("ColorText"), int32_t(font.colorText()));
        config.setRegistryInteger(key, VLString("ColorBackground"), int32_t(font.colorBackground()));
        config.setRegistryInteger(key, VLString("ColorShadow"), int32_t(font.colorShadow()));
        config.setRegistryInteger(key, VLString("ColorOutline"), int32_t(font.colorOutline()));
    }
    config.setRegistryInteger(ProjectorSettings::registryKey(port, "options"), VLString("ColorPageBackground"),
                              int32_t(pageColor));
    // Sent after the last write, so that a reload started by it finds the complete set of new
    // values.
    m_target.window.sendMessage(WM_RELOAD_DEFAULTS);
}

} // namespace projector
