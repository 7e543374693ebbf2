// Links through the desktop's opener, started as none of the program's.
#include "linkopener.h"

#include <vellrt/vlprocess.h>

#include <QUrl>

namespace desktop {

bool openLink(const QUrl& url)
{
    // A relative one names nothing the opener could find, and one that starts with "-" would be
    // read as an option.
    if (!url.isValid() || url.isRelative()) {
        vl_status_setLastError(VL_STATUS_INVALID_ARGUMENT);
        return false;
    }
    const QByteArray target = url.toEncoded();
    return vell::spawnDetached(kLinkOpenerProgram, {target.toStdString()}) == VL_STATUS_SUCCESS;
}

} // namespace desktop
