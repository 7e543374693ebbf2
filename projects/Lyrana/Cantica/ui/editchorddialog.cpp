// The chord dialog and Cantica::dlgEditChord.
#include <Cantica/ui/editchorddialog.h>

#include <Cantica/cantica.h>

#include <Trellis/qtext.h>

#include <desktop/wintypes.h>

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QVBoxLayout>

namespace cantica {

EditChordDialog::EditChordDialog(SongChord& chord, QWidget* parent) : QDialog(parent), m_chord(chord)
{
    setWindowTitle(QStringLiteral("Edit Chord"));
    m_edit = new QLineEdit(trellis::toQString(chord.toString(0, false)), this);
    m_buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(m_buttons, &QDialogButtonBox::accepted, this, &EditChordDialog::accept);
    connect(m_buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Chord:"), m_edit);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(m_buttons);
    m_edit->selectAll();
    m_edit->setFocus();
}

EditChordDialog::~EditChordDialog() = default;

vell::VLString EditChordDialog::chordText() const
{
    return trellis::toVLString(m_edit->text());
}

void EditChordDialog::accept()
{
    m_chord = chordText();
    QDialog::accept();
}

int64_t Cantica::dlgEditChord(SongChord& chord, QWidget* parent)
{
    EditChordDialog dialog(chord, parent);
    return dialog.exec() == QDialog::Accepted ? IDOK : IDCANCEL;
}

} // namespace cantica
