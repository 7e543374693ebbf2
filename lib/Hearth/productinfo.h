/* The product information file "product.bcf": a flat list of named values in the core
 * runtime's binary configuration-file format (vellrt/vlconfigfile.h documents the bytes),
 * placed beside the program or in its parent folder. No program writes it. Any thread. */
#ifndef HEARTH_PRODUCTINFO_H
#define HEARTH_PRODUCTINFO_H

#include <Basalt/vl_status.h>
#include <vellrt/vlstring.h>
#include <vellrt/vlvalue.h>

#include <vector>

namespace util {

inline constexpr const char* kProductInfoFileName = "product.bcf";

class VLProductInfoFile {
public:
    // "product.bcf" in programDir when it is a file there, else in programDir's parent;
    // "" when neither is.
    static vell::VLString find(const vell::VLString& programDir);

    // Every named value of the file, in file order (a later value of a name follows an
    // earlier one). A missing, unreadable or malformed file gives its status and no values.
    static vl_status read(const vell::VLString& path, std::vector<vell::VLNamedValue>& values);
};

} // namespace util

#endif
