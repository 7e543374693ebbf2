/* EditReferenceDialog: the modal dialog in which one song reference is edited: its type from
 * seven, its value and, for the types that have them, its code and title. The labels and the
 * fields shown follow the type; OK is enabled once the type's required text is there and
 * rewrites only what the dialog showed. Window thread. */
#ifndef VERSEWRIGHT_SHEET_EDITREFERENCEDIALOG_H
#define VERSEWRIGHT_SHEET_EDITREFERENCEDIALOG_H

#include <Versewright/sheet/referencefields.h>

#include <QDialog>

class CDataExchange;
class QComboBox;
class QPushButton;

namespace cantica {
class SongReference;
}

namespace versewright {

class EditReferenceDialog : public QDialog {
public:
    // Control ids of the dialog.
    static constexpr int kTypeCombo = 1001;
    static constexpr int kValueEdit = 1002;
    static constexpr int kCodeEdit = 1003;
    static constexpr int kTitleEdit = 1004;
    static constexpr int kCodeLabel = 1017;
    static constexpr int kTitleLabel = 1018;
    static constexpr int kValueLabel = 1019;

    // The reference stays the caller's; it is rewritten only when the dialog ends with OK.
    EditReferenceDialog(cantica::SongReference* reference, QWidget* parent);

    // Runs the dialog: IDOK (1) when the reference was rewritten, IDCANCEL (2) otherwise.
    int DoModal();
    bool UpdateData(bool saveAndValidate);

    int selectedType() const noexcept { return m_fields.type; }
    QPushButton* okButton() const noexcept { return m_ok; }
    // OK: the controls read; the reference rewritten when the fields are acceptable.
    void accept() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void DoDataExchange(CDataExchange* dx);
    void onTypeChanged();

    cantica::SongReference* m_reference;
    ReferenceFields m_fields;
    vell::VLString m_codeLabel;
    vell::VLString m_titleLabel;
    vell::VLString m_valueLabel;
    bool m_comboFilled = false;
    bool m_exchanging = false;
    QComboBox* m_type;
    QPushButton* m_ok;
};

} // namespace versewright

#endif
