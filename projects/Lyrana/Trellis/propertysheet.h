/* CGenericPropertySheet: the base of every options dialog and setup wizard, a dialog of our own
 * with its pages on tabs (OK, Cancel, Apply, Help) or as wizard steps (Back, Next, Finish,
 * Cancel, Help). It owns the pages added as owned, runs LoadData of every page at start-up and
 * SaveData on OK, Apply and Finish, follows the page order with the wizard buttons, and can give
 * the pages a text colour, a background colour or a background picture. Alt+letter activates
 * the tab whose caption marks that letter. Widgets: UI thread only. */
#ifndef TRELLIS_PROPERTYSHEET_H
#define TRELLIS_PROPERTYSHEET_H

#include <vector>

#include <QDialog>

#include <desktop/wintypes.h>
#include <vellrt/vlstring.h>

#include "picture.h"
#include "propertypage.h"

class QDialogButtonBox;
class QPushButton;
class QStackedWidget;
class QTabWidget;

/* Control ids of the sheet's buttons. */
inline constexpr int ID_APPLY_NOW = 12321;
inline constexpr int ID_WIZBACK = 12323;
inline constexpr int ID_WIZNEXT = 12324;
inline constexpr int ID_WIZFINISH = 12325;
inline constexpr int ID_HELP = 57670;

class CGenericPropertySheet : public QDialog {
public:
    CGenericPropertySheet();
    CGenericPropertySheet(bool wizard, UINT captionId, QWidget* parent = nullptr);
    CGenericPropertySheet(bool wizard, const vell::VLString& caption, QWidget* parent = nullptr);
    /* Deletes the owned pages in the order added; pages not owned are left alone. */
    ~CGenericPropertySheet() override;

    /* Appends a page; the sheet deletes it when owned. */
    void AddPage(CGenericPropertyPage* page, bool owned = true);
    int GetPageCount() const noexcept { return int(m_pages.size()); }
    CGenericPropertyPage* GetPage(int index) const;
    /* The page built on that template id; null when none. */
    CGenericPropertyPage* GetPageID(UINT id) const;
    CGenericPropertyPage* GetActivePage() const;
    int GetActiveIndex() const noexcept { return m_active; }
    /* Activates a page (the current one must agree to leave); false when refused. */
    bool SetActivePage(int index);

    /* Runs the sheet modally: IDOK after OK or Finish, IDCANCEL otherwise. */
    int DoModal();

    virtual void LoadData();
    virtual void SaveData();

    void EnableOKButton(bool enable);
    void ShowApplyButton(bool show);
    void SetFGColor(COLORREF color);
    COLORREF GetFGColor() const noexcept { return m_textColor; }
    /* 0xFF000000 the system's, 0xFFFFFFFF transparent. */
    void SetBGColor(COLORREF color);
    COLORREF GetBGColor() const noexcept { return m_backgroundColor; }
    bool SetBGImage(UINT id);
    bool SetBGImage(const vell::VLString& path);
    bool HasBGImage() const { return m_picture.IsLoaded(); }

    bool IsWizard() const noexcept { return m_wizard; }
    bool IsOKEnabled() const noexcept { return m_okEnabled; }
    bool IsCancelled() const noexcept { return m_cancelled; }
    const vell::VLString& GetCaption() const noexcept { return m_caption; }

    /* Activates the first tab whose caption marks the key's character ("&" + letter, any
     * case); 1 when one was activated, else 0. */
    int CheckQuickKey(UINT key);
    /* Context help (Help button or F1): the application's help file is opened when it is an
     * HTML document; other help formats have no viewer here and nothing happens. */
    bool OnHelp();

    /* The wizard button bits shown now; a page's are applied after the current event. */
    void SetWizardButtons(DWORD buttons);
    DWORD wizardButtons() const noexcept { return m_shownWizardButtons; }
    QPushButton* button(int id) const;

    /* The buttons' actions (also what clicking them does). */
    void PressOK();
    bool PressApply();
    void PressCancel();
    void PressBack();
    void PressNext();
    void PressFinish();

protected:
    /* Start-up: LoadData of every page and its controls filled; Apply shown as set. */
    virtual bool OnInitDialog();
    /* Finish: every page's controls read and SaveData; false when a page's data is invalid. */
    virtual bool OnWizardFinish();
    virtual void OnWizardCancel() { m_cancelled = true; }

    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void reject() override;

private:
    friend class CGenericPropertyPage;
    void build();
    void updatePageModified(CGenericPropertyPage* page);
    bool saveAllCreatedPages();
    void refreshTitle();

    bool m_wizard = false;
    CGenericPropertyPage* m_lastAdded = nullptr;
    std::vector<CGenericPropertyPage*> m_pages;
    vell::VLString m_caption;
    COLORREF m_textColor = 0xFFFFFFFF;
    COLORREF m_backgroundColor = 0xFF000000;
    CPicture m_picture;
    bool m_okEnabled = true;
    bool m_showApply = true;
    bool m_cancelled = false;
    bool m_initialized = false;
    int m_active = -1;
    DWORD m_shownWizardButtons = 0;
    QTabWidget* m_tabs = nullptr;
    QStackedWidget* m_stack = nullptr;
    QDialogButtonBox* m_buttons = nullptr;
};

#endif
