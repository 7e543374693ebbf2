// AdvertModel: the rows of the advert monitor, keyed by service UUID and exact connection
// string, with the texts of its six columns.
#include "advertmodel.h"

#include <Hearth/advert.h>
#include <Trellis/qtext.h>
#include <desktop/plaintext.h>
#include <desktop/threadcheck.h>
#include <vellrt/vlvisibletext.h>

#include <string>

namespace beaconwatch {

namespace {

// Holds the adverts in arrival order and serves them to the view as a flat table. addOrUpdate()
// and remove() locate rows through findRow(), and changes are announced with Qt's model signals,
// from which the window also refits its columns. Cell and tooltip texts both start from
// fieldText() and are escaped on each request, so the stored adverts stay as received. The titles
// here are indexed by Column and must keep its order.
const char* const kColumnTitles[AdvertModel::ColumnCount] = {
    "Program", "Version", "Status", "IP Addr", "Connection", "Additional Information",
};

} // namespace

AdvertModel::AdvertModel(QObject* parent) : QAbstractTableModel(parent)
{
    m_adverts.reserve(8);
}

AdvertModel::~AdvertModel() = default;

// A row out of range throws std::out_of_range. The reference holds only until the table next
// changes.
const util::VLAdvert& AdvertModel::advertAt(int row) const
{
    return m_adverts.at(static_cast<size_t>(row));
}

// A valid parent is a cell, and cells of a flat table have no children.
int AdvertModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_adverts.size());
}

int AdvertModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant AdvertModel::data(const QModelIndex& index, int role) const
{
    // Only the row is checked here: an unknown column gets an empty text from fieldText().
    if ((role != Qt::DisplayRole && role != Qt::ToolTipRole) || !index.isValid() || index.row() >= rowCount())
        return {};
    const util::VLAdvert& advert = m_adverts[static_cast<size_t>(index.row())];
    if (role == Qt::DisplayRole)
        return cellText(advert, index.column());
    return desktop::plainToolTip(fullText(advert, index.column()));
}

QVariant AdvertModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal || section < 0 || section >= ColumnCount)
        return QAbstractTableModel::headerData(section, orientation, role);
    return QString::fromLatin1(kColumnTitles[section]);
}

vell::VLString AdvertModel::fieldText(const util::VLAdvert& advert, int column)
{
    switch (column) {
    case ColProgram:
        return advert.title();
    case ColVersion:
        return advert.info().version("v%m.%n.%r.%b");
    case ColStatus:
        // Eight hex digits, padded with zeros: a status of 26 shows as "0000001a".
        return vell::VLString::format("%08x", static_cast<unsigned>(advert.status()));
    case ColIpAddr:
        return advert.ipaddr();
    case ColConnection:
        return advert.connection();
    case ColInformation:
        return advert.text();
    default:
        return {};
    }
}

QString AdvertModel::fullText(const util::VLAdvert& advert, int column)
{
    return trellis::toQString(vell::visibleText(fieldText(advert, column)));
}

QString AdvertModel::cellText(const util::VLAdvert& advert, int column)
{
    const vell::VLString field = fieldText(advert, column);
    const vell::VLString shown = vell::visibleText(field);
    // The limit applies to the escaped text, which can be longer than the field: 64 is shown
    // whole, 65 is cut.
    if (shown.length() <= kMaxShownChars)
        return trellis::toQString(shown);
    // Cut after whole characters, each as it is shown, so that neither an escape nor a
    // surrogate pair is split; the ellipsis takes the last place.
    const std::u16string& units = field.utf16();
    std::u16string cut;
    for (size_t at = 0; at < units.size();) {
        // A high surrogate without its partner counts as a single unit.
        const bool pair = QChar::isHighSurrogate(units[at]) && at + 1 < units.size() &&
                          QChar::isLowSurrogate(units[at + 1]);
        const size_t count = pair ? 2 : 1;
        const std::u16string piece = vell::visibleText(vell::VLString(units.substr(at, count))).utf16();
        // Leaves one place for the ellipsis: with 61 units kept, a piece of 2 still fits (63), a
        // piece of 3 does not, and the cell ends at 62 with the ellipsis.
        if (cut.size() + piece.size() > size_t(kMaxShownChars - 1))
            break;
        cut += piece;
        at += count;
    }
    cut += u'\u2026';
    return trellis::toQString(vell::VLString(std::move(cut)));
}

int AdvertModel::findRow(const util::VLAdvert& advert) const
{
    // VLAdvert's equality is exactly the key: the same UUID and the same connection string.
    for (size_t i = 0; i < m_adverts.size(); ++i) {
        if (m_adverts[i] == advert)
            return static_cast<int>(i);
    }
    return -1;
}

void AdvertModel::addOrUpdate(const util::VLAdvert& advert)
{
    DESKTOP_ASSERT_UI_THREAD();
    const int row = findRow(advert);
    if (row >= 0) {
        // Replaced in place, so the row keeps its position; the signal covers every column because
        // any field may differ.
        m_adverts[static_cast<size_t>(row)] = advert;
        emit dataChanged(index(row, 0), index(row, ColumnCount - 1));
        return;
    }
    const int end = rowCount();
    // First and last are both the old row count, the index the appended row gets: with 5 rows, 5.
    beginInsertRows(QModelIndex(), end, end);
    m_adverts.push_back(advert);
    endInsertRows();
}

void AdvertModel::remove(const util::VLAdvert& advert)
{
    DESKTOP_ASSERT_UI_THREAD();
    if (const int row = findRow(advert); row >= 0) {
        removeRowAt(row);
        return;
    }
    // The service replaced this kind under the same connection string silently and has now
    // dropped the entry: whatever row shows that connection string is gone too.
    const vell::VLString connection = advert.connection();
    // Several kinds may share the connection string, so the loop goes on after a match. It runs
    // from the bottom because erasing moves later rows up: going down, removing row 1 would put
    // row 2 in its place and skip it.
    for (int row = rowCount() - 1; row >= 0; --row) {
        if (m_adverts[static_cast<size_t>(row)].connection() == connection)
            removeRowAt(row);
    }
}

void AdvertModel::removeRowAt(int row)
{
    // Qt requires the begin call before the vector changes and the end call after it, or views and
    // their indexes lose track of the rows.
    beginRemoveRows(QModelIndex(), row, row);
    m_adverts.erase(m_adverts.begin() + row);
    endRemoveRows();
}

void AdvertModel::clear()
{
    DESKTOP_ASSERT_UI_THREAD();
    // Repeated connection failures on an empty table thus cause no view reset.
    if (m_adverts.empty())
        return;
    beginResetModel();
    m_adverts.clear();
    endResetModel();
}

} // namespace beaconwatch
