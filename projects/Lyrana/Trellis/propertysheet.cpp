// CGenericPropertySheet: tabs or wizard steps, buttons, the data protocol over the pages.
#include "propertysheet.h"

#include <QDialogButtonBox>
#include <QKeyEvent>
#include <QPainter>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QVBoxLayout>

#include <Hearth/resources.h>
#include <desktop/threadcheck.h>

#include "dataexchange.h"
#include "qtext.h"
#include "vellapp.h"

using trellis::toQString;

namespace {

// Runs a dialog whose pages sit on tabs or are stacked as wizard steps, with one row of buttons
// driving them. The first show loads every page and fills its controls; after that SetActivePage
// is the single path for changing pages, whether a tab, a key or a wizard button asked for it. OK
// and Apply check all pages before saving any, while Finish goes through the active page's hooks.
// m_active is the current index, -1 before the first activation, and m_initialized keeps tab
// signals from activating pages before start-up and during destruction.
const char* const kButtonIdProperty = "trellisButtonId";

// Stores the id as a property on the button, which is what button() searches for later. A button
// added to the box in another way would not be found by its id.
QPushButton* addButton(QDialogButtonBox* box, const QString& text, QDialogButtonBox::ButtonRole role, int id)
{
    QPushButton* b = box->addButton(text, role);
    b->setProperty(kButtonIdProperty, id);
    SetControlId(b, id);
    return b;
}

} // namespace

CGenericPropertySheet::CGenericPropertySheet() : CGenericPropertySheet(false, vell::VLString(), nullptr) {}

CGenericPropertySheet::CGenericPropertySheet(bool wizard, UINT captionId, QWidget* parent)
    : CGenericPropertySheet(wizard, LoadResourceString(captionId), parent)
{
}

CGenericPropertySheet::CGenericPropertySheet(bool wizard, const vell::VLString& caption, QWidget* parent)
    : QDialog(parent), m_wizard(wizard), m_caption(caption)
{
    DESKTOP_ASSERT_UI_THREAD();
    build();
    setWindowTitle(toQString(caption));
}

CGenericPropertySheet::~CGenericPropertySheet()
{
    // Deleting a page makes the tabs pick another current page: no page may be activated
    // while the pages go.
    m_initialized = false;
    // Pages not owned outlive the sheet: take them out before the widgets go.
    for (CGenericPropertyPage* page : m_pages) {
        if (!page->IsOwned()) {
            // Two different links are cut here: setParent is Qt's ownership, which would delete
            // the page along with the tabs or stack, and SetParent is the page's own pointer back
            // to this sheet.
            page->setParent(nullptr);
            page->SetParent(nullptr);
        }
    }
    for (CGenericPropertyPage* page : m_pages) {
        if (page->IsOwned())
            delete page;
    }
}

// The order matters: the page container comes first so that it sits above the buttons, and
// SetWizardButtons comes last because it looks up the three wizard buttons without a null check.
void CGenericPropertySheet::build()
{
    auto* layout = new QVBoxLayout(this);
    if (m_wizard) {
        m_stack = new QStackedWidget(this);
        layout->addWidget(m_stack, 1);
    } else {
        m_tabs = new QTabWidget(this);
        layout->addWidget(m_tabs, 1);
        // Clicks and the tab bar's own mnemonics both arrive here.
        QObject::connect(m_tabs, &QTabWidget::currentChanged, this, [this](int index) {
            // The index test stops recursion: SetActivePage sets m_active before it moves the
            // tabs, so the signal that move raises finds the indexes equal and does nothing.
            if (m_initialized && index >= 0 && index != m_active)
                SetActivePage(index);
        });
    }
    m_buttons = new QDialogButtonBox(this);
    layout->addWidget(m_buttons);
    if (m_wizard) {
        QObject::connect(addButton(m_buttons, tr("< &Back"), QDialogButtonBox::ActionRole, ID_WIZBACK),
                         &QPushButton::clicked, this, [this]() { PressBack(); });
        QObject::connect(addButton(m_buttons, tr("&Next >"), QDialogButtonBox::ActionRole, ID_WIZNEXT),
                         &QPushButton::clicked, this, [this]() { PressNext(); });
        QObject::connect(addButton(m_buttons, tr("Finish"), QDialogButtonBox::ActionRole, ID_WIZFINISH),
                         &QPushButton::clicked, this, [this]() { PressFinish(); });
    } else {
        QPushButton* ok = addButton(m_buttons, tr("OK"), QDialogButtonBox::ActionRole, IDOK);
        ok->setDefault(true);
        QObject::connect(ok, &QPushButton::clicked, this, [this]() { PressOK(); });
    }
    QObject::connect(addButton(m_buttons, tr("Cancel"), QDialogButtonBox::ActionRole, IDCANCEL),
                     &QPushButton::clicked, this, [this]() { PressCancel(); });
    if (!m_wizard) {
        QPushButton* apply = addButton(m_buttons, tr("&Apply"), QDialogButtonBox::ActionRole, ID_APPLY_NOW);
        // Apply starts disabled and is turned on by updatePageModified once a page reports a
        // change.
        apply->setEnabled(false);
        QObject::connect(apply, &QPushButton::clicked, this, [this]() { PressApply(); });
    }
    QObject::connect(addButton(m_buttons, tr("Help"), QDialogButtonBox::HelpRole, ID_HELP),
                     &QPushButton::clicked, this, [this]() { OnHelp(); });
    // Until the first page is activated and its own bits arrive, Back and Next are disabled and
    // Finish is hidden.
    if (m_wizard)
        SetWizardButtons(0);
}

