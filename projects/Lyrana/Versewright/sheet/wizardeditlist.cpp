// WizardEditList: the list page's controls, its first fill and the four buttons.
#include "wizardeditlist.h"

#include <Cantica/songconfig.h>

#include <Trellis/colorlistctrl.h>
#include <Trellis/dataexchange.h>
#include <Trellis/qtext.h>

#include <QHBoxLayout>
#include <QIcon>
#include <QImageReader>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPixmap>
#include <QToolButton>
#include <QVBoxLayout>

namespace versewright {

namespace {

// The position in the table below matters as well as the id: fillOnce gives m_buttons[i] the icon
// of entry i.
struct ButtonSpec {
    int id;
    const char* icon;
    const char* tip;
};
// Left to right above the list's right end.
const ButtonSpec kButtonSpecs[] = {{WizardEditList::kNewButton, "new.ico", "New"},
                                   {WizardEditList::kAddButton, "plus.ico", "Add"},
                                   {WizardEditList::kEditButton, "edit.ico", "Edit"},
                                   {WizardEditList::kRemoveButton, "remove.ico", "Remove"}};

QString resourceIcon(const QString& fileName)
{
    return trellis::toQString(cantica::theAppConfig().getResourceFile(trellis::toVLString(fileName)));
}

// The 16 x 16 image of an icon file (the nearest size the file holds, scaled when needed).
QIcon smallIcon(const QString& path)
{
    if (path.isEmpty())
        return QIcon();
    QImageReader reader(path);
    QImage best;
    // imageCount can be 0 when the format does not report a number; one read is still tried then.
    for (int i = 0; i < std::max(reader.imageCount(), 1); ++i) {
        reader.jumpToImage(i);
        QImage image = reader.read();
        // The strict comparison keeps the first of two equally near sizes. From 32 and 48 pixel
        // images the 32 one wins, being 16 away instead of 32.
        if (!image.isNull() && (best.isNull() || std::abs(image.width() - 16) < std::abs(best.width() - 16)))
            best = image;
    }
    if (best.isNull())
        return QIcon();
    return QIcon(QPixmap::fromImage(best.size() == QSize(16, 16) ? best : best.scaled(16, 16)));
}

} // namespace

// Creates empty controls only. Columns and rows come from virtual functions of the derived page,
// which a base constructor cannot reach, so fillOnce gets them at the first exchange.
WizardEditList::WizardEditList(CGenericPropertySheet* sheet)
    : CGenericPropertyPage(sheet, kTemplateId)
    , m_list(new CColorListCtrl(this))
    , m_descriptionLabel(new QLabel(this))
    , m_iconLookup(resourceIcon)
{
    SetControlId(m_list, kList);
    SetControlId(m_descriptionLabel, kDescription);
    m_descriptionLabel->setWordWrap(true);
    m_list->setFrameShape(QFrame::StyledPanel);
    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    top->addWidget(m_descriptionLabel, 1);
    int index = 0;
    for (const ButtonSpec& spec : kButtonSpecs) {
        auto* button = new QToolButton(this);
        SetControlId(button, spec.id);
        button->setToolTip(QString::fromLatin1(spec.tip));
        button->setAutoRaise(true);
        button->setIconSize(QSize(16, 16));
        top->addWidget(button, 0, Qt::AlignBottom);
        m_buttons[index++] = button;
    }
    layout->addLayout(top);
    layout->addWidget(m_list, 1);
    // button() searches m_buttons by id, so these connections must follow the loop that fills the
    // array.
    connect(button(kNewButton), &QToolButton::clicked, this, [this] { onNew(); });
    connect(button(kAddButton), &QToolButton::clicked, this, [this] { onAdd(); });
    connect(button(kEditButton), &QToolButton::clicked, this, [this] { onEdit(); });
    connect(button(kRemoveButton), &QToolButton::clicked, this, [this] { onRemove(); });
    // A click, or a key that moves the selection, re-evaluates the buttons.
    connect(m_list->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] { UpdateData(true); });
    connect(m_list, &QAbstractItemView::doubleClicked, this, [this] { onEdit(); });
}

WizardEditList::~WizardEditList() = default;

