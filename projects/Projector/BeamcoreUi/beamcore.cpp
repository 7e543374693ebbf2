// The projection library's object and its dialogs.
#include "beamcore.h"

#include <QFileDialog>

#include <Beamcore/displaycolor.h>
#include <Trellis/colors.h>

#include "fontdialog.h"
#include "transitiondialog.h"

namespace {

// Adapter with the signature setColorNameReader expects; defaultColor is passed on to the
// toolkit's lookup.
beamcore::Color readColorName(const vell::VLString& name, beamcore::Color defaultColor)
{
    return GetColorByName(name, defaultColor);
}

// Display fonts read from files and messages may name colours; the names live in the toolkit.
const bool kColorNamesInstalled = [] {
    // Runs as the initialiser of a namespace-scope constant, so no caller has to install the
    // reader; the returned true only gives that constant a value.
    beamcore::setColorNameReader(&readColorName);
    return true;
}();

// Anything but Accepted counts as cancel: QDialog::Rejected, which is 0, becomes 2.
int resultOf(int dialogCode)
{
    return dialogCode == QDialog::Accepted ? BEAMCORE_IDOK : BEAMCORE_IDCANCEL;
}

} // namespace

Beamcore theBeamcore;

int Beamcore::dlgEditFont(DisplayFont& font, int mode, QWidget* parent)
{
    (void)kColorNamesInstalled;
    FontDialog dialog(font, mode, parent);
    // exec() blocks in its own event loop until the dialog closes, so font must stay alive
    // throughout.
    return resultOf(dialog.exec());
}

int Beamcore::dlgEditTransition(DisplayTransition& transition, QWidget* parent)
{
    TransitionDialog dialog(transition, parent);
    return resultOf(dialog.exec());
}

// Order matters: the dialog starts on the first filter, which covers all four formats.
QStringList Beamcore::imageFilters()
{
    // Qt reads the patterns from the parentheses, separated by blanks.
    return {QStringLiteral("Supported Images (*.png *.jpg *.gif *.bmp)"), QStringLiteral("PNG Images (*.png)"),
            QStringLiteral("JPG Images (*.jpg)"), QStringLiteral("GIF Images (*.gif)"),
            QStringLiteral("BMP Images (*.bmp)")};
}

int Beamcore::dlgSelectImage(vell::VLString& path, QWidget* parent)
{
    QFileDialog dialog(parent);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setNameFilters(imageFilters());
    if (!path.isEmpty())
        dialog.selectFile(QString::fromStdU16String(path.utf16()));
    // An accepted dialog with no selection also counts as cancel, so constFirst() below never
    // meets an empty list and path stays unchanged.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return BEAMCORE_IDCANCEL;
    path = vell::VLString(dialog.selectedFiles().constFirst().toStdU16String());
    return BEAMCORE_IDOK;
}
