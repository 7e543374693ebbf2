/* AdvertModel: the monitor's table of adverts, one row per advertised service, as a Qt item
 * model with the columns "Program", "Version", "Status", "IP Addr", "Connection" and
 * "Additional Information".
 *
 * Rows are keyed the way the discovery service tells services apart: the advert's service
 * UUID plus its exact connection string (letter case counts). Two services whose host names
 * differ only in case, or two kinds of service at one address, keep rows of their own, and
 * the expiry of one leaves the other. The service keeps one entry per connection string and
 * lets a new kind replace an old one there without a word, so an expiry whose key has no row
 * takes the rows of its connection string instead: nothing is left under that string on the
 * service, and a row must not outlive what it shows.
 *
 * Every field comes from a host on the network and is shown as it really is: control and
 * direction characters as visible escapes (a right-to-left override would otherwise show
 * "evil" as "live", a line break would make a two-line row), and a field longer than
 * kMaxShownChars cut with an ellipsis so that it cannot push the other columns off screen.
 * The tooltip holds the whole field, escaped alike, as plain text that wraps (a name like
 * "<h1>...</h1>" is shown as typed, never as a heading).
 *
 * Threads: the UI thread only (an item model belongs to its views' thread). */
#ifndef BEACONWATCH_MODELS_ADVERTMODEL_H
#define BEACONWATCH_MODELS_ADVERTMODEL_H

#include <QAbstractTableModel>
#include <QString>

#include <vellrt/vlstring.h>

#include <vector>

// The moc cannot read the advert's header (C++20 concepts); the model's header names it only.
namespace util {
class VLAdvert;
}

namespace beaconwatch {

class AdvertModel : public QAbstractTableModel {
    Q_OBJECT

public:
    enum Column { ColProgram, ColVersion, ColStatus, ColIpAddr, ColConnection, ColInformation, ColumnCount };

    explicit AdvertModel(QObject* parent = nullptr);
    ~AdvertModel() override;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // An advert added or known: updates its row in place, or appends a row.
    void addOrUpdate(const util::VLAdvert& advert);
    // An advert expired: removes its row (see the key rule above); no row, nothing happens.
    void remove(const util::VLAdvert& advert);
    // Empties the table (the connection was lost).
    void clear();

    const util::VLAdvert& advertAt(int row) const;
    // The row of the advert with the same key, -1 when none.
    int findRow(const util::VLAdvert& advert) const;

    // Characters of a field a cell shows before it cuts it off.
    static constexpr int kMaxShownChars = 64;

    // The text a column shows for an advert: escaped and cut (see above).
    static QString cellText(const util::VLAdvert& advert, int column);
    // The whole field, escaped: what the cell's tooltip shows.
    static QString fullText(const util::VLAdvert& advert, int column);

private:
    // The advert's value for a column, as the host sent it.
    static vell::VLString fieldText(const util::VLAdvert& advert, int column);
    void removeRowAt(int row);

    std::vector<util::VLAdvert> m_adverts; // row i shows m_adverts[i]
};

} // namespace beaconwatch

#endif
