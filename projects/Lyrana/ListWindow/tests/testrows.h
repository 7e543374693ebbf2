/* Rows of plain texts for the list window tests. */
#ifndef LISTWINDOW_TESTS_TESTROWS_H
#define LISTWINDOW_TESTS_TESTROWS_H

#include <memory>
#include <string>
#include <vector>

#include <ListWindow/listrow.h>

namespace lwtest {

class TextRow : public ListRow {
public:
    explicit TextRow(std::vector<std::string> cells, int style = 0) : m_cells(std::move(cells)), m_style(style) {}
    int getColumnCount() const override { return int(m_cells.size()); }
    vell::VLString getCellText(int column) const override { return vell::VLString(m_cells.at(size_t(column))); }
    int getRowStyle() const override { return m_style; }

private:
    std::vector<std::string> m_cells;
    int m_style = 0;
};

/* One row per entry, each of the given cells. */
inline std::vector<std::unique_ptr<ListRow>> makeRows(const std::vector<std::vector<std::string>>& rows)
{
    std::vector<std::unique_ptr<ListRow>> result;
    for (const auto& cells : rows)
        result.push_back(std::make_unique<TextRow>(cells));
    return result;
}

/* n single-column rows "row 000" ... in order. */
inline std::vector<std::unique_ptr<ListRow>> numberedRows(int n)
{
    std::vector<std::vector<std::string>> rows;
    for (int i = 0; i < n; ++i) {
        char text[16];
        std::snprintf(text, sizeof text, "row %03d", i);
        rows.push_back({text});
    }
    return makeRows(rows);
}

/* The first cell of every shown row, in order. */
template <typename State>
std::vector<std::string> shownFirstCells(const State& state)
{
    std::vector<std::string> result;
    for (const ListRow* row : state.shownRows())
        result.push_back(row->getCellText(0).toUtf8());
    return result;
}

} // namespace lwtest

#endif