// Returns null for a button this kind of sheet lacks, such as Apply or OK in a wizard, so callers
// that serve both kinds must test the result.
QPushButton* CGenericPropertySheet::button(int id) const
{
    for (QAbstractButton* b : m_buttons->buttons()) {
        if (b->property(kButtonIdProperty).toInt() == id)
            return qobject_cast<QPushButton*>(b);
    }
    return nullptr;
}

void CGenericPropertySheet::AddPage(CGenericPropertyPage* page, bool owned)
{
    DESKTOP_ASSERT_UI_THREAD();
    if (!page)
        return;
    // Moves the last-page mark along as pages arrive. With pages A, B and C added in turn, A ends
    // as first, C as last and B as neither, which is what OnSetActive uses to choose the wizard
    // buttons.
    if (m_lastAdded)
        m_lastAdded->SetLastPage(false);
    else
        page->SetFirstPage(true);
    page->SetLastPage(true);
    m_lastAdded = page;
    page->m_owned = owned;
    page->SetParent(this);
    m_pages.push_back(page);
    const QString caption = toQString(page->GetCaption());
    if (m_wizard)
        m_stack->addWidget(page);
    else
        m_tabs->addTab(page, caption);
}

CGenericPropertyPage* CGenericPropertySheet::GetPage(int index) const
{
    return index >= 0 && index < GetPageCount() ? m_pages[size_t(index)] : nullptr;
}

CGenericPropertyPage* CGenericPropertySheet::GetPageID(UINT id) const
{
    for (CGenericPropertyPage* page : m_pages) {
        if (page->GetID() == id)
            return page;
    }
    return nullptr;
}

CGenericPropertyPage* CGenericPropertySheet::GetActivePage() const
{
    return GetPage(m_active);
}

// Asks the current page to leave, then records the new index, shows the page and runs its
// OnSetActive. An index out of range returns false before any hook runs. Activating the page that
// is already current skips OnKillActive but runs OnSetActive again.
bool CGenericPropertySheet::SetActivePage(int index)
{
    CGenericPropertyPage* next = GetPage(index);
    if (!next)
        return false;
    if (CGenericPropertyPage* current = GetActivePage(); current && current != next) {
        if (!current->OnKillActive()) {
            // A clicked tab has already become current in the tab widget, so a refusal has to move
            // it back. The signal this raises is ignored because the index equals m_active.
            if (m_tabs)
                m_tabs->setCurrentIndex(m_active);
            return false;
        }
    }
    m_active = index;
    if (m_wizard)
        m_stack->setCurrentIndex(index);
    else
        m_tabs->setCurrentIndex(index);
    next->OnSetActive();
    refreshTitle();
    return true;
}

// Tabbed sheets rewrite every tab text and leave the window title alone; a wizard changes only the
// window title, using the sheet's caption while no page is active or the page's caption is empty.
void CGenericPropertySheet::refreshTitle()
{
    if (m_tabs) {
        for (int i = 0; i < GetPageCount(); ++i)
            m_tabs->setTabText(i, toQString(m_pages[size_t(i)]->GetCaption()));
        return;
    }
    // A wizard's title is its active page's caption (the sheet caption leads it).
    const CGenericPropertyPage* page = GetActivePage();
    setWindowTitle(page && !page->GetCaption().isEmpty() ? toQString(page->GetCaption()) : toQString(m_caption));
}

int CGenericPropertySheet::DoModal()
{
    DESKTOP_ASSERT_UI_THREAD();
    return exec() == QDialog::Accepted ? IDOK : IDCANCEL;
}

