// AboutDialog: the monitor's About box.
#include "aboutdialog.h"

#include <Beaconwatch/programicon.h>

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

namespace beaconwatch {

// Builds the whole box in the constructor: the child widgets are made first, then a two-column
// grid places them. The parent given to each widget makes Qt delete it with the dialog, so there
// is nothing to free here.
AboutDialog::AboutDialog(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("About Beaconwatch"));
    auto* icon = new QLabel(this);
    icon->setPixmap(programIcon().pixmap(32, 32));
    auto* version = new QLabel(QString::fromLatin1(kVersionLine), this);
    auto* purpose = new QLabel(
        QStringLiteral("Shows the services the discovery service knows about, as they come and go."), this);
    purpose->setWordWrap(true);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    // OK is the only button, so accepted is the only signal to wire up.
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);

    auto* layout = new QGridLayout(this);
    // The icon spans rows 0 and 1, beside both texts.
    layout->addWidget(icon, 0, 0, 2, 1, Qt::AlignTop);
    layout->addWidget(version, 0, 1);
    layout->addWidget(purpose, 1, 1);
    layout->addWidget(buttons, 2, 0, 1, 2);
    layout->setColumnStretch(1, 1);
    setMinimumWidth(300);
}

} // namespace beaconwatch
