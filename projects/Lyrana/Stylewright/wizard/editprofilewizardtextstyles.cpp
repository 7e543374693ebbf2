// EditProfileWizardTextStyles: the controls, the installed faces and the data of the Text
// Styles page.
#include "editprofilewizardtextstyles.h"

#include <algorithm>

#include <QCheckBox>
#include <QComboBox>
#include <QFontDatabase>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <Cantica/songdisplayprofile.h>
#include <Cantica/songtextstyle.h>
#include <Trellis/dataexchange.h>
#include <Trellis/gfont.h>
#include <Trellis/qtext.h>
#include <Trellis/textstatic.h>
#include <Trellis/xdc.h>

#include "editprofilewizarddisplay.h"

using cantica::SongTextStyle;
using vell::VLString;

namespace {

// Edits twenty text styles through one set of controls. LoadData fills m_styles and a copy,
// m_loaded; showType takes one style into m_edited and showMembers displays it, while readControls
// brings user input back into m_edited. Edits reach m_styles when another type is picked or the
// page is saved. DoDataExchange must therefore store m_edited and check the sizes before SaveData
// compares m_styles with m_loaded and writes the differences.
constexpr int kTypeListId = 1013;
constexpr int kUseDefaultId = 1011;
constexpr int kFaceId = 1019;
constexpr int kSizeId = 1020;
constexpr int kBoldId = 1021;
constexpr int kItalicId = 1022;
constexpr int kIndentId = 1012;
constexpr int kColorId = 1029;
constexpr int kSampleId = 1025;
const char* const kSizes[] = {"6", "7", "8", "9", "10", "11", "12", "14", "16", "18",
                              "20", "22", "24", "28", "32", "36", "48", "72", "96"};
constexpr double kMinimumSize = 1.0;
constexpr double kMaximumSize = 400.0;

QCheckBox* checkBox(QWidget* page, int id, const char* text)
{
    auto* box = new QCheckBox(QString::fromUtf8(text), page);
    SetControlId(box, id);
    return box;
}

bool isChecked(QWidget* page, int id)
{
    return static_cast<QCheckBox*>(GetDlgItem(page, id))->isChecked();
}

void setChecked(QWidget* page, int id, bool on)
{
    static_cast<QCheckBox*>(GetDlgItem(page, id))->setChecked(on);
}

// Selects the entry of the text in a combo box whose text can be typed, or shows the text.
void showInCombo(QComboBox* box, const VLString& text)
{
    const QString qtext = trellis::toQString(text);
    // This match ignores case, so a stored "arial" selects the entry "Arial"; setEditText below
    // then restores the stored spelling. Text without an entry is only shown.
    const int index = box->findText(qtext, Qt::MatchFixedString);
    if (index >= 0)
        box->setCurrentIndex(index);
    box->setEditText(qtext);
}

} // namespace

const std::vector<FontInfo>& EditProfileWizardTextStyles::fontList()
{
    static std::vector<FontInfo> faces;
    // The scan runs on the first call, and later calls return the filled list. The flags gather
    // over all styles of a family: one with an italic style and one heavier than 400 ends with 2 |
    // 1 = 3.
    if (faces.empty()) {
        for (const QString& family : QFontDatabase::families()) {
            FontInfo info{family, 0};
            for (const QString& style : QFontDatabase::styles(family)) {
                if (QFontDatabase::italic(family, style))
                    info.flags |= 2;
                if (QFontDatabase::weight(family, style) > 400)
                    info.flags |= 1;
            }
            // A family name that comes up twice keeps its first entry.
            const bool known = std::any_of(faces.begin(), faces.end(),
                                           [&](const FontInfo& f) { return f.face == family; });
            if (!known)
                faces.push_back(info);
        }
    }
    return faces;
}

