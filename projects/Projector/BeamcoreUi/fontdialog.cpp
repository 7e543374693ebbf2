// The "Select Font" dialog.
#include "fontdialog.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <Beamcore/textblock.h>
#include <Trellis/gfont.h>
#include <Trellis/xdc.h>
#include <desktop/dc.h>
#include <vellrt/vltime.h>

#include "textpainter.h"

namespace {

// Text crosses between the two string types as UTF-16 in both directions, so a face name in any
// script comes back from the dialog as it went in.
QString toQString(const vell::VLString& text)
{
    return QString::fromStdU16String(text.utf16());
}

vell::VLString fromQString(const QString& text)
{
    return vell::VLString(text.toStdU16String());
}

// These are only the sizes the list offers. The box is editable and readSize decides what is
// accepted, so 13 or 10.5 can be typed although neither is here.
const int kSizeList[] = {6, 7, 8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 28, 32, 36, 48, 72, 96};

// QColor::name() gives #rrggbb without the alpha, so a colour with alpha 0 would look like a solid
// one; it is named "transparent" instead.
void paintSwatch(QLabel* swatch, beamcore::Color color)
{
    const QColor c = toQColor(color);
    swatch->setStyleSheet(QStringLiteral("background-color: %1; border: 1px solid gray;")
                              .arg(c.alpha() == 0 ? QStringLiteral("transparent") : c.name()));
}

} // namespace

/* The sample: the current time in the chosen look, drawn the way the projector draws. */
class FontDialog::Sample : public QWidget {
public:
    explicit Sample(QWidget* parent) : QWidget(parent) { setMinimumSize(320, 90); }
    // Written by FontDialog::refresh, which then calls update(); paintEvent only reads it.
    DisplayFont font;

protected:
    void paintEvent(QPaintEvent*) override
    {
        // Each of the three objects holds a pointer to the one before it, so they are declared in
        // this order and destroyed in reverse, the painter last.
        QPainter painter(this);
        CDC cdc(&painter);
        XDC dc(&cdc);
        CRect rect(0, 0, width(), height());
        // A font without a background colour is shown on white.
        dc.FillRect(&rect, font.colorBackground() == beamcore::kColorNone ? RGB(255, 255, 255)
                                                                           : font.colorBackground());
        UINT flags = XDC_CENTER | XDC_VCENTER;
        if (font.isStyleSet(DF_OUTLINE)) {
            dc.setOutlineColor(font.colorOutline());
            dc.setOutlineWidth(1);
            flags |= XDC_OUTLINE;
        }
        if (font.isStyleSet(DF_SHADOW)) {
            dc.setShadowColor(font.colorShadow());
            dc.setShadowOffset(beamcore::drawnShadowOffset(font.shadowXOffset()),
                             beamcore::drawnShadowOffset(font.shadowYOffset()));
            flags |= XDC_SHADOW;
        }
        // The GFont is a temporary that ends with this statement, so drawText below works with
        // what select left in dc.
        GFont(font.name(), font.size(), font.getGFontStyle(), font.colorText()).select(dc);
        dc.setTextColor(font.colorText());
        // The clock is read at each paint and no timer drives it, so the time shown moves on only
        // when the sample is repainted.
        dc.drawText(vell::VLLocalTime::now().toString(), rect, flags);
    }
};

const QStringList& FontDialog::faces()
{
    // The lambda runs once, at the first call, so a font installed later is not offered until the
    // program starts again. Duplicates are searched for in the list itself because the reported
    // order has to be kept.
    static const QStringList list = [] {
        QStringList families;
        for (const QString& family : QFontDatabase::families()) {
            if (!families.contains(family))
                families.append(family);
        }
        return families;
    }();
    return list;
}

