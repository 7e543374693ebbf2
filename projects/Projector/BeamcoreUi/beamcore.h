/* Beamcore: the projection library's object, theBeamcore, with the three modal dialogs through
 * which users edit projection values. Each returns the dialog's result: 1 (OK) or 2 (Cancel);
 * the value passed in changes only on OK. Loading the library also hands the toolkit's colour
 * names to the display values (beamcore::setColorNameReader).
 * The GUI thread. */
#ifndef BEAMCOREUI_BEAMCORE_H
#define BEAMCOREUI_BEAMCORE_H

#include <QStringList>

#include <Beamcore/displayfont.h>
#include <Beamcore/displaytransition.h>
#include <vellrt/vlstring.h>

class QWidget;

inline constexpr int BEAMCORE_IDOK = 1;
inline constexpr int BEAMCORE_IDCANCEL = 2;

class Beamcore {
public:
    // The "Select Font" dialog; mode 1 is the Alert region's form (background colour
    // editable), 2 the form of the Presenter's formats (alignment too).
    int dlgEditFont(DisplayFont& font, int mode, QWidget* parent = nullptr);
    // The "Select Transition" dialog.
    int dlgEditTransition(DisplayTransition& transition, QWidget* parent = nullptr);
    // An open-file dialog for an existing image; on OK the chosen full path goes into path.
    int dlgSelectImage(vell::VLString& path, QWidget* parent = nullptr);

    // The image dialog's filters, in order ("label (patterns)").
    static QStringList imageFilters();
};

extern Beamcore theBeamcore;

#endif
