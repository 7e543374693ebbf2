/* The Reelcast program's entry: --help, then the application. Exit codes: 0 done (also after
 * --help), 1 the window could not be made. */
#ifndef REELCAST_REELCASTMAIN_H
#define REELCAST_REELCASTMAIN_H

namespace reelcast {

int reelcastMain(int argc, char** argv);

} // namespace reelcast

#endif
