/* Dialog data exchange: moving values between a dialog's controls and the variables of the
 * code behind it, in both directions, with validation. A control is found by the id given to it
 * with SetControlId; CDataExchange carries the direction and the first failure (the message and
 * the control to focus). The exchange functions write a control only when its text really
 * changes. UI thread only. */
#ifndef TRELLIS_DATAEXCHANGE_H
#define TRELLIS_DATAEXCHANGE_H

#include <QPointer>
#include <QString>

#include <vellrt/vlstring.h>

class QWidget;

/* Gives a control its dialog id (a dynamic property), or finds it among dialog's children. */
void SetControlId(QWidget* control, int id);
int GetControlId(const QWidget* control);
QWidget* GetDlgItem(const QWidget* dialog, int id);

class CDataExchange {
public:
    CDataExchange(QWidget* dialog, bool saveAndValidate) : m_pDlgWnd(dialog), m_bSaveAndValidate(saveAndValidate) {}

    QWidget* const m_pDlgWnd;
    /* true: controls to variables (with validation); false: variables to controls. */
    const bool m_bSaveAndValidate;

    /* The control with that id, remembered as the one a failure points at; null when missing. */
    QWidget* PrepareCtrl(int id);
    QWidget* PrepareEditCtrl(int id) { return PrepareCtrl(id); }
    /* Records a failed validation (the first one counts) of the last prepared control. */
    void Fail(const QString& message);
    bool failed() const noexcept { return m_failed; }
    const QString& failMessage() const noexcept { return m_message; }
    QWidget* failControl() const { return m_failControl; }

private:
    QPointer<QWidget> m_lastControl;
    QPointer<QWidget> m_failControl;
    QString m_message;
    bool m_failed = false;
};

/* Shows an exchange failure: a warning box with the message over the dialog, then the focus on
 * the control (its text selected). */
void ReportExchangeFailure(const CDataExchange& dx);

/* The whole text of a control (edit, combo box, button, label; else its window title). */
void GetWindowTextW(const QWidget* control, vell::VLString& text);
/* Sets the text only when it differs from the control's current text. A label shows it as
 * plain text, as a static control does: a song's or a peer's text is never read as markup. */
void SetWindowTextIfChanged(QWidget* control, const vell::VLString& text);

/* Validation messages. */
inline constexpr const char16_t* kMsgEnterInteger = u"Please enter an integer.";
inline constexpr const char16_t* kMsgEnterPositiveInteger = u"Please enter a positive integer.";
inline constexpr const char16_t* kMsgEnterNumber = u"Please enter a number.";

void DDX_Text(CDataExchange* dx, int id, vell::VLString& value);
/* maximumLength limits what the user can type into an edit: it never cuts the value shown (a
 * longer stored value is shown and kept whole), and 0 or less means no limit. */
void DDX_Text(CDataExchange* dx, int id, vell::VLString& value, int maximumLength);
void DDX_Text(CDataExchange* dx, int id, int& value);
void DDX_Text(CDataExchange* dx, int id, unsigned& value);
/* Loading writes the value formatted with "%f". */
void DDX_Text(CDataExchange* dx, int id, double& value);
/* Check box: 0 clear, 1 checked, 2 indeterminate. */
void DDX_Check(CDataExchange* dx, int id, int& value);
/* Radio group starting at id: the group is the first button's QButtonGroup when it has one,
 * else the radio buttons with ids id, id + 1, ...; value is the checked one's index, -1 none. */
void DDX_Radio(CDataExchange* dx, int id, int& value);
/* Combo box: the selected index (-1 none), or its text. Loading a text selects the first item
 * that equals it or else starts with it; an editable combo box shows the text itself. */
void DDX_CBIndex(CDataExchange* dx, int id, int& value);
void DDX_CBString(CDataExchange* dx, int id, vell::VLString& value);
/* Date-time edit: the value as an ISO 8601 date and time; an unreadable value leaves the
 * control as it is when loading. */
void DDX_DateTimeCtrl(CDataExchange* dx, int id, vell::VLString& value);

#endif
