// Profile names as file names: the checks and the first free name.
#include "profilenaming.h"

#include <vellrt/vlfile.h>

using vell::VLString;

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
    if (name[0] == u'.')
        return "A name cannot start with \".\".";
    for (int i = 0; i < name.length(); ++i) {
        if (name[i] < 0x20 || name[i] == 0x7F)
            return "A name cannot contain control characters.";
    }
    return VLString();
}

VLString freeProfilePath(const VLString& folder, const VLString& name)
{
    VLString path = vell::VLFilename::concatPaths(folder, name + ".sdp");
    for (int n = 2; vell::VLFileInfo::exists(path); ++n)
        path = vell::VLFilename::concatPaths(folder, name + "-" + VLString::number(n) + ".sdp");
    return path;
}
