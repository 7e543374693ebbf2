/* The Projector program's entry: the command line, then the application. Exit codes: 0 done
 * (also after --help), 1 the program could not start, 2 a refused command line. */
#ifndef PROJECTOR_PROJECTORMAIN_H
#define PROJECTOR_PROJECTORMAIN_H

namespace projector {

int projectorMain(int argc, char** argv);

} // namespace projector

#endif