EditProfileWizardTextStyles::EditProfileWizardTextStyles(EditProfileWizard* sheet)
    : EditProfileWizardPage(sheet, IDD_PROFILE_TEXTSTYLES, "Text Styles")
{
    auto* layout = new QGridLayout(this);
    QStringList types;
    for (int i = 0; i < kStyleCount; ++i)
        types << trellis::toQString(SongTextStyle::getStyleName(i));
    m_typeList = comboBox(kTypeListId, types);
    layout->addWidget(new QLabel(QStringLiteral("Text Type:"), this), 0, 0);
    layout->addWidget(m_typeList, 0, 1);
    layout->addWidget(checkBox(this, kUseDefaultId, "Use default font type and size"), 1, 0, 1, 2);

    QStringList faces;
    // The faces are sorted here in a separate list of names; the shared list keeps its own order.
    for (const FontInfo& info : fontList())
        faces << info.face;
    faces.sort(Qt::CaseInsensitive);
    auto* faceGroup = new QGroupBox(QStringLiteral("Font"), this);
    auto* faceLayout = new QVBoxLayout(faceGroup);
    m_faceList = comboBox(kFaceId, faces, true);
    faceLayout->addWidget(m_faceList);
    QStringList sizes;
    for (const char* size : kSizes)
        sizes << QString::fromUtf8(size);
    auto* sizeGroup = new QGroupBox(QStringLiteral("Size"), this);
    auto* sizeLayout = new QVBoxLayout(sizeGroup);
    m_sizeList = comboBox(kSizeId, sizes, true);
    sizeLayout->addWidget(m_sizeList);
    layout->addWidget(faceGroup, 2, 0);
    layout->addWidget(sizeGroup, 2, 1);
    layout->addWidget(checkBox(this, kBoldId, "Bold"), 3, 0);
    layout->addWidget(checkBox(this, kItalicId, "Italic"), 3, 1);
    QStringList indents;
    for (int i = 0; i <= 8; ++i)
        indents << QString::number(i);
    m_indentList = comboBox(kIndentId, indents);
    layout->addWidget(new QLabel(QStringLiteral("Indent Level:"), this), 4, 0);
    layout->addWidget(m_indentList, 4, 1);
    auto* color = new QPushButton(QStringLiteral("Set Font Colour"), this);
    SetControlId(color, kColorId);
    layout->addWidget(color, 5, 0);
    m_sample = new XTextStatic(CLR_DEFAULT, CLR_DEFAULT, XTextStatic::BorderFlat, this);
    SetControlId(m_sample, kSampleId);
    m_sample->setMinimumSize(240, 64);
    m_sample->SetWindowText(VLString("Sample Text"));
    layout->addWidget(m_sample, 6, 0, 1, 2);

    connect(m_typeList, &QComboBox::activated, this, [this](int type) {
        // The list already shows the new type, but m_shownType still names the old one. The
        // controls must be read and stored under the old index before showType changes it.
        readControls();
        m_styles[size_t(m_shownType)] = m_edited;
        showType(type);
    });
    for (QComboBox* list : {m_faceList, m_sizeList}) {
        // Picking an entry refreshes everything, including the sample. Typing, handled below, only
        // records the text, so the field isn't rewritten under the user's cursor.
        connect(list, &QComboBox::activated, this, [this] {
            readControls();
            SetModified(1);
            showMembers();
        });
        connect(list, &QComboBox::editTextChanged, this, [this] {
            // setCurrentIndex and setEditText raise this signal too. Without the test, showMembers
            // would mark the page as modified just by displaying a style.
            if (m_showing)
                return;
            readControls();
            SetModified(1);
        });
    }
    connect(m_indentList, &QComboBox::activated, this, [this] {
        readControls();
        SetModified(1);
    });
    connectControls();
}

