/* BeaconwatchDialog: the monitor's window ("Tessel Monitor"): the list of adverts, the status
 * line, "About..." and "Close". It receives the reader's application messages
 * (monitormessages.h) through the live-window registry and forwards them to its controller;
 * the list is enabled only while the reader is connected. About is also on the list's context
 * menu. Columns can be dragged to any width and widen to fit the rows that arrive.
 *
 * Threads: the UI thread only. Other threads know the window by windowId() and post to it. */
#ifndef BEACONWATCH_BEACONWATCHDIALOG_H
#define BEACONWATCH_BEACONWATCHDIALOG_H

#include <Beaconwatch/controllers/monitorcontroller.h>

#include <desktop/appmessage.h>
#include <desktop/windowregistry.h>
#include <vellrt/vlstring.h>

#include <QDialog>

class QAction;
class QLabel;
class QPushButton;
class QTableView;

namespace beaconwatch {

class BeaconwatchDialog : public QDialog, public desktop::AppMessageReceiver {
    Q_OBJECT

public:
    // host is the service the reader watches (for the status line).
    explicit BeaconwatchDialog(const vell::VLString& host, QWidget* parent = nullptr);
    ~BeaconwatchDialog() override;

    desktop::WindowId windowId() const noexcept { return m_registration.id(); }
    MonitorController& controller() noexcept { return m_controller; }
    const QTableView& list() const noexcept { return *m_list; }
    QString statusLine() const;
    QAction& aboutAction() noexcept { return *m_aboutAction; }

    void onAppMessage(UINT msg, WPARAM wParam, LPARAM lParam) override;

public slots:
    // Opens the About box modally.
    void showAbout();

protected:
    bool event(QEvent* event) override;

private:
    void showState();
    // Widens the columns that the texts of rows first..last do not fit.
    void fitColumnsToRows(int first, int last);

    MonitorController m_controller;
    QTableView* m_list = nullptr;
    QLabel* m_status = nullptr;
    QPushButton* m_aboutButton = nullptr;
    QPushButton* m_closeButton = nullptr;
    QAction* m_aboutAction = nullptr;
    // Last member: the window leaves the registry before anything else of it is torn down.
    desktop::WindowRegistration m_registration{this};
};

} // namespace beaconwatch

#endif