void CGenericPropertySheet::showEvent(QShowEvent* event)
{
    if (!m_initialized) {
        // Set before OnInitDialog and not reset until destruction, so hiding and showing the sheet
        // again does not reload the pages over the user's entries.
        m_initialized = true;
        OnInitDialog();
    }
    QDialog::showEvent(event);
}

bool CGenericPropertySheet::OnInitDialog()
{
    for (CGenericPropertyPage* page : m_pages) {
        // LoadData must come first: UpdateData(false) then copies the freshly loaded members into
        // the controls.
        page->LoadData();
        page->UpdateData(false);
    }
    if (!m_wizard)
        ShowApplyButton(m_showApply);
    // A page activated before the sheet was shown stays active; otherwise m_active is still -1 and
    // the first page is chosen. A sheet without pages stays at -1.
    if (m_active < 0 && !m_pages.empty())
        SetActivePage(0);
    return true;
}

void CGenericPropertySheet::LoadData()
{
    for (CGenericPropertyPage* page : m_pages)
        page->LoadData();
}

void CGenericPropertySheet::SaveData()
{
    for (CGenericPropertyPage* page : m_pages)
        page->SaveData();
}

bool CGenericPropertySheet::OnWizardFinish()
{
    for (CGenericPropertyPage* page : m_pages) {
        if (!page->UpdateData(true))
            return false;
        page->SaveData();
    }
    return true;
}

// Validates in one pass and saves in a second, so an invalid third page keeps the first two from
// being saved. The active page is asked first through OnKillActive, which gives its override a
// chance to refuse. The base OnOK reads the controls once more before SaveData.
bool CGenericPropertySheet::saveAllCreatedPages()
{
    CGenericPropertyPage* active = GetActivePage();
    if (active && !active->OnKillActive())
        return false;
    for (CGenericPropertyPage* page : m_pages) {
        if (!page->UpdateData(true))
            return false;
    }
    for (CGenericPropertyPage* page : m_pages)
        page->OnOK();
    return true;
}

void CGenericPropertySheet::PressOK()
{
    if (!m_okEnabled || !saveAllCreatedPages())
        return;
    accept();
}

bool CGenericPropertySheet::PressApply()
{
    if (!saveAllCreatedPages())
        return false;
    // The flags are cleared directly rather than through SetModified, which would have the sheet
    // work out the Apply state again for each page.
    for (CGenericPropertyPage* page : m_pages)
        page->m_modified = false;
    if (QPushButton* apply = button(ID_APPLY_NOW))
        apply->setEnabled(false);
    return true;
}

void CGenericPropertySheet::PressCancel()
{
    for (CGenericPropertyPage* page : m_pages)
        page->OnCancel();
    // Set here as well, so the sheet counts as cancelled even when a page overrides OnCancel
    // without calling the base, or when there are no pages.
    m_cancelled = true;
    // The qualified call is needed: this class's reject() calls PressCancel, so an unqualified
    // call would recurse without end.
    QDialog::reject();
}

// Qt calls this for Escape and for closing the window, so both take the same path as the Cancel
// button.
void CGenericPropertySheet::reject()
{
    PressCancel();
}

void CGenericPropertySheet::PressBack()
{
    CGenericPropertyPage* page = GetActivePage();
    // Tests the bits shown now, so a direct call obeys the same limits as the button. The wizard
    // hook runs before the OnKillActive inside SetActivePage, and either can keep the page.
    if (!page || !(m_shownWizardButtons & PSWIZB_BACK) || page->OnWizardBack() != 0)
        return;
    SetActivePage(m_active - 1);
}

void CGenericPropertySheet::PressNext()
{
    CGenericPropertyPage* page = GetActivePage();
    if (!page || !(m_shownWizardButtons & PSWIZB_NEXT) || page->OnWizardNext() != 0)
        return;
    SetActivePage(m_active + 1);
}

void CGenericPropertySheet::PressFinish()
{
    CGenericPropertyPage* page = GetActivePage();
    // The tests run left to right: the active page must first agree to leave, then its
    // OnWizardFinish decides. The base version of that hook forwards to the sheet's
    // OnWizardFinish, which checks and saves every page.
    if (!page || !(m_shownWizardButtons & PSWIZB_FINISH) || !page->OnKillActive() || !page->OnWizardFinish())
        return;
    accept();
}

