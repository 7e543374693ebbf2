// The reference dialog: its controls, the data exchange and the type's labels and fields.
#include "editreferencedialog.h"

#include <Cantica/cantica.h>
#include <Cantica/songreference.h>

#include <Trellis/dataexchange.h>
#include <Trellis/qtext.h>

#include <desktop/wintypes.h>

#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace versewright {

using vell::VLString;

namespace {

// Edits a working copy of the reference's fields and writes it back only on acceptance. UpdateData
// moves values between the controls and that copy, in the direction its argument gives, and also
// refreshes which fields show and whether OK is enabled. Typing reads the controls; a change of
// type reads them, picks new labels and writes everything out again. A flag marks a running
// exchange, so that changes it makes to the combo are not taken for the user's.
VLString dialogText(const char* key)
{
    return cantica::theBaseApp.loadString(VLString(u"EditReferenceDialog"), VLString(key), VLString());
}

// The label gets an id too, because its text is exchanged by id like that of the edit. The dialog
// is the Qt parent of both and deletes them.
QLineEdit* addField(QWidget* dialog, QGridLayout* grid, int row, int labelId, int editId)
{
    auto* label = new QLabel(dialog);
    SetControlId(label, labelId);
    auto* edit = new QLineEdit(dialog);
    SetControlId(edit, editId);
    label->setBuddy(edit);
    grid->addWidget(label, row, 0);
    grid->addWidget(edit, row, 1);
    return edit;
}

} // namespace

EditReferenceDialog::EditReferenceDialog(cantica::SongReference* reference, QWidget* parent)
    : QDialog(parent)
    , m_reference(reference)
    , m_fields(referenceFieldsOf(*reference))
    , m_type(new QComboBox(this))
{
    setWindowTitle(QStringLiteral("Edit Song Reference"));
    auto* grid = new QGridLayout(this);
    grid->addWidget(new QLabel(QStringLiteral("Reference Type:"), this), 0, 0);
    SetControlId(m_type, kTypeCombo);
    m_type->setMaxVisibleItems(kReferenceTypeCount);
    grid->addWidget(m_type, 0, 1);
    const std::pair<int, int> fields[] = {{kValueLabel, kValueEdit}, {kCodeLabel, kCodeEdit}, {kTitleLabel, kTitleEdit}};
    int row = 1;
    for (const auto& [labelId, editId] : fields) {
        QLineEdit* edit = addField(this, grid, row++, labelId, editId);
        // textEdited reports typing but not setText, so text written by the program does not start
        // a read here.
        connect(edit, &QLineEdit::textEdited, this, [this] { UpdateData(true); });
    }
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    // Must be set before the first UpdateData, which enables or disables this button.
    m_ok = buttons->button(QDialogButtonBox::Ok);
    SetControlId(m_ok, IDOK);
    SetControlId(buttons->button(QDialogButtonBox::Cancel), IDCANCEL);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    grid->addWidget(buttons, row, 0, 1, 2);
    // This signal also comes when code changes the index, as when the first item enters an empty
    // combo. Without the test, filling the combo would read index 0 over the reference's type.
    connect(m_type, &QComboBox::currentIndexChanged, this, [this] {
        if (!m_exchanging)
            onTypeChanged();
    });
    // Set-up: the combo filled and the type's labels in place before the dialog shows.
    UpdateData(false);
    // Starts by reading the controls, so the write above has to come first; otherwise an unfilled
    // combo and blank edits would replace the fields.
    onTypeChanged();
}

int EditReferenceDialog::DoModal()
{
    return exec() == QDialog::Accepted ? IDOK : IDCANCEL;
}

void EditReferenceDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    m_type->setFocus();
}

bool EditReferenceDialog::UpdateData(bool saveAndValidate)
{
    m_exchanging = true;
    CDataExchange dx(this, saveAndValidate);
    DoDataExchange(&dx);
    m_exchanging = false;
    return !dx.failed();
}

void EditReferenceDialog::DoDataExchange(CDataExchange* dx)
{
    DDX_Text(dx, kCodeEdit, m_fields.code);
    DDX_Text(dx, kTitleEdit, m_fields.title);
    DDX_Text(dx, kValueEdit, m_fields.value);
    DDX_Text(dx, kCodeLabel, m_codeLabel);
    DDX_Text(dx, kTitleLabel, m_titleLabel);
    DDX_Text(dx, kValueLabel, m_valueLabel);
    // Filled once, on the first write, and before the index exchange below, which needs the items
    // to be there to select one.
    if (!dx->m_bSaveAndValidate && !m_comboFilled) {
        for (int index = 0; index < kReferenceTypeCount; ++index)
            m_type->addItem(trellis::toQString(cantica::theBaseApp.loadString(
                VLString(u"SongReferenceType"), referenceTypeName(index), VLString())));
        m_comboFilled = true;
    }
    DDX_CBIndex(dx, kTypeCombo, m_fields.type);
    // Reads the type after the combo exchange, so that visibility and the OK test follow the new
    // choice. Hiding an edit leaves its text in place, so it is back when the user returns to a
    // type that shows it.
    const bool showsCodeAndTitle = referenceShowsCodeAndTitle(m_fields.type);
    for (int id : {kCodeLabel, kCodeEdit, kTitleLabel, kTitleEdit})
        GetDlgItem(this, id)->setVisible(showsCodeAndTitle);
    m_ok->setEnabled(referenceFieldsAcceptable(m_fields));
}

void EditReferenceDialog::onTypeChanged()
{
    UpdateData(true);
    // Set after the read, since the read also fills the label strings from the label controls and
    // would overwrite them.
    m_valueLabel = dialogText(referenceValueLabelKey(m_fields.type));
    if (referenceShowsCodeAndTitle(m_fields.type)) {
        m_codeLabel = dialogText("labelcode");
        m_titleLabel = dialogText("labeltitle");
    }
    UpdateData(false);
}

void EditReferenceDialog::accept()
{
    UpdateData(true);
    // Tests again because accept can be called without the OK button. Returning here keeps the
    // dialog open and the reference untouched.
    if (!referenceFieldsAcceptable(m_fields))
        return;
    applyReferenceFields(m_fields, *m_reference);
    QDialog::accept();
}

} // namespace versewright
