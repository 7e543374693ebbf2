// CFilterEdit: the character filter of a line edit. A validator sees every change; while the
// user's input is handled it removes the characters that do not pass from the inserted part,
// so typed and pasted text go through the same filter.
#include "filteredit.h"

#include <QKeyEvent>
#include <QValidator>

#include <desktop/threadcheck.h>

#include "qtext.h"

class CFilterEdit::Validator : public QValidator {
public:
    explicit Validator(CFilterEdit* edit) : QValidator(edit), m_edit(edit) {}

    State validate(QString& input, int& pos) const override
    {
        if (!m_edit->m_userInput || m_edit->m_mode == FilterNone)
            return Acceptable;
        // The inserted part lies between the common prefix and suffix of old and new text.
        const QString& old = m_edit->m_lastText;
        qsizetype prefix = 0;
        while (prefix < old.size() && prefix < input.size() && old[prefix] == input[prefix])
            ++prefix;
        qsizetype suffix = 0;
        while (suffix < old.size() - prefix && suffix < input.size() - prefix &&
               old[old.size() - 1 - suffix] == input[input.size() - 1 - suffix])
            ++suffix;
        QString result = input.left(prefix);
        for (qsizetype i = prefix; i < input.size() - suffix; ++i) {
            if (m_edit->passes(input[i]))
                result.append(input[i]);
            else if (i < pos)
                --pos;
        }
        result.append(input.right(suffix));
        input = result;
        return Acceptable;
    }

private:
    CFilterEdit* m_edit;
};

namespace {

/* Marks the user's input for the validator while an event is handled. */
class UserInputScope {
public:
    explicit UserInputScope(bool& flag) : m_flag(flag), m_old(flag) { m_flag = true; }
    ~UserInputScope() { m_flag = m_old; }

private:
    bool& m_flag;
    bool m_old;
};

} // namespace

CFilterEdit::CFilterEdit(QWidget* parent) : CFilterEdit(vell::VLString(), FilterReject, CaseAsIs, parent) {}

CFilterEdit::CFilterEdit(const vell::VLString& characters, FilterMode mode, CaseMode caseMode,
                         QWidget* parent)
    : QLineEdit(parent), m_chars(trellis::toQString(characters)), m_mode(mode), m_caseMode(caseMode)
{
    DESKTOP_ASSERT_UI_THREAD();
    setValidator(new Validator(this));
    connect(this, &QLineEdit::textChanged, this, [this](const QString& text) { m_lastText = text; });
}

CFilterEdit::~CFilterEdit() = default;

void CFilterEdit::SetFilter(const vell::VLString& characters, FilterMode mode, CaseMode caseMode)
{
    SetFilterChars(characters);
    m_mode = mode;
    m_caseMode = caseMode;
}

void CFilterEdit::SetFilterChars(const vell::VLString& characters)
{
    m_chars = trellis::toQString(characters);
}

vell::VLString CFilterEdit::GetFilterChars() const
{
    return trellis::toVLString(m_chars);
}

bool CFilterEdit::passes(QChar c) const
{
    if (c == QChar(8))
        return true;
    QChar compared = c;
    if (m_caseMode == CaseUpper)
        compared = c.toUpper();
    else if (m_caseMode == CaseLower)
        compared = c.toLower();
    const bool found = m_chars.contains(compared);
    switch (m_mode) {
    case FilterNone:
        return true;
    case FilterReject:
        return !found;
    case FilterAccept:
        return found;
    }
    return false;
}

QString CFilterEdit::filtered(const QString& text) const
{
    QString result;
    for (QChar c : text) {
        if (passes(c))
            result.append(c);
    }
    return result;
}

void CFilterEdit::asUserInput(const std::function<void()>& handle)
{
    m_lastText = text();
    UserInputScope scope(m_userInput);
    handle();
}

void CFilterEdit::keyPressEvent(QKeyEvent* event)
{
    asUserInput([&] { QLineEdit::keyPressEvent(event); });
}

void CFilterEdit::inputMethodEvent(QInputMethodEvent* event)
{
    asUserInput([&] { QLineEdit::inputMethodEvent(event); });
}

void CFilterEdit::dropEvent(QDropEvent* event)
{
    asUserInput([&] { QLineEdit::dropEvent(event); });
}

void CFilterEdit::contextMenuEvent(QContextMenuEvent* event)
{
    asUserInput([&] { QLineEdit::contextMenuEvent(event); });
}

void CFilterEdit::mouseReleaseEvent(QMouseEvent* event)
{
    // Middle-button paste of the selection arrives here.
    asUserInput([&] { QLineEdit::mouseReleaseEvent(event); });
}