void EditProfileWizardTextStyles::LoadData()
{
    const cantica::SongDisplayProfile& p = profile();
    for (int i = 0; i < kStyleCount; ++i) {
        const SongTextStyle& style = p.style(i);
        DataSet& set = m_styles[size_t(i)];
        set.face = style.face();
        set.size = VLString::valueOf(style.pointSize());
        set.bold = (style.styleBits() & cantica::kStyleBold) ? 1 : 0;
        set.italic = (style.styleBits() & cantica::kStyleItalic) ? 1 : 0;
        set.color = style.color();
        set.indent = style.indent();
        set.useDefault = 0;
    }
    // The profile holds no "use default" mark, so it is derived: a style whose face and size text
    // both equal those of style 0 counts as using the default. Style 0 itself keeps 0.
    for (int i = 1; i < kStyleCount; ++i) {
        DataSet& set = m_styles[size_t(i)];
        set.useDefault = set.face == m_styles[0].face && set.size == m_styles[0].size ? 1 : 0;
    }
    // Copied after the marks are set, so both arrays start out identical.
    m_loaded = m_styles;
    m_shownType = 0;
    m_edited = m_styles[0];
}

// Resolves the default when asked instead of copying it into each style, so a new face or size of
// style 0 reaches every style that follows it. It reads m_styles, not m_edited, so pending edits
// have to be stored first.
EditProfileWizardTextStyles::DataSet EditProfileWizardTextStyles::effective(int style) const
{
    DataSet set = m_styles[size_t(style)];
    if (style != 0 && set.useDefault) {
        set.face = m_styles[0].face;
        set.size = m_styles[0].size;
    }
    return set;
}

// Overwrites m_edited from m_styles, so edits have to be stored there beforehand, as the type
// list's handler and the saving exchange do. A type outside 0 to 19 changes nothing.
void EditProfileWizardTextStyles::showType(int type)
{
    if (type < 0 || type >= kStyleCount)
        return;
    m_shownType = type;
    m_edited = m_styles[size_t(type)];
    if (type == 0)
        m_edited.useDefault = 0;
    else if (m_edited.useDefault) {
        m_edited.face = m_styles[0].face;
        m_edited.size = m_styles[0].size;
    }
    showMembers();
}

// Does nothing while showMembers is filling the controls, as a half-filled page would otherwise
// overwrite m_edited with a mix of old and new values.
void EditProfileWizardTextStyles::readControls()
{
    if (m_showing)
        return;
    // Style 0 is the default itself and can't follow it, whatever the box shows.
    m_edited.useDefault = m_shownType != 0 && isChecked(this, kUseDefaultId) ? 1 : 0;
    m_edited.face = trellis::toVLString(m_faceList->currentText());
    m_edited.size = trellis::toVLString(m_sizeList->currentText());
    m_edited.bold = isChecked(this, kBoldId) ? 1 : 0;
    m_edited.italic = isChecked(this, kItalicId) ? 1 : 0;
    // With no entry selected the indent stays as it was, which preserves a loaded value outside 0
    // to 8.
    if (m_indentList->currentIndex() >= 0)
        m_edited.indent = m_indentList->currentIndex();
}

void EditProfileWizardTextStyles::showMembers()
{
    // Set until the end of the method: the signals raised by the setters below reach handlers that
    // would read the controls back.
    m_showing = true;
    m_typeList->setCurrentIndex(m_shownType);
    setChecked(this, kUseDefaultId, m_edited.useDefault != 0);
    GetDlgItem(this, kUseDefaultId)->setEnabled(m_shownType != 0);
    showInCombo(m_faceList, m_edited.face);
    showInCombo(m_sizeList, m_edited.size);
    m_faceList->setEnabled(!m_edited.useDefault);
    m_sizeList->setEnabled(!m_edited.useDefault);
    setChecked(this, kBoldId, m_edited.bold != 0);
    setChecked(this, kItalicId, m_edited.italic != 0);
    // An indent of 9 has no entry and shows as an empty selection; readControls then leaves the 9
    // alone.
    m_indentList->setCurrentIndex(m_edited.indent >= 0 && m_edited.indent <= 8 ? m_edited.indent : -1);
    double size = 0;
    // Half-typed or out-of-range sizes draw the sample at 12 points; the text in m_edited isn't
    // touched.
    if (!readNumberInRange(m_edited.size, kMinimumSize, kMaximumSize, size))
        size = 12.0;
    const int bits = (m_edited.bold ? cantica::kStyleBold : 0) | (m_edited.italic ? cantica::kStyleItalic : 0);
    m_sample->SetTextStyle(GFont(m_edited.face, size, bits, m_edited.color), XDC_CENTER | XDC_VCENTER);
    m_sample->SetTextColor(m_edited.color);
    m_sample->SetBackgroundColor(wizard().currentPageBackground());
    m_showing = false;
}

