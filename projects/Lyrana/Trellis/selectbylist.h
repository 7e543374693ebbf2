/* SelectByListDialog: the toolkit's modal "Select..." dialog, a prompt line over a multi-column
 * list from which the user picks one row (TrellisBase::dlgSelectByList builds and runs it).
 * Widgets: UI thread only. */
#ifndef TRELLIS_SELECTBYLIST_H
#define TRELLIS_SELECTBYLIST_H

#include <vector>

#include <QDialog>

#include <vellrt/vlstring.h>
#include <vellrt/vlvalue.h>

#include "colorlistctrl.h"

class QLabel;
class QPushButton;

inline constexpr int IDC_SELECTBYLIST_PROMPT = 1644;

/* One row: a value per column, in column order, and a text colour (0xFFFFFFFF none). */
struct SelectByListRow {
    std::vector<vell::VLValue> values;
    DWORD textColor = 0xFFFFFFFF;
};

class SelectByListDialog : public QDialog {
public:
    explicit SelectByListDialog(QWidget* parent = nullptr);
    ~SelectByListDialog() override;

    /* The list index chosen with OK; 0 before. */
    int get() const noexcept { return m_selected; }

    vell::VLStringArray& columns() noexcept { return m_columns; }
    std::vector<SelectByListRow>& rows() noexcept { return m_rows; }
    void setTitle(const vell::VLString& title) { m_title = title; }
    void setPrompt(const vell::VLString& prompt) { m_prompt = prompt; }

    CColorListCtrl* list() const noexcept { return m_list; }
    QPushButton* okButton() const noexcept { return m_ok; }

    /* OK: the first selected row becomes the selection (the index stays when none is). */
    void accept() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void fill();
    void updateOk();

    CColorListCtrl* m_list;
    QLabel* m_promptLine;
    QPushButton* m_ok;
    int m_selected = 0;
    vell::VLStringArray m_columns;
    std::vector<SelectByListRow> m_rows;
    vell::VLString m_title;
    vell::VLString m_prompt;
    bool m_filled = false;
};

#endif
