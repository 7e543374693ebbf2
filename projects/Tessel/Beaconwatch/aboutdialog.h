/* AboutDialog: the monitor's About box ("About Beaconwatch"): the program icon, its name and
 * version, a line on what it does, and "OK". The UI thread only. */
#ifndef BEACONWATCH_ABOUTDIALOG_H
#define BEACONWATCH_ABOUTDIALOG_H

#include <QDialog>

namespace beaconwatch {

class AboutDialog : public QDialog {
    Q_OBJECT

public:
    static constexpr const char* kVersionLine = "Beaconwatch, Version 1.0";

    explicit AboutDialog(QWidget* parent = nullptr);
};

} // namespace beaconwatch

#endif
