/* Text conversion between the suite's VLString and Qt's QString: both hold UTF-16, so code
 * units and offsets carry over unchanged. Any thread. */
#ifndef TRELLIS_QTEXT_H
#define TRELLIS_QTEXT_H

#include <QString>

#include <vellrt/vlstring.h>

namespace trellis {

inline QString toQString(const vell::VLString& text)
{
    return QString(reinterpret_cast<const QChar*>(text.data()), text.length());
}

inline vell::VLString toVLString(const QString& text)
{
    return vell::VLString(reinterpret_cast<const char16_t*>(text.utf16()), size_t(text.size()));
}

} // namespace trellis

#endif
