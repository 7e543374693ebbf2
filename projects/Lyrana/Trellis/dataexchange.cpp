// Dialog data exchange functions.
#include "dataexchange.h"

#include <cmath>

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTextEdit>

#include <desktop/plaintext.h>
#include <desktop/threadcheck.h>

#include "qtext.h"

using trellis::toQString;
using trellis::toVLString;
using vell::VLString;

namespace {

// Moves values between dialog controls and variables. A control is found by the id kept in a
// dynamic property; PrepareCtrl looks it up and remembers it, and the DDX function then copies in
// the direction m_bSaveAndValidate gives. A missing control leaves the variable untouched. A
// number that does not parse is recorded through Fail and does not stop the exchanges after it, so
// the caller has to look at failed() at the end and can pass the object to ReportExchangeFailure.
const char* const kControlIdProperty = "trellisControlId";
const char* const kTypingLimitProperty = "trellisTypingLimit";

// The window title serves widgets of any other class. control must not be null; the callers test
// that first.
QString controlText(const QWidget* control)
{
    if (auto* edit = qobject_cast<const QLineEdit*>(control))
        return edit->text();
    if (auto* plain = qobject_cast<const QPlainTextEdit*>(control))
        return plain->toPlainText();
    if (auto* rich = qobject_cast<const QTextEdit*>(control))
        return rich->toPlainText();
    if (auto* combo = qobject_cast<const QComboBox*>(control))
        return combo->currentText();
    if (auto* button = qobject_cast<const QAbstractButton*>(control))
        return button->text();
    if (auto* label = qobject_cast<const QLabel*>(control))
        return label->text();
    return control->windowTitle();
}

// Tests the classes in the same order as controlText, so a text is read back from where it was
// written. setEditText does nothing on a combo box that is not editable.
void setControlText(QWidget* control, const QString& text)
{
    if (auto* edit = qobject_cast<QLineEdit*>(control))
        edit->setText(text);
    else if (auto* plain = qobject_cast<QPlainTextEdit*>(control))
        plain->setPlainText(text);
    else if (auto* rich = qobject_cast<QTextEdit*>(control))
        rich->setPlainText(text);
    else if (auto* combo = qobject_cast<QComboBox*>(control))
        combo->setEditText(text);
    else if (auto* button = qobject_cast<QAbstractButton*>(control))
        button->setText(text);
    else if (auto* label = qobject_cast<QLabel*>(control))
        desktop::setPlainText(*label, text); // a static control shows its text as it is, never as markup
    else
        control->setWindowTitle(text);
}

/* Limits typing in an edit to limit characters without ever cutting its text: the edit's own
 * maximum stays at least the length of the text it holds, and shrinks with it as the user
 * shortens a longer text. */
void applyTypingLimit(QLineEdit* edit, int limit)
{
    constexpr int kNoLimit = 32767; // QLineEdit's own default maximum
    // The property also marks that the signal is connected already, so it has to be read before
    // the next line sets it; otherwise fit would never be connected.
    const bool hooked = edit->property(kTypingLimitProperty).isValid();
    edit->setProperty(kTypingLimitProperty, limit > 0 ? limit : kNoLimit);
    // The limit comes from the property and not from a capture, so a later call with another limit
    // works through the one connection. With limit 10 and a text of 15 the maximum is 15; cutting
    // the text to 12 lowers it to 12, and below 10 it stays at 10.
    const auto fit = [edit]() {
        const int wanted = edit->property(kTypingLimitProperty).toInt();
        edit->setMaxLength(std::max<int>(wanted, int(edit->text().size())));
    };
    if (!hooked)
        QObject::connect(edit, &QLineEdit::textChanged, edit, fit);
    fit();
}

/* Exchanges a control's text through a parse and a format function. */
template <typename T, typename Parse, typename Format>
void exchangeNumber(CDataExchange* dx, int id, T& value, Parse parse, Format format, const char16_t* message)
{
    QWidget* control = dx->PrepareEditCtrl(id);
    if (!control)
        return;
    if (dx->m_bSaveAndValidate) {
        bool ok = false;
        // Blanks around the number are dropped. An empty field does not parse, so it fails with
        // the message and value keeps what it had.
        const T parsed = parse(controlText(control).trimmed(), &ok);
        if (!ok) {
            dx->Fail(QString::fromUtf16(message));
            return;
        }
        value = parsed;
    } else {
        SetWindowTextIfChanged(control, toVLString(format(value)));
    }
}

} // namespace