// Returns null for an id other than the four; the callers here use the result unchecked, so they
// must pass one of the button ids.
QToolButton* WizardEditList::button(int id) const
{
    for (QToolButton* candidate : m_buttons)
        if (GetControlId(candidate) == id)
            return candidate;
    return nullptr;
}

int WizardEditList::selectedRow() const
{
    return m_list->GetFirstSelectedRow();
}

void WizardEditList::DoDataExchange(CDataExchange* dx)
{
    DDX_Text(dx, kDescription, m_description);
    // The first exchange fills the list, whichever its direction, so the derived page's rows
    // should be loaded by then. Every exchange, the first included, sets the button states again.
    if (!m_initialised)
        fillOnce();
    const int row = selectedRow();
    const bool enabled = isListEnabled();
    m_list->setEnabled(enabled);
    button(kNewButton)->setEnabled(enabled && canCreateRow());
    button(kAddButton)->setEnabled(enabled && canAddRow());
    // The test for a selected row comes first, so the derived page is not asked about row -1.
    button(kRemoveButton)->setEnabled(enabled && row >= 0 && canRemoveRow(row));
    button(kEditButton)->setEnabled(enabled && row >= 0 && canEditRow(row));
}

// The order counts: updateRow writes no cell beyond the existing columns, so the titles are set
// first, and the widths are fitted once after all rows are in rather than after each.
void WizardEditList::fillOnce()
{
    vell::VLStringArray titles;
    getColumnTitles(titles);
    m_list->SetColumns(titles);
    for (int row = 0; row < getRowCount(); ++row)
        updateRow(row, false);
    m_list->SetAllColumnWidths(LVSCW_AUTOSIZE_USEHEADER);
    m_list->SetFlags(m_list->GetFlags() | LCF_FULLROWSELECT);
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    // Without a lookup function the path is empty and the button gets an empty icon.
    for (int i = 0; i < 4; ++i)
        m_buttons[i]->setIcon(smallIcon(m_iconLookup ? m_iconLookup(QString::fromLatin1(kButtonSpecs[i].icon)) : QString()));
    m_initialised = true;
}

// Serves new and existing rows alike: blank rows are added until the index exists, then the cells
// are rewritten. With 3 rows, row 3 adds one and row 1 adds none. Surplus texts or columns are
// ignored.
void WizardEditList::updateRow(int row, bool resize)
{
    vell::VLStringArray texts;
    getRowTexts(row, texts);
    while (m_list->GetItemCount() <= row)
        m_list->Add(vell::VLString());
    for (int column = 0; column < texts.size() && column < m_list->GetColumnCount(); ++column)
        if (CListCtrlCell* cell = m_list->GetCell(row, column))
            cell->SetText(texts[column]);
    m_list->SetRowTextColor(row, getRowTextColor(row));
    if (resize)
        m_list->SetAllColumnWidths(LVSCW_AUTOSIZE_USEHEADER);
    m_list->viewport()->update();
}

// The common end of New, Add and Edit; when the derived page reports failure, neither the list nor
// the modified state changes.
void WizardEditList::createdRow(int row, bool created)
{
    if (!created)
        return;
    updateRow(row, true);
    SetModified(true);
}

// The proposed index is one past the last visible row. The derived page stores its data first, and
// only then does the list grow to show it.
void WizardEditList::onNew()
{
    const int row = m_list->GetItemCount();
    createdRow(row, createRow(row));
}

void WizardEditList::onAdd()
{
    const int row = m_list->GetItemCount();
    createdRow(row, addRow(row));
}

void WizardEditList::onEdit()
{
    // A double click arrives here too, whatever the state of the Edit button, so the selection and
    // canEditRow are checked again.
    const int row = selectedRow();
    if (row >= 0 && canEditRow(row) && editRow(row))
        createdRow(row, true);
}

void WizardEditList::onRemove()
{
    // The data goes first, and a refusal leaves the visible row in place. The final exchange sets
    // the buttons again for whatever selection remains.
    const int row = selectedRow();
    if (row < 0 || !canRemoveRow(row) || !removeRow(row))
        return;
    m_list->DeleteItem(row);
    UpdateData(true);
}

} // namespace versewright
