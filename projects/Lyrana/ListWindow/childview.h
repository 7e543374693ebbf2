/* ChildView: the sortable list window, a self-drawn table with a header of sortable columns,
 * one row per record, keyboard and mouse selection, a context menu and, for the song database,
 * a filter line typed into. The state lives in ListState; this class measures, draws and turns
 * the window's hooks into state changes. A program derives it to give the rows, the columns and
 * its commands. Window thread. */
#ifndef LISTWINDOW_CHILDVIEW_H
#define LISTWINDOW_CHILDVIEW_H

#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

#include <Panekit/pkchildwnd.h>
#include <Trellis/cachedimage.h>

#include <ListWindow/listdisplayconfig.h>
#include <ListWindow/liststate.h>

class QMenu;

namespace util {
class VLAppConfig;
}

class ChildView : public PKChildWnd {
public:
    /* config: the program's appearance record (outlives the view); appConfig finds the sort
     * arrow resource files (null: no arrows). */
    ChildView(ListDisplayConfig& config, const util::VLAppConfig* appConfig, bool withFilter);
    ~ChildView() override;

    ListState& state() noexcept { return m_state; }
    const ListState& state() const noexcept { return m_state; }
    ListDisplayConfig& displayConfig() noexcept { return m_config; }

    // ---- operations used by the commands -------------------------------------------------------
    void clearRows();
    /* The rows afresh from the program's source; the caret and top row go to 0. */
    void rebuildRows();
    void applyFilterAndSort();
    /* Column widths, header and row heights from every row (rows measure their texts once per
     * font). */
    void measureColumns();

    /* Program commands; true when handled. Commands not handled go to the frame. */
    virtual bool handleCommand(int id);
    /* Where commands the view does not handle go (the frame). */
    void setFrameCommandHandler(std::function<void(int)> handler) { m_frameCommand = std::move(handler); }
    /* The context menu shown by a right press on a row (not owned; null: none). */
    void setContextMenu(QMenu* menu) { m_contextMenu = menu; }

    // ---- geometry of the last paint ------------------------------------------------------------
    int headerTop() const noexcept { return m_headerTop; }
    int headerHeight() const noexcept { return m_headerHeight; }
    int rowHeight() const noexcept { return m_rowHeight; }
    /* Where the first row is drawn: below the header. */
    int firstRowTop() const noexcept { return m_headerTop + m_headerHeight; }
    const std::vector<int>& columnWidths() const noexcept { return m_widths; }
    const std::vector<CRect>& headerCells() const noexcept { return m_headerCells; }
    const CRect& filterLabelRect() const noexcept { return m_filterLabel; }
    /* The whole rows that fit below the header in the client area. */
    int computePage() const;

    // ---- window hooks --------------------------------------------------------------------------
    void onCreate() override;
    void onSize(UINT type, int cx, int cy) override;
    void onDraw(XDC& dc) override;
    void onCommand(int id) override;
    void onKey(int down, int key, int repeat, int flags) override;
    void onChar(int character, int repeat) override;
    void onLeftMouseButton(int action, CPoint point) override;
    void onRightMouseButton(int action, CPoint point) override;
    void onMouseWheel(UINT keyFlags, int delta, CPoint point) override;
    void onVScroll(int position) override;
    void onScrollUp() override;
    void onScrollDown() override;
    void onScrollPageUp() override;
    void onScrollPageDown() override;
    void onScrollPageHome() override;
    void onScrollPageEnd() override;

protected:
    /* The program's records, one row each, in source order. */
    virtual std::vector<std::unique_ptr<ListRow>> makeRows() = 0;
    virtual int columnCount() const = 0;
    virtual vell::VLString columnTitle(int column) const = 0;
    /* The command a double click on a row runs. */
    virtual int openCommandId() const = 0;

private:
    void drawFilterLine(XDC& dc, const CRect& client);
    void drawHeader(XDC& dc, const CRect& client);
    void updateScrollBar();
    /* Repaints after a change of the state. */
    void changed();
    /* The header cell under the point; -1 when none. */
    int headerCellAt(CPoint point) const;

    ListDisplayConfig& m_config;
    ListState m_state;
    CachedImageRef m_sortAscending;
    CachedImageRef m_sortDescending;
    std::vector<int> m_widths;
    std::vector<CRect> m_headerCells;
    CRect m_filterLabel;
    int m_headerTop = 0;
    int m_headerHeight = 1;
    int m_rowHeight = 1;
    std::function<void(int)> m_frameCommand;
    // Cell extents by font identity and text, kept from one measuring to the next.
    std::unordered_map<QString, TextExtentCache> m_extents;
    QMenu* m_contextMenu = nullptr;
};

#endif
