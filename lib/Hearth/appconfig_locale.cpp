// The user's locale as the configuration object needs it: date, time and currency facts from
// the core runtime's locale, and the locale names that resource folders are named after.
#include <Hearth/appconfig_p.h>

#include <vellrt/vlfile.h>

#include <clocale>
#include <cstdlib>

namespace util::detail {

using vell::VLString;

namespace {

// The first variable that is set and not empty wins, so LC_ALL overrides LC_MESSAGES, and that
// overrides LANG. An empty value counts as unset.
std::string environmentLocale()
{
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(name);
        if (value && *value)
            return value;
    }
    return std::string();
}

// LANG= from the machine's locale settings; "" when none says so.
std::string systemLocale()
{
    // The first file with a LANG= line decides, even if its value is empty. A file that can't be
    // opened or has no such line passes the search on.
    for (const char* path : {"/etc/locale.conf", "/etc/default/locale"}) {
        vell::VLTextFile file;
        if (file.open(path) != VL_STATUS_SUCCESS)
            continue;
        VLString line;
        while (file.readLine(line)) {
            line = line.trimmed();
            if (!line.startsWith("LANG="))
                continue;
            std::string value = line.mid(5).toUtf8();
            // Strips one matching pair of double quotes. The size test keeps a lone quote from
            // being taken as both ends.
            if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
                value = value.substr(1, value.size() - 2);
            return value;
        }
    }
    return std::string();
}

uint32_t fnv1a(const std::string& text)
{
    uint32_t hash = 2166136261u;
    for (unsigned char c : text) {
        hash ^= c;
        hash *= 16777619u;
    }
    // Id 0 marks the empty locale, so a real code must never hash to it.
    return hash == 0 ? 1 : hash;
}

bool isNeutralLocale(const std::string& name)
{
    return name.empty() || name == "C" || name == "POSIX" || name.rfind("C.", 0) == 0;
}

} // namespace

VLResourceLocale resourceLocaleFrom(const std::string& localeName)
{
    VLResourceLocale locale;
    if (isNeutralLocale(localeName))
        return locale;
    // Cuts encoding and modifier: "sr_RS.UTF-8@latin" gives "sr_RS". With neither present,
    // find_first_of returns npos and the whole name stays.
    const std::string code = localeName.substr(0, localeName.find_first_of(".@"));
    if (code.empty())
        return locale;
    locale.code = VLString(code);
    // A code without "_" is its own language name, since npos again keeps the whole text.
    locale.name = VLString(code.substr(0, code.find('_')));
    // Hashing the shortened code gives "en_GB" and "en_GB.UTF-8" the same id.
    locale.id = fnv1a(code);
    return locale;
}

AppLocaleFacts localeFactsFrom(const vell::VLLocale& locale)
{
    AppLocaleFacts facts;
    if (isNeutralLocale(locale.name().toUtf8()))
        return facts;
    switch (locale.dateOrder()) {
    case vell::VLLocale::OrderMonthDayYear: facts.dateOrderCode = "0"; break;
    case vell::VLLocale::OrderDayMonthYear: facts.dateOrderCode = "1"; break;
    case vell::VLLocale::OrderYearMonthDay: facts.dateOrderCode = "2"; break;
    default: break;
    }
    facts.dateSeparator = locale.dateSeparator();
    facts.timeSeparator = locale.timeSeparator();
    facts.currencySymbol = locale.currencySymbol();
    for (int month = 1; month <= 12; ++month)
        facts.monthNames.add(locale.monthName(month));
    return facts;
}

AppLocaleFacts readAppLocaleFacts()
{
    AppLocaleFacts facts = localeFactsFrom(vell::VLLocale());
    const std::string userName = environmentLocale();
    // A null second argument only queries the locale. A process that never called setlocale is
    // still in "C", so the environment's name stands in. The result is copied because later
    // setlocale calls may overwrite the returned buffer.
    const char* processMessages = std::setlocale(LC_MESSAGES, nullptr);
    const std::string currentName = processMessages && !isNeutralLocale(processMessages)
                                        ? std::string(processMessages) : userName;
    facts.current = resourceLocaleFrom(currentName);
    facts.user = resourceLocaleFrom(userName);
    facts.system = resourceLocaleFrom(systemLocale());
    return facts;
}

} // namespace util::detail
