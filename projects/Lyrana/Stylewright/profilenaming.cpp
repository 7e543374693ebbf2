// Profile names as file names: the checks and the first free name.
#include "profilenaming.h"

#include <vellrt/vlfile.h>

using vell::VLString;

// Checks a profile name and builds the candidate paths for its file; the first rule broken decides
// the message, and the path builder does not check the name itself.
VLString profileNameProblem(const VLString& name)
{
    if (name.isEmpty())
        return "Please enter a name.";
    if (name.find(u' ') >= 0)
        return "A name cannot contain blanks.";
    if (name.find(u'/') >= 0)
        return "A name cannot contain \"/\".";
    if (name.contains(".."))
        return "A name cannot contain \"..\".";
    // The empty name was turned away above, so there is a first character to read.
    if (name[0] == u'.')
        return "A name cannot start with \".\".";
    for (int i = 0; i < name.length(); ++i) {
        if (name[i] < 0x20 || name[i] == 0x7F)
            return "A name cannot contain control characters.";
    }
    return VLString();
}

std::function<VLString(int attempt)> newProfilePaths(const VLString& folder, const VLString& name)
{
    // Folder and name are captured by value, so the function may outlive the arguments.
    return [folder, name](int attempt) {
        return vell::VLFilename::concatPaths(
            folder, attempt == 0 ? name + ".sdp" : name + "-" + VLString::number(attempt + 1) + ".sdp");
    };
}
