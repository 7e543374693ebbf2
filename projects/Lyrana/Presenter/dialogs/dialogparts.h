// The pieces the Presenter's small dialogs are built from: a modal QDialog with a column of
// labelled controls, each control known by its dialog id, and the OK and Cancel buttons.
// Widgets: the window thread.
#ifndef PRESENTER_DIALOGS_DIALOGPARTS_H
#define PRESENTER_DIALOGS_DIALOGPARTS_H

#include <vellrt/vlstring.h>

#include <QDialog>

class QCheckBox;
class QDialogButtonBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace presenter {

// The dialog ids of OK and Cancel.
inline constexpr int kIdOk = 1;
inline constexpr int kIdCancel = 2;

class SimpleDialog : public QDialog {
public:
    SimpleDialog(QWidget* parent, const char* caption);

    // A label line in the column.
    QLabel* addLabel(const char* text);
    // A one-line edit with its dialog id, starting with text.
    QLineEdit* addEdit(int id, const vell::VLString& text);
    QCheckBox* addCheck(int id, const char* text, bool checked);
    // OK and Cancel at the bottom; OK accepts only while the dialog's values allow it.
    void addButtons();
    QPushButton* okButton() const noexcept { return m_ok; }
    QVBoxLayout* column() const noexcept { return m_column; }

    // Runs after every edit change and click: the subclass re-reads its controls and enables
    // OK by its rules.
    virtual void refresh() {}

private:
    QVBoxLayout* m_column;
    QPushButton* m_ok = nullptr;
};

// Text of a control: the line edit's, as the suite's text.
vell::VLString editText(const QLineEdit* edit);

} // namespace presenter

#endif