// The dialog keeps a reference to font, which must outlive it. Faces, sizes, styles, offsets and
// alignments live in their controls, while the colours, which no control stores, live in the four
// colour members. Every change ends in refresh, which asks chosenFont for the combined result and
// shows it; accept writes that same result back.
FontDialog::FontDialog(DisplayFont& font, int options, QWidget* parent)
    : QDialog(parent), m_font(font), m_options(options), m_colorText(font.colorText()),
      m_colorBackground(font.colorBackground()), m_colorShadow(font.colorShadow()),
      m_colorOutline(font.colorOutline())
{
    setWindowTitle(QStringLiteral("Select Font"));
    auto* layout = new QVBoxLayout(this);

    auto* fontBox = new QGroupBox(QStringLiteral("Font"), this);
    auto* fontLayout = new QHBoxLayout(fontBox);
    m_face = new QComboBox(fontBox);
    m_face->setObjectName(QStringLiteral("face"));
    m_face->setEditable(true);
    m_face->addItems(faces());
    // In an editable box this sets the text even when the list lacks it, so a font whose face is
    // not installed here keeps its name.
    m_face->setCurrentText(toQString(font.name()));
    fontLayout->addWidget(m_face, 1);
    auto* sizeBox = new QGroupBox(QStringLiteral("Size"), this);
    auto* sizeLayout = new QVBoxLayout(sizeBox);
    m_size = new QComboBox(sizeBox);
    m_size->setObjectName(QStringLiteral("size"));
    m_size->setEditable(true);
    for (const int size : kSizeList)
        m_size->addItem(QString::number(size));
    m_size->setCurrentText(QString::asprintf("%.1f", font.size()));
    sizeLayout->addWidget(m_size);
    m_sizeError = new QLabel(QStringLiteral("The size must be a number from 1 to 1000."), sizeBox);
    m_sizeError->setObjectName(QStringLiteral("sizeError"));
    sizeLayout->addWidget(m_sizeError);
    auto* topRow = new QHBoxLayout;
    topRow->addWidget(fontBox, 1);
    topRow->addWidget(sizeBox);
    layout->addLayout(topRow);

    auto* styleBox = new QGroupBox(QStringLiteral("Style"), this);
    auto* styleLayout = new QGridLayout(styleBox);
    auto makeCheck = [&](const char* name, const QString& label, uint32_t bit, int row, int column) {
        auto* check = new QCheckBox(label, styleBox);
        check->setObjectName(QString::fromLatin1(name));
        check->setChecked(font.isStyleSet(bit));
        styleLayout->addWidget(check, row, column);
        return check;
    };
    m_bold = makeCheck("bold", QStringLiteral("Bold"), DF_BOLD, 0, 0);
    m_italic = makeCheck("italic", QStringLiteral("Italic"), DF_ITALIC, 1, 0);
    m_outlined = makeCheck("outlined", QStringLiteral("Outlined"), DF_OUTLINE, 2, 0);
    m_shadow = makeCheck("shadow", QStringLiteral("Shadow"), DF_SHADOW, 3, 0);
    auto makeOffset = [&](const char* name, int value, int column) {
        auto* edit = new QLineEdit(QString::number(value), styleBox);
        edit->setObjectName(QString::fromLatin1(name));
        // The validator limits typing to -100..100 but lets unfinished text such as "-" or an
        // empty field stand; chosenFont reads those as 0.
        edit->setValidator(new QIntValidator(-100, 100, edit));
        edit->setMaximumWidth(60);
        styleLayout->addWidget(edit, 3, column);
        return edit;
    };
    m_shadowX = makeOffset("shadowX", font.shadowXOffset(), 1);
    m_shadowY = makeOffset("shadowY", font.shadowYOffset(), 2);

    // The button ids 0, 1 and 2 are the alignment values themselves, so the order of names and
    // texts must follow them: id 2 is Right or Bottom. The value passed in must be one of the
    // three, because button() returns null for any other id.
    auto makeAlignment = [&](const char* label, const char* const names[3], const char* const texts[3], int value,
                             int row) {
        auto* group = new QButtonGroup(this);
        auto* caption = new QLabel(QString::fromLatin1(label), styleBox);
        styleLayout->addWidget(caption, row, 3);
        for (int i = 0; i < 3; ++i) {
            auto* button = new QRadioButton(QString::fromLatin1(texts[i]), styleBox);
            button->setObjectName(QString::fromLatin1(names[i]));
            group->addButton(button, i);
            styleLayout->addWidget(button, row, 4 + i);
        }
        group->button(value)->setChecked(true);
        // Without the option the buttons are hidden but still made and checked, so chosenFont
        // reads the font's own alignment back unchanged.
        const bool shown = (m_options & FONTDLG_ALIGNMENT) != 0;
        caption->setVisible(shown);
        for (QAbstractButton* button : group->buttons())
            button->setVisible(shown);
        return group;
    };
    const char* const hNames[3] = {"alignLeft", "alignCentre", "alignRight"};
    const char* const hTexts[3] = {"Left", "Centre", "Right"};
    const char* const vNames[3] = {"alignTop", "alignMiddle", "alignBottom"};
    const char* const vTexts[3] = {"Top", "Middle", "Bottom"};
    m_hAlign = makeAlignment("Horizontal", hNames, hTexts, font.hAlign(), 0);
    m_vAlign = makeAlignment("Vertical", vNames, vTexts, font.vAlign(), 1);
    layout->addWidget(styleBox);

    auto* colourBox = new QGroupBox(QStringLiteral("Colour"), this);
    auto* colourLayout = new QGridLayout(colourBox);
    struct ColourControl {
        const char* name;
        const char* label;
        beamcore::Color* color;
    };
    // The order is that of m_swatches and of the colors array in refresh. Background must stay
    // last, since index 3 is the one tied to the option below.
    const ColourControl colours[4] = {{"colorText", "Text", &m_colorText},
                                      {"colorOutline", "Outline", &m_colorOutline},
                                      {"colorShadow", "Shadow", &m_colorShadow},
                                      {"colorBackground", "Background", &m_colorBackground}};
    for (int i = 0; i < 4; ++i) {
        auto* button = new QPushButton(QString::fromLatin1(colours[i].label), colourBox);
        button->setObjectName(QString::fromLatin1(colours[i].name));
        m_swatches[i] = new QLabel(colourBox);
        m_swatches[i]->setMinimumSize(40, 20);
        // Each colour takes two columns, button then swatch: Shadow, with i = 2, gets columns 4
        // and 5.
        colourLayout->addWidget(button, 0, 2 * i);
        colourLayout->addWidget(m_swatches[i], 0, 2 * i + 1);
        beamcore::Color* color = colours[i].color;
        // The lambda copies the pointer, which leads to a member of the dialog; the colours array
        // itself is gone once the constructor returns.
        connect(button, &QPushButton::clicked, this, [this, color] { chooseColor(*color); });
        if (i == 3) {
            m_backgroundButton = button;
            button->setVisible(m_options & FONTDLG_BACKGROUND);
            m_swatches[i]->setVisible(m_options & FONTDLG_BACKGROUND);
        }
    }
    // This colour reaches only the swatch and the sample. chosenFont leaves the background out
    // without the option, so the font keeps its own.
    if (!(m_options & FONTDLG_BACKGROUND)) {
        // The background is not the user's to choose here: the sample shows a neutral one.
        m_colorBackground = fromQColor(palette().color(QPalette::Button));
    }
    layout->addWidget(colourBox);

    auto* sampleBox = new QGroupBox(QStringLiteral("Sample"), this);
    auto* sampleLayout = new QVBoxLayout(sampleBox);
    m_sample = new Sample(sampleBox);
    sampleLayout->addWidget(m_sample);
    layout->addWidget(sampleBox);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    m_ok = buttons->button(QDialogButtonBox::Ok);
    connect(buttons, &QDialogButtonBox::accepted, this, &FontDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &FontDialog::reject);
    layout->addWidget(buttons);

    // The signals are connected only now, when the controls are filled and m_ok and m_sample
    // exist. Connected earlier, setting a first value could run refresh on null pointers. The
    // direct call at the end sets the first state.
    for (QCheckBox* check : {m_bold, m_italic, m_outlined, m_shadow})
        connect(check, &QCheckBox::toggled, this, &FontDialog::refresh);
    for (QLineEdit* edit : {m_shadowX, m_shadowY})
        connect(edit, &QLineEdit::textChanged, this, &FontDialog::refresh);
    connect(m_face, &QComboBox::currentTextChanged, this, &FontDialog::refresh);
    connect(m_size, &QComboBox::currentTextChanged, this, &FontDialog::refresh);
    connect(m_hAlign, &QButtonGroup::idClicked, this, &FontDialog::refresh);
    connect(m_vAlign, &QButtonGroup::idClicked, this, &FontDialog::refresh);
    refresh();
}

