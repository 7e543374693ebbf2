/* CMultiViewSplitter: a splitter whose panes can each hold several views, one shown at a time,
 * switched by view id (a frame that flips one pane between different views of one document).
 * The panes form one row or one column (rows x 1 stacks them vertically, 1 x columns lays them
 * side by side). Views are made by a factory and belong to the splitter. Widgets: UI thread
 * only. */
#ifndef TRELLIS_MULTIVIEWSPLITTER_H
#define TRELLIS_MULTIVIEWSPLITTER_H

#include <functional>
#include <map>
#include <vector>

#include <QPointer>
#include <QSplitter>

#include <desktop/wintypes.h>

class QStackedWidget;

class CMultiViewSplitter : public QSplitter {
public:
    /* Makes a view inside parent (the pane); null when it cannot. */
    using ViewFactory = std::function<QWidget*(QWidget* parent)>;

    CMultiViewSplitter(QWidget* parent = nullptr);
    ~CMultiViewSplitter() override;

    /* Creates the panes: rows x 1 or 1 x columns (a count below 1 counts as 1); false when
     * the panes exist already or both counts are above 1. */
    bool CreateStatic(int rows, int columns);
    int GetRowCount() const noexcept { return m_rows; }
    int GetColumnCount() const noexcept { return m_columns; }

    /* Makes a view in a pane and shows it; the new view id (from 1), or -1 when the pane does
     * not exist or the factory made nothing (the pane's previous view is shown again). */
    int AddView(int row, int column, const ViewFactory& factory);
    /* Shows the view in its pane; nothing for an unknown id. */
    void ShowView(int viewId);
    QWidget* GetView(int viewId) const;
    /* The view shown in the pane, or null; its id through viewId when given and there is one. */
    QWidget* GetCurrentView(int row, int column, int* viewId = nullptr) const;

protected:
    /* Hides the pane's current view; its id, or -1 when there is none. */
    int HideCurrentView(int row, int column);
    void SetCurrentView(int row, int column, int viewId);
    /* x = row, y = column; pane unchanged for an unknown id. */
    void GetPaneFromViewID(int viewId, CPoint* pane) const;

private:
    static int packPane(int row, int column) noexcept { return (row & 0xFFFF) | (column << 16); }
    QStackedWidget* paneWidget(int row, int column) const;

    int m_rows = 0;
    int m_columns = 0;
    std::vector<QStackedWidget*> m_panes;
    std::map<int, int> m_paneOfView;
    std::map<int, int> m_currentViewOfPane;
    std::map<int, QPointer<QWidget>> m_viewWindow; // null once a view is deleted
    int m_nextViewId = 1;
};

#endif
