// CStartPageDoc: logo, background, the frame and command rules, and its views.
#include "startpagedoc.h"

#include <algorithm>

#include "startpageview.h"

CStartPageDoc::CStartPageDoc(const vell::VLString& title, int columns, int rows)
    : m_title(title), m_layout(columns, rows), m_docTitle(title)
{
}

CStartPageDoc::~CStartPageDoc()
{
    for (CStartPageView* view : m_views)
        view->detachDocument();
}

void CStartPageDoc::SetLogo(int type, int position, const vell::VLString& text, const GFont& font)
{
    m_logoType = type;
    m_logoPosition = position;
    m_logoText = text;
    m_logoFont = font;
    m_logoImage = XImage();
    if (type == STARTPAGE_LOGO_PICTURE)
        m_logoImage.load(text, 0);
}

void CStartPageDoc::SetBackground(int type, COLORREF color, const vell::VLString& path)
{
    m_backgroundType = type;
    m_backgroundColor = color;
    m_backgroundImage = XImage();
    if (type == STARTPAGE_BACKGROUND_PICTURE)
        m_backgroundImage.load(path, 0);
}

bool CStartPageDoc::OnNewDocument()
{
    m_docTitle = m_title;
    return true;
}

bool CStartPageDoc::CanCloseFrame(QWidget*)
{
    return false;
}

bool CStartPageDoc::isCommandEnabled(unsigned commandId) const noexcept
{
    return commandId != STARTPAGE_ID_FILE_CLOSE && commandId != STARTPAGE_ID_FILE_SAVE
        && commandId != STARTPAGE_ID_FILE_SAVE_AS;
}

void CStartPageDoc::UpdateAllViews(CStartPageView* sender, int64_t hint, void* object)
{
    for (CStartPageView* view : std::vector<CStartPageView*>(m_views)) {
        if (view != sender)
            view->OnUpdate(sender, hint, object);
    }
}

void CStartPageDoc::addView(CStartPageView* view)
{
    if (view && std::find(m_views.begin(), m_views.end(), view) == m_views.end())
        m_views.push_back(view);
}

void CStartPageDoc::removeView(CStartPageView* view)
{
    std::erase(m_views, view);
}