// points is written even when the result is false: "2000" leaves 2000 in it and "abc" leaves 0, so
// callers must test the result first. Blanks around the number are ignored, and a NaN fails both
// comparisons.
bool FontDialog::readSize(double& points) const
{
    bool ok = false;
    points = m_size->currentText().trimmed().toDouble(&ok);
    return ok && points >= beamcore::kMinFontPoints && points <= beamcore::kMaxFontPoints;
}

DisplayFont FontDialog::chosenFont() const
{
    // Starting from a copy of m_font carries over whatever has no control here. It also supplies
    // the size while the typed one is invalid, as happens halfway through typing.
    DisplayFont font = m_font;
    font.name(fromQString(m_face->currentText()));
    double points = 0;
    if (readSize(points))
        font.size(points);
    font.clearStyle(DF_BOLD | DF_ITALIC | DF_SHADOW | DF_OUTLINE);
    font.setStyle(DF_BOLD, m_bold->isChecked());
    font.setStyle(DF_ITALIC, m_italic->isChecked());
    font.setStyle(DF_SHADOW, m_shadow->isChecked());
    font.setStyle(DF_OUTLINE, m_outlined->isChecked());
    font.colorText(m_colorText);
    font.colorShadow(m_colorShadow);
    font.colorOutline(m_colorOutline);
    if (m_options & FONTDLG_BACKGROUND)
        font.colorBackground(m_colorBackground);
    // The groups are exclusive and start with one button checked, so checkedId() does not give -1
    // here.
    font.hAlign(m_hAlign->checkedId());
    font.vAlign(m_vAlign->checkedId());
    font.shadowXOffset(m_shadowX->text().toInt());
    font.shadowYOffset(m_shadowY->text().toInt());
    return font;
}

