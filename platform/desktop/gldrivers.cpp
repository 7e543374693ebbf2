// The GL driver libraries kept loaded until the process ends.
#include "gldrivers.h"

#include <dlfcn.h>
#include <link.h>

#include <string>
#include <string_view>
#include <vector>

namespace desktop {

namespace {

bool isGlDriver(std::string_view path)
{
    const size_t slash = path.rfind('/');
    const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    return name.ends_with("_dri.so") || name.starts_with("libGLX_") || name.starts_with("libEGL_");
}

} // namespace

int keepGlDriversLoaded()
{
    std::vector<std::string> drivers;
    ::dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* data) {
            if (info->dlpi_name && isGlDriver(info->dlpi_name))
                static_cast<std::vector<std::string>*>(data)->emplace_back(info->dlpi_name);
            return 0;
        },
        &drivers);
    int kept = 0;
    for (const std::string& driver : drivers) {
        // Only a library that is loaded already: its reference is taken and never given back,
        // and no dlclose unloads it any more.
        if (::dlopen(driver.c_str(), RTLD_LAZY | RTLD_NOLOAD | RTLD_NODELETE))
            ++kept;
    }
    return kept;
}

} // namespace desktop
