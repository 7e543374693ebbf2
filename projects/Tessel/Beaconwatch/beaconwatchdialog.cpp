// BeaconwatchDialog: assembles the monitor's widgets and hands the reader's messages to the
// controller.
#include "beaconwatchdialog.h"

#include <Beaconwatch/aboutdialog.h>
#include <Beaconwatch/monitormessages.h>
#include <Beaconwatch/programicon.h>

#include <Hearth/advert.h>
#include <desktop/plaintext.h>
#include <desktop/threadcheck.h>

#include <QAction>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QAbstractItemDelegate>
#include <QStyleOptionViewItem>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>

namespace beaconwatch {

BeaconwatchDialog::BeaconwatchDialog(const vell::VLString& host, QWidget* parent)
    : QDialog(parent), m_controller(host)
{
    setWindowTitle(QStringLiteral("Tessel Monitor"));
    setWindowIcon(programIcon());
    // A main window of its own: shown in the task bar, with minimise and maximise.
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);

    m_list = new QTableView(this);
    m_list->setModel(&m_controller.model());
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->setShowGrid(false);
    m_list->setWordWrap(false);
    m_list->verticalHeader()->hide();
    // The user may drag every column's width; a column grows to fit a new row's text (see
    // fitColumnsToRows). Resize-to-contents sections cannot be dragged, and they measure only
    // the rows laid out in the viewport at the time, so they kept their header's width.
    m_list->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    m_list->horizontalHeader()->setStretchLastSection(true);
    connect(&m_controller.model(), &QAbstractItemModel::rowsInserted, this,
            [this](const QModelIndex&, int first, int last) { fitColumnsToRows(first, last); });
    connect(&m_controller.model(), &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex& topLeft, const QModelIndex& bottomRight) {
                fitColumnsToRows(topLeft.row(), bottomRight.row());
            });
    m_list->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);

    m_aboutAction = new QAction(QStringLiteral("&About this software..."), this);
    connect(m_aboutAction, &QAction::triggered, this, &BeaconwatchDialog::showAbout);
    m_list->setContextMenuPolicy(Qt::ActionsContextMenu);
    m_list->addAction(m_aboutAction);

    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("status"));
    m_status->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_aboutButton = new QPushButton(QStringLiteral("&About..."), this);
    m_aboutButton->setObjectName(QStringLiteral("about"));
    m_aboutButton->setAutoDefault(false);
    connect(m_aboutButton, &QPushButton::clicked, this, &BeaconwatchDialog::showAbout);
    m_closeButton = new QPushButton(QStringLiteral("Close"), this);
    m_closeButton->setDefault(true);
    connect(m_closeButton, &QPushButton::clicked, this, &QDialog::accept);

    auto* bottom = new QHBoxLayout;
    bottom->addWidget(m_status, 1);
    bottom->addWidget(m_aboutButton);
    bottom->addWidget(m_closeButton);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_list, 1);
    layout->addLayout(bottom);
    resize(700, 320);
    fitColumnsToRows(0, -1);

    connect(&m_controller, &MonitorController::stateChanged, this, &BeaconwatchDialog::showState);
    showState();
}

BeaconwatchDialog::~BeaconwatchDialog()
{
    // Posts that arrive from now on are refused instead of reaching a half-destroyed window.
    m_registration.reset();
}

QString BeaconwatchDialog::statusLine() const
{
    return m_status->text();
}

void BeaconwatchDialog::fitColumnsToRows(int first, int last)
{
    // Only widens: a width the user dragged larger stays, and a row that goes does not make
    // the others jump. The last column stretches to the window and is left to it.
    const QAbstractItemModel& model = m_controller.model();
    // Measured by the view's own delegate, so the width is what the cell needs unelided.
    QStyleOptionViewItem option;
    option.initFrom(m_list->viewport());
    option.font = m_list->font();
    option.fontMetrics = QFontMetrics(option.font);
    for (int column = 0; column + 1 < model.columnCount(); ++column) {
        int wanted = m_list->horizontalHeader()->sectionSizeHint(column);
        for (int row = first; row <= last; ++row)
            wanted = std::max(wanted, m_list->itemDelegate()->sizeHint(option, model.index(row, column)).width());
        if (wanted > m_list->columnWidth(column))
            m_list->setColumnWidth(column, wanted);
    }
}

void BeaconwatchDialog::showState()
{
    // The status line names the host, which may be any text.
    desktop::setPlainText(*m_status, m_controller.statusText());
    m_list->setEnabled(m_controller.connected());
}

bool BeaconwatchDialog::event(QEvent* event)
{
    return desktop::dispatchAppMessage(event, *this) || QDialog::event(event);
}

void BeaconwatchDialog::onAppMessage(UINT msg, WPARAM wParam, LPARAM lParam)
{
    DESKTOP_ASSERT_UI_THREAD();
    if (msg == kMsgConnection) {
        m_controller.onConnectionState(wParam != 0);
    } else if (msg == kMsgAdvert && lParam != 0) {
        // lParam is the address of the advert the message holds a counted reference to.
        m_controller.onNotification(wParam, *reinterpret_cast<const util::VLAdvert*>(lParam));
    }
}

void BeaconwatchDialog::showAbout()
{
    DESKTOP_ASSERT_UI_THREAD();
    AboutDialog about(this);
    about.exec();
}

} // namespace beaconwatch
