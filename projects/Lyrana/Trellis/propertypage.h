/* CGenericPropertyPage: one page of a CGenericPropertySheet (an options dialog tab or a wizard
 * step). Programs derive pages and override LoadData (fill the members from the settings),
 * SaveData (store them back) and DoDataExchange (members <-> controls); the sheet runs them at
 * the right moments. The page hooks follow the property-page protocol: OnSetActive,
 * OnKillActive, OnOK, OnCancel, OnApply, OnWizardBack/Next/Finish. Widgets: UI thread only. */
#ifndef TRELLIS_PROPERTYPAGE_H
#define TRELLIS_PROPERTYPAGE_H

#include <QWidget>

#include <desktop/wintypes.h>
#include <vellrt/vlstring.h>

class CDataExchange;
class CGenericPropertySheet;

/* Wizard button bits. */
inline constexpr DWORD PSWIZB_BACK = 0x1;
inline constexpr DWORD PSWIZB_NEXT = 0x2;
inline constexpr DWORD PSWIZB_FINISH = 0x4;
inline constexpr DWORD PSWIZB_DISABLEDFINISH = 0x8;

class CGenericPropertyPage : public QWidget {
public:
    /* captionId 0 keeps an empty caption; otherwise the caption is the "string" resource. */
    explicit CGenericPropertyPage(CGenericPropertySheet* sheet = nullptr, UINT templateId = 0,
                                  UINT helpId = 0, UINT captionId = 0);
    ~CGenericPropertyPage() override;

    virtual void LoadData() {}
    virtual void SaveData() {}
    virtual void DoDataExchange(CDataExchange* /*dx*/) {}
    /* Runs DoDataExchange; on a validation failure reports it (OnExchangeFailure) and returns
     * false. */
    bool UpdateData(bool saveAndValidate = true);

    /* Page hooks. OnSetActive/OnKillActive return false to refuse the change; OnWizardBack
     * and OnWizardNext return 0 to go on and -1 to stay; OnWizardFinish false to stay. */
    virtual bool OnSetActive();
    virtual bool OnKillActive();
    /* Controls to members, then SaveData. */
    virtual void OnOK();
    virtual void OnCancel();
    virtual bool OnApply();
    virtual int OnWizardBack() { return 0; }
    virtual int OnWizardNext() { return 0; }
    virtual bool OnWizardFinish();
    /* Shows a failed validation; the base uses ReportExchangeFailure. */
    virtual void OnExchangeFailure(const CDataExchange& dx);

    /* In a wizard the caption is the sheet's caption, " - " and the text. */
    void SetCaption(const vell::VLString& text);
    void SetCaption(UINT id);
    const vell::VLString& GetCaption() const noexcept { return m_caption; }
    /* Marks the page changed; the sheet's Apply follows while OK is enabled. */
    void SetModified(int modified = 1);
    bool IsModified() const noexcept { return m_modified; }
    /* Wizard only. */
    void EnableNextButton(bool enable);
    void EnableBackButton(bool enable);
    DWORD GetWizardButtons() const noexcept { return m_wizardButtons; }

    UINT GetID() const noexcept { return m_id; }
    UINT GetHelpID() const noexcept { return m_helpId; }
    bool IsFirstPage() const noexcept { return m_firstPage; }
    void SetFirstPage(bool first) noexcept { m_firstPage = first; }
    bool IsLastPage() const noexcept { return m_lastPage; }
    void SetLastPage(bool last) noexcept { m_lastPage = last; }
    CGenericPropertySheet* GetParent() const noexcept { return m_sheet; }
    void SetParent(CGenericPropertySheet* sheet) noexcept { m_sheet = sheet; }
    bool IsOwned() const noexcept { return m_owned; }

private:
    friend class CGenericPropertySheet;
    void postWizardButtons(DWORD buttons);

    bool m_owned = false;
    UINT m_id;
    UINT m_helpId;
    bool m_lastPage = false;
    bool m_firstPage = false;
    CGenericPropertySheet* m_sheet;
    vell::VLString m_caption;
    bool m_modified = false;
    DWORD m_wizardButtons = 0;
};

/* A text from the resource chain ("string" resources); empty when there is none. */
vell::VLString LoadResourceString(UINT id);

#endif