void CGenericPropertySheet::SetWizardButtons(DWORD buttons)
{
    m_shownWizardButtons = buttons;
    if (!m_wizard)
        return;
    // Next and Finish take turns: either Finish bit hides Next. Bits 0x9 show Back enabled and
    // Finish greyed, while 0x3 show Back and Next enabled and no Finish.
    const bool finish = (buttons & (PSWIZB_FINISH | PSWIZB_DISABLEDFINISH)) != 0;
    button(ID_WIZBACK)->setEnabled((buttons & PSWIZB_BACK) != 0);
    button(ID_WIZNEXT)->setVisible(!finish);
    button(ID_WIZNEXT)->setEnabled((buttons & PSWIZB_NEXT) != 0);
    button(ID_WIZFINISH)->setVisible(finish);
    button(ID_WIZFINISH)->setEnabled((buttons & PSWIZB_FINISH) != 0);
}

void CGenericPropertySheet::updatePageModified(CGenericPropertyPage*)
{
    QPushButton* apply = button(ID_APPLY_NOW);
    if (!apply)
        return;
    // Worked out over all pages, so clearing one page's flag leaves Apply enabled while another
    // page is still changed. A disabled OK disables Apply too.
    bool any = false;
    for (const CGenericPropertyPage* page : m_pages)
        any = any || page->IsModified();
    apply->setEnabled(any && m_okEnabled);
}

void CGenericPropertySheet::EnableOKButton(bool enable)
{
    m_okEnabled = enable;
    if (QPushButton* ok = button(IDOK))
        ok->setEnabled(enable);
    updatePageModified(nullptr);
}

void CGenericPropertySheet::ShowApplyButton(bool show)
{
    m_showApply = show;
    if (!m_wizard)
        button(ID_APPLY_NOW)->setVisible(show);
}

void CGenericPropertySheet::SetFGColor(COLORREF color)
{
    m_textColor = color;
    // 0xFFFFFFFF is only remembered and leaves the palette as it is. For other colours the
    // Disabled group is left out below, so disabled controls keep their own text colour.
    if (color == 0xFFFFFFFF)
        return;
    QPalette p = palette();
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
        p.setColor(QPalette::Active, role, toQColor(color));
        p.setColor(QPalette::Inactive, role, toQColor(color));
    }
    setPalette(p);
}

void CGenericPropertySheet::SetBGColor(COLORREF color)
{
    m_backgroundColor = color;
    update();
}

bool CGenericPropertySheet::SetBGImage(UINT id)
{
    const bool loaded = m_picture.Load(id) != FALSE;
    update();
    return loaded;
}

bool CGenericPropertySheet::SetBGImage(const vell::VLString& path)
{
    const bool loaded = m_picture.Load(path) != FALSE;
    update();
    return loaded;
}

void CGenericPropertySheet::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    // The picture wins over the colour and is stretched to the whole client area. The two special
    // colour values fall through to the normal dialog background.
    if (m_picture.IsLoaded()) {
        painter.drawImage(rect(), m_picture.image());
        return;
    }
    if (m_backgroundColor != 0xFFFFFFFF && m_backgroundColor != 0xFF000000) {
        painter.fillRect(rect(), toQColor(m_backgroundColor));
        return;
    }
    QDialog::paintEvent(event);
}

int CGenericPropertySheet::CheckQuickKey(UINT key)
{
    if (!m_tabs)
        return 0;
    // Both sides are compared in upper case: key 'p' gives "&P", which is found in "&Paths" read
    // as "&PATHS". The first matching tab wins, and only the first 79 characters of a caption are
    // searched.
    const QString pattern = QStringLiteral("&") + QChar(char16_t(key)).toUpper();
    for (int i = 0; i < m_tabs->count(); ++i) {
        if (m_tabs->tabText(i).left(79).toUpper().contains(pattern)) {
            SetActivePage(i);
            return 1;
        }
    }
    return 0;
}

void CGenericPropertySheet::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_F1 && event->modifiers() == Qt::NoModifier) {
        OnHelp();
        event->accept();
        return;
    }
    // The bounds leave out the space and Qt's special keys, which lie above 0xFFFF; Alt+F4
    // therefore goes on to QDialog, and the key fits the single UTF-16 unit CheckQuickKey makes of
    // it.
    if ((event->modifiers() & Qt::AltModifier) && event->key() > 32 && event->key() < 0x10000 &&
        CheckQuickKey(UINT(event->key())) == 1) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

bool CGenericPropertySheet::OnHelp()
{
    const CVellApp* app = CVellApp::m_pMainApp;
    if (!app || app->GetHelpFile().isEmpty())
        return true;
    const QString path = toQString(app->GetHelpFile());
    // The desktop's viewer, started as every program the suite starts, with nothing of this
    // program's standard streams.
    if (path.contains(QStringLiteral(".html"), Qt::CaseInsensitive))
        util::VLResourceLookup::openWithViewer(app->GetHelpFile());
    return true;
}
