// Reading file dialog filters in the suite's text form.
#include <Cantica/filefilter.h>

namespace cantica {

std::vector<FileFilter> parseFileFilter(const vell::VLString& text)
{
    std::vector<FileFilter> filters;
    const vell::VLStringArray parts = text.split(vell::VLString("|"));
    // The list ends at the first empty description (the closing "||").
    for (int i = 0; i + 1 < parts.size() && !parts[i].isEmpty(); i += 2) {
        FileFilter filter;
        filter.description = parts[i];
        for (const vell::VLString& pattern : parts[i + 1].split(vell::VLString(";"))) {
            const vell::VLString trimmed = pattern.trimmed();
            if (!trimmed.isEmpty())
                filter.patterns.add(trimmed);
        }
        if (filter.patterns.size() > 0)
            filters.push_back(std::move(filter));
    }
    return filters;
}

} // namespace cantica
