/* Private to the configuration object: what it learns from the user's locale (date order and
 * separators, month names, currency, and the locales that name resource folders). */
#ifndef HEARTH_APPCONFIG_P_H
#define HEARTH_APPCONFIG_P_H

#include <Hearth/resources.h>

#include <vellrt/vllocale.h>
#include <vellrt/vlstring.h>
#include <vellrt/vlstringarray.h>

#include <string>

namespace util::detail {

struct AppLocaleFacts {
    VLResourceLocale current;   // the process's message locale
    VLResourceLocale user;      // the user's environment (LC_ALL, LC_MESSAGES, LANG)
    VLResourceLocale system;    // the machine's default (/etc/locale.conf, /etc/default/locale)
    vell::VLString dateOrderCode;   // "0" M-D-Y, "1" D-M-Y, "2" Y-M-D, "" none known
    vell::VLString dateSeparator;   // "" none known
    vell::VLString timeSeparator;   // "" none known
    vell::VLString currencySymbol;  // "" none known
    vell::VLStringArray monthNames; // January first; empty when none known
};

// The facts of the user's locale. The neutral "C"/"POSIX" locale (also what a locale that is
// not installed falls back to) gives no date, time or currency facts, so that the suite's own
// defaults apply rather than the neutral locale's US conventions.
AppLocaleFacts readAppLocaleFacts();
// The same facts from a given locale (the resource locales stay empty).
AppLocaleFacts localeFactsFrom(const vell::VLLocale& locale);

// A locale as "en_GB.UTF-8@euro" -> code "en_GB", name (its language) "en", id from the code;
// "C", "POSIX", "C.UTF-8" and "" give an empty locale with id 0.
VLResourceLocale resourceLocaleFrom(const std::string& localeName);

} // namespace util::detail

#endif