void SetControlId(QWidget* control, int id)
{
    if (control)
        control->setProperty(kControlIdProperty, id);
}

// 0 stands for null and for a widget without an id alike, so it is no use as the id of a control.
int GetControlId(const QWidget* control)
{
    if (!control)
        return 0;
    const QVariant id = control->property(kControlIdProperty);
    return id.isValid() ? id.toInt() : 0;
}

// The search goes through all levels, so controls nested in group boxes or pages are found too.
// When an id is used twice the first match in findChildren's order wins.
QWidget* GetDlgItem(const QWidget* dialog, int id)
{
    if (!dialog)
        return nullptr;
    const QList<QWidget*> children = dialog->findChildren<QWidget*>();
    for (QWidget* child : children) {
        if (GetControlId(child) == id)
            return child;
    }
    return nullptr;
}

QWidget* CDataExchange::PrepareCtrl(int id)
{
    DESKTOP_ASSERT_UI_THREAD();
    QWidget* control = GetDlgItem(m_pDlgWnd, id);
    // Stored even when null, so a failure after a missing id points at no control rather than at
    // the one prepared before it.
    m_lastControl = control;
    return control;
}

void CDataExchange::Fail(const QString& message)
{
    if (m_failed)
        return;
    m_failed = true;
    m_message = message;
    // Copied now, because the next PrepareCtrl moves m_lastControl on.
    m_failControl = m_lastControl;
}

void ReportExchangeFailure(const CDataExchange& dx)
{
    if (!dx.failed())
        return;
    QMessageBox::warning(dx.m_pDlgWnd, dx.m_pDlgWnd ? dx.m_pDlgWnd->windowTitle() : QString(),
                         dx.failMessage());
    // Held in a QPointer, so a control destroyed in the meantime, even while the box was open,
    // gives null here.
    if (QWidget* control = dx.failControl()) {
        control->setFocus(Qt::OtherFocusReason);
        if (auto* edit = qobject_cast<QLineEdit*>(control))
            edit->selectAll();
    }
}

void GetWindowTextW(const QWidget* control, VLString& text)
{
    text = control ? toVLString(controlText(control)) : VLString();
}

void SetWindowTextIfChanged(QWidget* control, const VLString& text)
{
    if (!control)
        return;
    const QString wanted = toQString(text);
    // Setting an equal text would still move the cursor of a line edit and clear its selection and
    // undo history.
    if (controlText(control) != wanted)
        setControlText(control, wanted);
}

void DDX_Text(CDataExchange* dx, int id, VLString& value)
{
    QWidget* control = dx->PrepareEditCtrl(id);
    if (!control)
        return;
    if (dx->m_bSaveAndValidate)
        GetWindowTextW(control, value);
    else
        SetWindowTextIfChanged(control, value);
}

void DDX_Text(CDataExchange* dx, int id, VLString& value, int maximumLength)
{
    QWidget* control = dx->PrepareEditCtrl(id);
    if (!control)
        return;
    if (!dx->m_bSaveAndValidate) {
        // Make room for the whole value first (an edit cuts text beyond its maximum), show
        // it, then limit typing around it.
        auto* edit = qobject_cast<QLineEdit*>(control);
        if (edit && maximumLength >= 0)
            edit->setMaxLength(std::max<int>(edit->maxLength(), value.length()));
        SetWindowTextIfChanged(control, value);
        if (edit && maximumLength >= 0)
            applyTypingLimit(edit, maximumLength);
        return;
    }
    // Saving takes the whole text, also where it is longer than maximumLength.
    GetWindowTextW(control, value);
}

// toInt also fails outside the range of int, so 3000000000 brings the message and not a wrapped
// value.
void DDX_Text(CDataExchange* dx, int id, int& value)
{
    exchangeNumber(
        dx, id, value, [](const QString& t, bool* ok) { return t.toInt(ok); },
        [](int v) { return QString::number(v); }, kMsgEnterInteger);
}

void DDX_Text(CDataExchange* dx, int id, unsigned& value)
{
    exchangeNumber(
        dx, id, value, [](const QString& t, bool* ok) { return t.toUInt(ok); },
        [](unsigned v) { return QString::number(v); }, kMsgEnterPositiveInteger);
}

