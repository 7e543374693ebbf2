// The "Select..." list chooser and TrellisBase::dlgSelectByList.
#include "selectbylist.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <desktop/threadcheck.h>
#include <vellrt/vltokenizer.h>

#include "dataexchange.h"
#include "qtext.h"
#include "trellisbase.h"

using trellis::toQString;

// Builds the controls only. Title, prompt, columns and rows are set afterwards and reach the list
// when the dialog is first shown.
SelectByListDialog::SelectByListDialog(QWidget* parent) : QDialog(parent)
{
    DESKTOP_ASSERT_UI_THREAD();
    setWindowTitle(QStringLiteral("Select..."));
    auto* layout = new QVBoxLayout(this);
    m_promptLine = new QLabel(this);
    SetControlId(m_promptLine, IDC_SELECTBYLIST_PROMPT);
    layout->addWidget(m_promptLine);
    m_list = new CColorListCtrl(this);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    SetControlId(m_list, int(IDC_SELECTBYLIST_LIST));
    layout->addWidget(m_list, 1);
    auto* buttons = new QDialogButtonBox(this);
    m_ok = buttons->addButton(QDialogButtonBox::Ok);
    SetControlId(m_ok, IDOK);
    QPushButton* cancel = buttons->addButton(QDialogButtonBox::Cancel);
    SetControlId(cancel, IDCANCEL);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &SelectByListDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &SelectByListDialog::reject);
    // updateOk reads the selection afresh, so running it for both signals of one click does no
    // harm.
    connect(m_list, &QAbstractItemView::clicked, this, [this]() { updateOk(); });
    connect(m_list->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this]() { updateOk(); });
    connect(m_list, &QAbstractItemView::doubleClicked, this, [this]() {
        if (m_list->GetFirstSelectedRow() >= 0)
            accept();
    });
}

SelectByListDialog::~SelectByListDialog() = default;

void SelectByListDialog::showEvent(QShowEvent* event)
{
    // A dialog can be shown more than once, but the list is filled only the first time; rows
    // changed later do not appear. Filling comes before the base call, so the window opens
    // complete.
    if (!m_filled) {
        m_filled = true;
        QApplication::setOverrideCursor(Qt::WaitCursor);
        fill();
        QApplication::restoreOverrideCursor();
    }
    QDialog::showEvent(event);
}

void SelectByListDialog::fill()
{
    m_promptLine->setText(toQString(m_prompt));
    m_list->SetColumns(m_columns);
    m_list->DeleteAllItems();
    for (size_t i = 0; i < m_rows.size(); ++i) {
        vell::VLStringArray texts;
        for (const vell::VLValue& value : m_rows[i].values)
            texts.add(value.toString());
        // The row's data is its index in m_rows stored in a pointer, not an address, and must
        // never be dereferenced.
        const int row = m_list->Add(texts, -1, -1, reinterpret_cast<void*>(i));
        // 0xFFFFFFFF marks a row without a color of its own. The color is set by the row number
        // Add returned.
        if (m_rows[i].textColor != 0xFFFFFFFF)
            m_list->SetRowTextColor(row, m_rows[i].textColor);
    }
    // Done after the rows are in, because the automatic width depends on the cell texts as well as
    // the headers.
    m_list->SetAllColumnWidths(LVSCW_AUTOSIZE_USEHEADER);
    m_list->SetFlags(m_list->GetFlags() | LCF_FULLROWSELECT);
    if (!m_title.isEmpty())
        setWindowTitle(toQString(m_title));
    updateOk();
}

void SelectByListDialog::updateOk()
{
    m_ok->setEnabled(m_list->GetFirstSelectedRow() >= 0);
}

void SelectByListDialog::accept()
{
    // Read before the dialog closes; with no row selected, m_selected keeps its earlier value.
    const int first = m_list->GetFirstSelectedRow();
    if (first >= 0)
        m_selected = first;
    QDialog::accept();
}

// Runs the chooser modally and returns IDOK or IDCANCEL. Each string in rows is one list row, cut
// into cells at the separators: with ";" the row "7;Oak" fills two columns.
int TrellisBase::dlgSelectByList(const vell::VLString& title, const vell::VLStringArray& columns,
                                 const vell::VLStringArray& rows, const vell::VLString& separators,
                                 int& selected, QWidget* parent)
{
    DESKTOP_ASSERT_UI_THREAD();
    SelectByListDialog dialog(parent);
    dialog.setTitle(title);
    for (int c = 0; c < columns.size(); ++c)
        dialog.columns().add(columns[c]);
    for (int r = 0; r < rows.size(); ++r) {
        SelectByListRow entry;
        vell::VLTokenizer tokens(rows[r], separators);
        while (tokens.hasMoreTokens())
            entry.values.emplace_back(tokens.nextToken());
        dialog.rows().push_back(std::move(entry));
    }
    // Set before the dialog runs, so after a cancel the caller finds -1 and not the value it
    // passed in.
    selected = -1;
    const int result = dialog.exec() == QDialog::Accepted ? IDOK : IDCANCEL;
    if (result == IDOK)
        selected = dialog.get();
    return result;
}
