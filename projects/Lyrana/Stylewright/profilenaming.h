/* Profile names as file names: a name becomes the name of a ".sdp" file in the profiles folder
 * only when it is clean, and a new profile takes the first free file name. Any thread. */
#ifndef STYLEWRIGHT_PROFILENAMING_H
#define STYLEWRIGHT_PROFILENAMING_H

#include <vellrt/vlstring.h>

#include <functional>

/* Empty when name can be a file name (not empty, no blank, no "/", no "..", no leading ".",
 * no control character); otherwise what is wrong with it. */
vell::VLString profileNameProblem(const vell::VLString& name);

/* The names a new profile's file may take, for SongDisplayProfile::saveToNewFile: folder + "/" +
 * name + ".sdp", then name + "-2", "-3" ... The first that no file holds is taken by the write
 * itself, so that a profile another program saves at once under the same name is never replaced. */
std::function<vell::VLString(int attempt)> newProfilePaths(const vell::VLString& folder, const vell::VLString& name);

#endif
