/* The programs' own options that the windowing toolkit would take for itself, kept from it.
 * The toolkit reads the command line when the application object is made and takes its
 * options in both the "-name" and the "--name" form; its X11 platform takes "--display NAME"
 * as the X server to connect to (and ends the program when none answers), where the Projector
 * means its monitor. Such words stand in under a name the toolkit does not know while the
 * application object is made, and come back afterwards; the toolkit's single-dash forms
 * ("-display :1") stay its own. Any thread; no state. */
#ifndef TRELLIS_INTERNAL_TOOLKITOPTIONS_H
#define TRELLIS_INTERNAL_TOOLKITOPTIONS_H

#include <vector>

namespace trellis::internal {

/* Replaces, in the words after the program name (words[1] on), each program option the
 * toolkit would take with a stand-in. Returns the words replaced, in order. */
std::vector<char*> hideProgramOptions(std::vector<char*>& words);

/* Puts the hidden words back into the first count words, which the toolkit left in their
 * order after taking its own. */
void restoreProgramOptions(char** words, int count, const std::vector<char*>& hidden);

} // namespace trellis::internal

#endif
