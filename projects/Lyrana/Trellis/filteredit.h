/* CFilterEdit: a line edit that accepts or rejects the characters the user enters (typed,
 * pasted, dropped or put in by an input method) by a character set: for number fields, names
 * without forbidden characters and the like. Text the program sets is shown as it is.
 * Widgets: UI thread only. */
#ifndef TRELLIS_FILTEREDIT_H
#define TRELLIS_FILTEREDIT_H

#include <functional>

#include <QLineEdit>

#include <vellrt/vlstring.h>

class CFilterEdit : public QLineEdit {
public:
    /* 0 no filtering, 1 the listed characters are rejected, 2 only they are accepted; any
     * other value rejects every character. */
    enum FilterMode : int { FilterNone = 0, FilterReject = 1, FilterAccept = 2 };
    /* How a character is compared: as entered, upper-cased or lower-cased (only the compared
     * copy changes; the control receives the character as entered). */
    enum CaseMode : int { CaseAsIs = 0, CaseUpper = 1, CaseLower = 2 };

    explicit CFilterEdit(QWidget* parent = nullptr);
    CFilterEdit(const vell::VLString& characters, FilterMode mode, CaseMode caseMode,
                QWidget* parent = nullptr);
    ~CFilterEdit() override;

    void SetFilter(const vell::VLString& characters, FilterMode mode, CaseMode caseMode);
    void SetFilterChars(const vell::VLString& characters);
    void SetFilterMode(FilterMode mode) noexcept { m_mode = mode; }
    void SetCaseMode(CaseMode mode) noexcept { m_caseMode = mode; }
    vell::VLString GetFilterChars() const;
    FilterMode GetFilterMode() const noexcept { return m_mode; }
    CaseMode GetCaseMode() const noexcept { return m_caseMode; }

    /* Whether one entered character passes the filter. Backspace always passes. */
    bool passes(QChar c) const;
    /* text without the characters that do not pass. */
    QString filtered(const QString& text) const;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    class Validator;
    friend class Validator;
    /* Runs an input handler with the filter on. */
    void asUserInput(const std::function<void()>& handle);

    QString m_chars;
    FilterMode m_mode = FilterReject;
    CaseMode m_caseMode = CaseAsIs;
    /* Set while the user's input is being handled: only then are changes filtered. */
    bool m_userInput = false;
    /* The text before the change being validated. */
    QString m_lastText;
};

#endif
