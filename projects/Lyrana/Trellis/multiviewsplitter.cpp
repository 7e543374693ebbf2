// CMultiViewSplitter: panes as stacked widgets, views switched by id.
#include "multiviewsplitter.h"

#include <QStackedWidget>

#include <desktop/threadcheck.h>

// Splits an area into a single row or column of panes, each a stack of views of which one is
// shown. CreateStatic() must succeed before AddView() can place anything. AddView() hands out an
// id for each view, and ShowView() later uses that id to find the pane and swap the view in. Three
// maps tie this together: view to pane, view to widget, and pane to current view.
CMultiViewSplitter::CMultiViewSplitter(QWidget* parent) : QSplitter(parent)
{
    DESKTOP_ASSERT_UI_THREAD();
}

CMultiViewSplitter::~CMultiViewSplitter() = default;

bool CMultiViewSplitter::CreateStatic(int rows, int columns)
{
    DESKTOP_ASSERT_UI_THREAD();
    rows = std::max(rows, 1);
    columns = std::max(columns, 1);
    // Works once only, and refuses a grid: 2x2 fails, while 1x3 gives three panes side by side and
    // 3x1 three stacked ones.
    if (!m_panes.empty() || (rows > 1 && columns > 1))
        return false;
    m_rows = rows;
    m_columns = columns;
    setOrientation(rows > 1 ? Qt::Vertical : Qt::Horizontal);
    for (int i = 0; i < rows * columns; ++i) {
        auto* pane = new QStackedWidget(this);
        addWidget(pane);
        m_panes.push_back(pane);
    }
    return true;
}

QStackedWidget* CMultiViewSplitter::paneWidget(int row, int column) const
{
    if (row < 0 || row >= m_rows || column < 0 || column >= m_columns)
        return nullptr;
    // With one row or one column the index is simply the position: (0,2) in 1x3 and (2,0) in 3x1
    // both give 2.
    return m_panes[size_t(row * m_columns + column)];
}

int CMultiViewSplitter::HideCurrentView(int row, int column)
{
    const auto current = m_currentViewOfPane.find(packPane(row, column));
    if (current == m_currentViewOfPane.end())
        return -1;
    const auto window = m_viewWindow.find(current->second);
    if (window == m_viewWindow.end() || !window->second)
        return -1;
    window->second->hide();
    // The pane's entry is left in place, so the caller can hand this id back to SetCurrentView()
    // to undo the hiding.
    return current->second;
}

void CMultiViewSplitter::SetCurrentView(int row, int column, int viewId)
{
    m_currentViewOfPane[packPane(row, column)] = viewId;
    QStackedWidget* pane = paneWidget(row, column);
    const auto window = m_viewWindow.find(viewId);
    if (!pane || window == m_viewWindow.end() || !window->second)
        return;
    pane->setCurrentWidget(window->second);
    window->second->show();
}

void CMultiViewSplitter::GetPaneFromViewID(int viewId, CPoint* pane) const
{
    const auto it = m_paneOfView.find(viewId);
    if (it == m_paneOfView.end() || !pane)
        return;
    // The low half goes to x and the high half to y; ShowView() passes x on as the row and y as
    // the column.
    pane->x = it->second & 0xFFFF;
    pane->y = (it->second >> 16) & 0xFFFF;
}

int CMultiViewSplitter::AddView(int row, int column, const ViewFactory& factory)
{
    DESKTOP_ASSERT_UI_THREAD();
    QStackedWidget* pane = paneWidget(row, column);
    if (!pane || !factory)
        return -1;
    const int hidden = HideCurrentView(row, column);
    QWidget* view = factory(pane);
    if (!view) {
        // The factory made nothing, so the view hidden above is brought back.
        if (hidden >= 0)
            SetCurrentView(row, column, hidden);
        return -1;
    }
    view->resize(10, 10);
    // Must come before SetCurrentView(), since a stacked widget can only switch to a widget it
    // already holds.
    pane->addWidget(view);
    const int id = m_nextViewId++;
    m_paneOfView[id] = packPane(row, column);
    m_viewWindow[id] = view;
    SetCurrentView(row, column, id);
    update();
    return id;
}

void CMultiViewSplitter::ShowView(int viewId)
{
    DESKTOP_ASSERT_UI_THREAD();
    const auto window = m_viewWindow.find(viewId);
    if (window == m_viewWindow.end() || !window->second)
        return;
    CPoint pane;
    GetPaneFromViewID(viewId, &pane);
    HideCurrentView(pane.x, pane.y);
    SetCurrentView(pane.x, pane.y, viewId);
}

QWidget* CMultiViewSplitter::GetView(int viewId) const
{
    const auto window = m_viewWindow.find(viewId);
    return window == m_viewWindow.end() ? nullptr : window->second;
}

QWidget* CMultiViewSplitter::GetCurrentView(int row, int column, int* viewId) const
{
    const auto current = m_currentViewOfPane.find(packPane(row, column));
    if (current == m_currentViewOfPane.end())
        return nullptr;
    if (viewId)
        *viewId = current->second;
    return GetView(current->second);
}
