/* HtmlMessageBox: the suite's message box. It takes a message-box style word (buttons in bits
 * 0-3, icon in bits 4-7, default button in bits 8-11, MB_HELP, MB_NOFOCUS) and a text in the
 * HTML subset (htmllayout.h; put outside text in through htmlEscape), sizes itself around the
 * text with a limit on the text's width-to-height ratio, and returns the id of the button
 * pressed:
 *
 *   style & 0xF                buttons (ids)
 *   MB_OK                      OK (1)
 *   MB_OKCANCEL                OK (1), Cancel (2)
 *   MB_ABORTRETRYIGNORE        Abort (3), Retry (4), Ignore (5)
 *   MB_YESNOCANCEL             Yes (6), No (7), Cancel (2)
 *   MB_YESNO                   Yes (6), No (7)
 *   MB_RETRYCANCEL             Retry (4), Cancel (2)
 *   MB_CANCELTRYCONTINUE       Cancel (2), Try Again (10), Continue (11)
 *   7-15                       none
 *
 * With MB_HELP and a help id (not 0 or 0xFFFFFFFF) a Help button (9) follows; it and F1 open
 * the program's help and leave the box open. Escape and the close box answer IDCANCEL, except
 * in a Yes/No box, which answers IDNO (it has no Cancel). With MB_NOFOCUS no button takes the
 * keyboard focus, for a notice that keys typed for something else must not close unread: Space
 * presses no button and the arrows move to none; Return still answers the default button.
 * Captions are Qt's translated button texts, English where no translation is loaded. UI thread
 * only. */
#ifndef TRELLIS_HTMLMESSAGEBOX_H
#define TRELLIS_HTMLMESSAGEBOX_H

#include <memory>
#include <vector>

#include <QDialog>
#include <QPointer>
#include <QPushButton>

#include <desktop/wintypes.h>
#include <vellrt/vlstring.h>

class CHtmlStatic;
class QLabel;

/* The style bit of a box whose buttons take no keyboard focus (above MB_HELP). */
inline constexpr UINT MB_NOFOCUS = 0x8000;

/* One button of the box: its caption (with an "&" accelerator), id and push button. */
class CHtmlMessageBoxButton {
public:
    CHtmlMessageBoxButton(const vell::VLString& caption, UINT id) : m_caption(caption), m_id(id) {}
    const vell::VLString& text() const noexcept { return m_caption; }
    UINT id() const noexcept { return m_id; }
    /* The push button, once created; it belongs to its parent widget. */
    QPushButton* getCButton() const noexcept { return m_button; }
    /* Creates the push button in parent at rect with the parent's font. */
    QPushButton* create(QWidget* parent, const CRect& rect);

private:
    vell::VLString m_caption;
    UINT m_id;
    QPointer<QPushButton> m_button;
};

class CHtmlMessageBox : public QDialog {
public:
    /* Adds the buttons of the style and takes the icon; the font is the system's message
     * font. */
    CHtmlMessageBox(const vell::VLString& text, UINT style, UINT helpId, double ratio, QWidget* parent = nullptr);
    ~CHtmlMessageBox() override;

    /* Builds the box: title, icon, text, buttons, size, default button and focus. Returns
     * true. Run it with exec(), which returns the id of the button that ended it. */
    bool Create();
    /* Appends a button (before Create). */
    void addButton(const vell::VLString& caption, UINT id);
    /* Opens the program's help when the box has a help id and the program an application
     * object. */
    virtual void OnHelp();

    const std::vector<std::unique_ptr<CHtmlMessageBoxButton>>& buttons() const noexcept { return m_buttons; }
    /* The button that gets the focus: the style's default index, the first when the index
     * names no button; null without buttons. */
    CHtmlMessageBoxButton* defaultButton() const noexcept;
    CHtmlStatic* textControl() const noexcept { return m_textControl; }
    QLabel* iconControl() const noexcept { return m_iconControl; }
    UINT messageStyle() const noexcept { return m_style; }
    bool hasHelpId() const noexcept { return m_helpId != 0 && m_helpId != 0xFFFFFFFFu; }

    /* What Escape and the close box answer. */
    int escapeResult() const noexcept;

protected:
    void reject() override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void onButton(UINT id);

    vell::VLString m_text;
    UINT m_style = 0;
    UINT m_helpId = 0;
    double m_ratio = 10.0;
    std::vector<std::unique_ptr<CHtmlMessageBoxButton>> m_buttons;
    CHtmlStatic* m_textControl = nullptr; // children of the dialog
    QLabel* m_iconControl = nullptr;
};

/* Shows the box modally and returns the id of the button pressed (or escapeResult()). The
 * suite's callers pass help id 0 and ratio 10.0. */
int HtmlMessageBox(const vell::VLString& text, UINT style, UINT helpId = 0, double ratio = 10.0,
                   QWidget* parent = nullptr);

#endif
