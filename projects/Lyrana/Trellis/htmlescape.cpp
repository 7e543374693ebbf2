// Escaping outside text for the HTML subset.
#include "htmlescape.h"

#include <Trellis/qtext.h>

// Copies the text in one pass, putting an entity in place of each markup character, so the "&" of
// an inserted entity is not escaped again. The VLString overload converts to QString, runs this
// one and converts back.
QString htmlEscape(const QString& text)
{
    QString escaped;
    escaped.reserve(text.size());
    for (const QChar c : text) {
        switch (c.unicode()) {
        case u'&':
            escaped += QStringLiteral("&amp;");
            break;
        case u'<':
            escaped += QStringLiteral("&lt;");
            break;
        case u'>':
            escaped += QStringLiteral("&gt;");
            break;
        case u'"':
            escaped += QStringLiteral("&quot;");
            break;
        default:
            escaped += c;
        }
    }
    return escaped;
}

vell::VLString htmlEscape(const vell::VLString& text)
{
    return trellis::toVLString(htmlEscape(trellis::toQString(text)));
}