void EditProfileWizardTextStyles::onButton(int id)
{
    switch (id) {
    case kUseDefaultId:
        readControls();
        // Ticking the box takes over the face and size of style 0 at once. Unticking leaves them
        // in place as the starting point for the style's own values.
        if (m_edited.useDefault) {
            m_edited.face = m_styles[0].face;
            m_edited.size = m_styles[0].size;
        }
        showMembers();
        break;
    case kColorId: {
        readControls();
        // The dialog gets a copy, so m_edited takes the colour only when the choice is accepted.
        DWORD color = m_edited.color;
        if (wizard().chooseColor(color, this)) {
            m_edited.color = color;
            showMembers();
        }
        break;
    }
    case kBoldId:
    case kItalicId:
        // Reading first keeps the new tick; showing again redraws the sample with it.
        readControls();
        showMembers();
        break;
    default:
        break;
    }
}

void EditProfileWizardTextStyles::DoDataExchange(CDataExchange* dx)
{
    if (!dx->m_bSaveAndValidate) {
        showType(m_shownType);
        return;
    }
    readControls();
    // The style on display exists only in m_edited until now, and effective() below reads
    // m_styles.
    m_styles[size_t(m_shownType)] = m_edited;
    for (int i = 0; i < kStyleCount; ++i) {
        const DataSet now = effective(i);
        double size = 0;
        // Only changed sizes are checked, so a loaded size of 500 that nobody touched doesn't
        // block saving. If style 0 gets a bad size, it is reported first, before the styles that
        // follow it.
        if (now.size != m_loaded[size_t(i)].size && !readNumberInRange(now.size, kMinimumSize, kMaximumSize, size)) {
            dx->PrepareCtrl(kSizeId);
            dx->Fail(QStringLiteral("Size of the text type \"%1\": please enter a size from 1 to 400 points.")
                         .arg(trellis::toQString(SongTextStyle::getStyleName(i))));
            return;
        }
    }
}

// Only what the user changed is written: fields of the page that differ from what was loaded.
void EditProfileWizardTextStyles::SaveData()
{
    cantica::SongDisplayProfile& p = profile();
    for (int i = 0; i < kStyleCount; ++i) {
        // Comparing the resolved values carries a default change through: when style 0 goes from
        // 12 to 14, a style using the default has 14 against a loaded 12 and is written as well.
        const DataSet now = effective(i);
        const DataSet& was = m_loaded[size_t(i)];
        SongTextStyle& style = p.style(i);
        if (now.face != was.face)
            style.face(now.face);
        double size = 0;
        if (now.size != was.size && readNumberInRange(now.size, kMinimumSize, kMaximumSize, size)) {
            style.pointSize(size);
            // Keeps the size within its own bounds: a new size of 72 with bounds 10 and 48 raises
            // the maximum to 72 and leaves the minimum at 10.
            if (style.maxPointSize() < size)
                style.maxPointSize(size);
            if (style.minPointSize() > size)
                style.minPointSize(size);
        }
        // Starts from the stored bits, so flags other than bold and italic pass through unchanged.
        int bits = style.styleBits();
        if (now.bold != was.bold)
            bits = now.bold ? (bits | cantica::kStyleBold) : (bits & ~cantica::kStyleBold);
        if (now.italic != was.italic)
            bits = now.italic ? (bits | cantica::kStyleItalic) : (bits & ~cantica::kStyleItalic);
        style.styleBits(bits);
        if (now.color != was.color)
            style.color(now.color);
        if (now.indent != was.indent)
            style.indent(now.indent);
    }
}
