/* The monitor's program icon, drawn at the sizes window managers ask for (the same picture
 * as resources/beaconwatch.svg, which the desktop entry uses). The UI thread. */
#ifndef BEACONWATCH_PROGRAMICON_H
#define BEACONWATCH_PROGRAMICON_H

#include <QIcon>

namespace beaconwatch {

QIcon programIcon();

} // namespace beaconwatch

#endif
