// BeaconwatchDialog: assembles the monitor's widgets and hands the reader's messages to the
// controller.
#include "beaconwatchdialog.h"

#include <Beaconwatch/aboutdialog.h>
#include <Beaconwatch/monitormessages.h>
#include <Beaconwatch/programicon.h>

#include <Hearth/advert.h>
#include <desktop/threadcheck.h>

#include <QAction>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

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
    // Every column fits its header and its contents, as rows come and go.
    m_list->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    m_list->horizontalHeader()->setStretchLastSection(true);
    m_list->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);

    m_aboutAction = new QAction(QStringLiteral("&About this software..."), this);
    connect(m_aboutAction, &QAction::triggered, this, &BeaconwatchDialog::showAbout);
    m_list->setContextMenuPolicy(Qt::ActionsContextMenu);
    m_list->addAction(m_aboutAction);

    m_status = new QLabel(this);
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

void BeaconwatchDialog::showState()
{
    m_status->setText(m_controller.statusText());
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