// color is one of the dialog's own colour members, so a choice made here still goes no further
// than the dialog until OK. Cancelling the colour dialog returns an invalid QColor and the old
// colour stays.
void FontDialog::chooseColor(beamcore::Color& color)
{
    const QColor chosen = QColorDialog::getColor(toQColor(color), this, QString());
    if (chosen.isValid())
        color = fromQColor(chosen);
    refresh();
}

// It changes only visibility, enabled states, swatches and the sample, none of which emits a
// signal connected to it, so it cannot call itself again.
void FontDialog::refresh()
{
    double points = 0;
    const bool sizeOk = readSize(points);
    m_sizeError->setVisible(!sizeOk);
    m_ok->setEnabled(sizeOk);
    m_shadowX->setEnabled(m_shadow->isChecked());
    m_shadowY->setEnabled(m_shadow->isChecked());
    m_backgroundButton->setEnabled(m_options & FONTDLG_BACKGROUND);
    const beamcore::Color colors[4] = {m_colorText, m_colorOutline, m_colorShadow, m_colorBackground};
    for (int i = 0; i < 4; ++i)
        paintSwatch(m_swatches[i], colors[i]);
    m_sample->font = chosenFont();
    // Set separately because chosenFont omits the background when the option is off, and the
    // sample must then show the neutral one.
    m_sample->font.colorBackground(m_colorBackground);
    if (!sizeOk)
        m_sample->font.size(m_font.size());
    // The caller's font may itself be out of range: at 1200 points the box reads "1200.0",
    // readSize refuses it and chosenFont keeps 1200. The sample is therefore clamped, while m_font
    // is not touched.
    m_sample->font.size(beamcore::clampFontPoints(m_sample->font.size()));
    m_sample->update();
}

// The size is tested again because this public slot can be called without the OK button, which
// refresh disables for a bad size.
void FontDialog::accept()
{
    double points = 0;
    if (!readSize(points)) {
        refresh();
        return;
    }
    // m_font is written before QDialog::accept, which ends the dialog and emits accepted, so
    // whoever reacts to that already finds the new font.
    m_font = chosenFont();
    QDialog::accept();
}
