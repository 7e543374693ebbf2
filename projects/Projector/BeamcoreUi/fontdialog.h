/* FontDialog: the modal "Select Font" dialog on a display font: face, size, bold, italic,
 * outline, shadow and its offsets, alignment, colours and a live sample. It edits a copy and
 * writes the font back only on OK; a size outside 1 to 1000 points (or not a number) is
 * refused. Options bit 1 lets the background colour be edited, bit 2 the alignment.
 * The GUI thread. */
#ifndef BEAMCOREUI_FONTDIALOG_H
#define BEAMCOREUI_FONTDIALOG_H

#include <QDialog>

#include <Beamcore/displayfont.h>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

inline constexpr int FONTDLG_BACKGROUND = 1;
inline constexpr int FONTDLG_ALIGNMENT = 2;

class FontDialog : public QDialog {
    Q_OBJECT
public:
    FontDialog(DisplayFont& font, int options, QWidget* parent = nullptr);

    // The size text as points; false when it is not a number in 1..1000.
    bool readSize(double& points) const;
    // The font the controls describe now (what OK would write).
    DisplayFont chosenFont() const;
    // Every face the dialog offers: the font families of the system, each once, in the order
    // reported; built on first use and kept for the process.
    static const QStringList& faces();

public slots:
    void accept() override;

private:
    void chooseColor(beamcore::Color& color);
    void refresh();

    DisplayFont& m_font;
    int m_options;
    beamcore::Color m_colorText;
    beamcore::Color m_colorBackground;
    beamcore::Color m_colorShadow;
    beamcore::Color m_colorOutline;
    QComboBox* m_face = nullptr;
    QComboBox* m_size = nullptr;
    QCheckBox* m_bold = nullptr;
    QCheckBox* m_italic = nullptr;
    QCheckBox* m_outlined = nullptr;
    QCheckBox* m_shadow = nullptr;
    QLineEdit* m_shadowX = nullptr;
    QLineEdit* m_shadowY = nullptr;
    QButtonGroup* m_hAlign = nullptr;
    QButtonGroup* m_vAlign = nullptr;
    QLabel* m_swatches[4] = {};
    QPushButton* m_backgroundButton = nullptr;
    QLabel* m_sizeError = nullptr;
    QPushButton* m_ok = nullptr;
    class Sample;
    Sample* m_sample = nullptr;
};

#endif