// Both directions use the decimal point whatever the user's locale, so a shown value can be read
// back. Six decimals survive: 0.12345678 is shown as 0.123457 and saved as that.
void DDX_Text(CDataExchange* dx, int id, double& value)
{
    exchangeNumber(
        dx, id, value,
        [](const QString& t, bool* ok) {
            const double d = t.toDouble(ok);
            if (*ok && !std::isfinite(d))
                *ok = false;
            return d;
        },
        [](double v) { return QString::asprintf("%f", v); }, kMsgEnterNumber);
}

void DDX_Check(CDataExchange* dx, int id, int& value)
{
    auto* button = qobject_cast<QAbstractButton*>(dx->PrepareCtrl(id));
    if (!button)
        return;
    auto* check = qobject_cast<QCheckBox*>(button);
    if (dx->m_bSaveAndValidate) {
        if (check)
            value = check->checkState() == Qt::Checked ? 1 : check->checkState() == Qt::PartiallyChecked ? 2 : 0;
        else
            value = button->isChecked() ? 1 : 0;
        return;
    }
    // The third state exists for check boxes only. Any other button takes the else branch, where 2
    // clears it like every value but 1.
    if (check && value == 2) {
        check->setTristate(true);
        check->setCheckState(Qt::PartiallyChecked);
    } else {
        button->setChecked(value == 1);
    }
}

void DDX_Radio(CDataExchange* dx, int id, int& value)
{
    auto* first = qobject_cast<QAbstractButton*>(dx->PrepareCtrl(id));
    if (!first)
        return;
    QList<QAbstractButton*> group;
    if (first->group()) {
        group = first->group()->buttons();
    } else {
        // The ids must follow each other without a gap: with radio buttons 100, 101 and 103 the
        // group ends at 101.
        for (int next = id;; ++next) {
            auto* radio = qobject_cast<QRadioButton*>(GetDlgItem(dx->m_pDlgWnd, next));
            if (!radio)
                break;
            group.append(radio);
        }
    }
    if (dx->m_bSaveAndValidate) {
        // Stays -1 when nothing is checked; if several buttons are checked, the last one's index
        // remains.
        value = -1;
        for (qsizetype i = 0; i < group.size(); ++i) {
            if (group[i]->isChecked())
                value = int(i);
        }
        return;
    }
    for (qsizetype i = 0; i < group.size(); ++i) {
        const bool on = i == value;
        if (on || group[i]->isChecked()) {
            // An exclusive group refuses to clear its checked button directly.
            const bool exclusive = group[i]->autoExclusive();
            group[i]->setAutoExclusive(false);
            group[i]->setChecked(on);
            group[i]->setAutoExclusive(exclusive);
        }
    }
}

// Loading turns an index outside the items into -1, so 5 in a list of three shows no selection.
void DDX_CBIndex(CDataExchange* dx, int id, int& value)
{
    auto* combo = qobject_cast<QComboBox*>(dx->PrepareCtrl(id));
    if (!combo)
        return;
    if (dx->m_bSaveAndValidate)
        value = combo->currentIndex();
    else
        combo->setCurrentIndex(value >= 0 && value < combo->count() ? value : -1);
}

void DDX_CBString(CDataExchange* dx, int id, VLString& value)
{
    auto* combo = qobject_cast<QComboBox*>(dx->PrepareCtrl(id));
    if (!combo)
        return;
    if (dx->m_bSaveAndValidate) {
        value = toVLString(combo->currentText());
        return;
    }
    const QString text = toQString(value);
    // The exact search goes first, so that "Ab" is not lost to an earlier item "Abc". The prefix
    // search ignores case, and it is left out for an empty text because every item starts with
    // that.
    int index = combo->findText(text, Qt::MatchExactly);
    if (index < 0 && !text.isEmpty())
        index = combo->findText(text, Qt::MatchStartsWith);
    if (index >= 0)
        combo->setCurrentIndex(index);
    // Has to follow the selection, which puts the item's own text into the edit line; after a
    // prefix match that is not the text of value.
    if (combo->isEditable())
        SetWindowTextIfChanged(combo, value);
}

void DDX_DateTimeCtrl(CDataExchange* dx, int id, VLString& value)
{
    auto* edit = qobject_cast<QDateTimeEdit*>(dx->PrepareCtrl(id));
    if (!edit)
        return;
    if (dx->m_bSaveAndValidate) {
        // ISODate writes whole seconds, so milliseconds are dropped.
        value = toVLString(edit->dateTime().toString(Qt::ISODate));
        return;
    }
    const QDateTime when = QDateTime::fromString(toQString(value), Qt::ISODate);
    if (when.isValid())
        edit->setDateTime(when);
}
