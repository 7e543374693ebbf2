/* Profile names as file names: a name becomes the name of a ".sdp" file in the profiles folder
 * only when it is clean, and a new profile takes the first free file name. Any thread. */
#ifndef STYLEWRIGHT_PROFILENAMING_H
#define STYLEWRIGHT_PROFILENAMING_H

#include <vellrt/vlstring.h>

/* Empty when name can be a file name (not empty, no blank, no "/", no "..", no leading ".",
 * no control character); otherwise what is wrong with it. */
vell::VLString profileNameProblem(const vell::VLString& name);

/* folder + "/" + name + ".sdp"; while that exists, name + "-2", "-3" ... */
vell::VLString freeProfilePath(const vell::VLString& folder, const vell::VLString& name);

#endif
