/* The GL driver at the end of a program. Mesa's driver keeps a few allocations of its own until
 * the process ends, and unloads itself as the toolkit closes its X display (the DRI driver) or
 * as the GL dispatch library is torn down (the vendor library): the leak checker, which runs
 * after both, then finds those allocations in code that is no longer loaded, and can neither
 * name the library they came from nor leave them out by its suppression of the driver.
 * Main thread, before the application object goes. */
#ifndef DESKTOP_GLDRIVERS_H
#define DESKTOP_GLDRIVERS_H

namespace desktop {

/* Keeps the GL driver libraries loaded now (the DRI drivers "*_dri.so" and the GL vendor
 * libraries "libGLX_*" and "libEGL_*") loaded until the process ends. The number it kept;
 * 0 when the program loaded no GL driver. */
int keepGlDriversLoaded();

} // namespace desktop

#endif
