// CGenericPropertyPage: the page hooks, data protocol and wizard buttons.
#include "propertypage.h"

#include <QFile>
#include <QPointer>
#include <QTimer>

#include <desktop/threadcheck.h>

#include "dataexchange.h"
#include "propertysheet.h"
#include "qtext.h"
#include "trellisbase.h"

// Gives a property page its default behaviour: moving data between members and controls through
// CDataExchange, answering the sheet's hooks, and keeping the caption, the modified flag and the
// wizard button bits. The base hooks let a page be left or saved only after UpdateData(true)
// succeeds. Changes are passed up to m_sheet, which updates the titles, Apply and the wizard
// buttons; a page without a sheet just keeps its own state. Texts loaded by resource id come back
// empty when the file is missing or unreadable.
vell::VLString LoadResourceString(UINT id)
{
    const QString path = ResourceChain::instance().findResource(kResourceString, id);
    QFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly))
        return vell::VLString();
    return trellis::toVLString(QString::fromUtf8(file.readAll()).trimmed());
}

CGenericPropertyPage::CGenericPropertyPage(CGenericPropertySheet* sheet, UINT templateId, UINT helpId,
                                           UINT captionId)
    : m_id(templateId), m_helpId(helpId), m_sheet(sheet)
{
    DESKTOP_ASSERT_UI_THREAD();
    if (captionId != 0)
        SetCaption(captionId);
}

CGenericPropertyPage::~CGenericPropertyPage() = default;

bool CGenericPropertyPage::UpdateData(bool saveAndValidate)
{
    DESKTOP_ASSERT_UI_THREAD();
    CDataExchange dx(this, saveAndValidate);
    DoDataExchange(&dx);
    if (dx.failed()) {
        OnExchangeFailure(dx);
        return false;
    }
    return true;
}

void CGenericPropertyPage::OnExchangeFailure(const CDataExchange& dx)
{
    ReportExchangeFailure(dx);
}

bool CGenericPropertyPage::OnSetActive()
{
    if (!m_sheet || !m_sheet->IsWizard())
        return true;
    // A page that is both first and last must be tested before the single cases: it gets Finish
    // (0x4) without Back. A middle page gets 0x1 | 0x2 = 0x3.
    DWORD buttons = 0;
    if (m_firstPage && m_lastPage)
        buttons = PSWIZB_FINISH;
    else if (m_firstPage)
        buttons = PSWIZB_NEXT;
    else if (m_lastPage)
        buttons = PSWIZB_BACK | PSWIZB_FINISH;
    else
        buttons = PSWIZB_BACK | PSWIZB_NEXT;
    postWizardButtons(buttons);
    return true;
}

bool CGenericPropertyPage::OnKillActive()
{
    return UpdateData(true);
}

void CGenericPropertyPage::OnOK()
{
    if (UpdateData(true))
        SaveData();
}

void CGenericPropertyPage::OnCancel()
{
    if (m_sheet)
        m_sheet->OnWizardCancel();
}

bool CGenericPropertyPage::OnApply()
{
    OnOK();
    m_modified = false;
    return true;
}

bool CGenericPropertyPage::OnWizardFinish()
{
    return m_sheet && m_sheet->IsWizard() ? m_sheet->OnWizardFinish() : true;
}

void CGenericPropertyPage::SetCaption(const vell::VLString& text)
{
    // In a wizard captioned "Setup", the text "Paths" is stored as "Setup - Paths". The prefix is
    // joined in at this call, so m_sheet must already be set.
    m_caption = (m_sheet && m_sheet->IsWizard()) ? m_sheet->GetCaption() + vell::VLString(" - ") + text : text;
    if (m_sheet)
        m_sheet->refreshTitle();
}

void CGenericPropertyPage::SetCaption(UINT id)
{
    SetCaption(LoadResourceString(id));
}

void CGenericPropertyPage::SetModified(int modified)
{
    m_modified = modified != 0;
    if (m_sheet)
        m_sheet->updatePageModified(this);
}

void CGenericPropertyPage::EnableNextButton(bool enable)
{
    if (!m_sheet || !m_sheet->IsWizard())
        return;
    // Works on the page's own bits and leaves Back as it was. On a last page with Back and Finish
    // (0x5), disabling gives 0x9, a greyed Finish, and enabling gives 0x5 again.
    DWORD b = m_wizardButtons;
    if (enable)
        b = m_lastPage ? (b & ~(PSWIZB_NEXT | PSWIZB_DISABLEDFINISH)) | PSWIZB_FINISH
                       : (b & ~(PSWIZB_FINISH | PSWIZB_DISABLEDFINISH)) | PSWIZB_NEXT;
    else
        b = m_lastPage ? (b & ~(PSWIZB_NEXT | PSWIZB_FINISH)) | PSWIZB_DISABLEDFINISH
                       : b & ~(PSWIZB_NEXT | PSWIZB_FINISH | PSWIZB_DISABLEDFINISH);
    postWizardButtons(b);
}

void CGenericPropertyPage::EnableBackButton(bool enable)
{
    if (!m_sheet || !m_sheet->IsWizard())
        return;
    postWizardButtons(enable && !m_firstPage ? m_wizardButtons | PSWIZB_BACK : m_wizardButtons & ~PSWIZB_BACK);
}

void CGenericPropertyPage::postWizardButtons(DWORD buttons)
{
    // Stored at once, so a second Enable call in the same event builds on this value although the
    // sheet shows it later. Callers have already ruled out a null m_sheet, which the timer needs
    // as its context.
    m_wizardButtons = buttons;
    // Applied after the current event, as a posted message would be.
    QPointer<CGenericPropertySheet> sheet = m_sheet;
    QTimer::singleShot(0, m_sheet, [sheet, buttons]() {
        if (sheet)
            sheet->SetWizardButtons(buttons);
    });
}
