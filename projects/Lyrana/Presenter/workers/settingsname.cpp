// Escaping a peer's name for use as a settings group level.
#include <Presenter/workers/settingsname.h>

#include <string>

namespace presenter {

// Rewrites a name one UTF-16 unit at a time, escaping "%" as well so that a literal "%2F" in a
// name cannot pass for an escaped slash.
vell::VLString settingsGroupName(const vell::VLString& name)
{
    if (name.isEmpty())
        return vell::VLString("%00");
    const std::u16string& text = name.utf16();
    std::u16string escaped;
    for (size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        // Neighbours are read from the unescaped text: "a..b" becomes "a%2E%2Eb", while "a.b"
        // stays.
        const bool dotRun = c == u'.' && ((i > 0 && text[i - 1] == u'.') || (i + 1 < text.size() && text[i + 1] == u'.'));
        // Every unit escaped here is below 0x80, so two hex digits hold it completely.
        if (c < 0x20 || c == 0x7F || c == u'%' || c == u'/' || c == u'\\' || dotRun) {
            static constexpr char16_t kDigits[] = u"0123456789ABCDEF";
            escaped.push_back(u'%');
            escaped.push_back(kDigits[(c >> 4) & 0xF]);
            escaped.push_back(kDigits[c & 0xF]);
        } else {
            escaped.push_back(c);
        }
    }
    return vell::VLString(escaped);
}

} // namespace presenter
