// The Reelcast program's entry.
#include "reelcastmain.h"

#include "commandline.h"
#include "reelcast.h"

#include <vellrt/vlstdstreams.h>
#include <BeamcoreUi/projectorconfig.h>

#include <QStringList>

#include <cstdio>
#include <cstdlib>

namespace reelcast {

int reelcastMain(int argc, char** argv)
{
    QStringList words;
    for (int i = 1; i < argc; ++i)
        words.append(QString::fromLocal8Bit(argv[i]));
    if (parseCommandLine(words).help) {
        // Nothing written (its reader gone, or no room) is no success.
        return vell::writeStandardOutput(usageText().c_str()) ? 0 : 1;
    }
    // The window is placed where it was left: that needs X11, so under a Wayland session use
    // its X server.
    if (std::getenv("WAYLAND_DISPLAY") && !std::getenv("QT_QPA_PLATFORM"))
        ::setenv("QT_QPA_PLATFORM", "xcb", 1);

    Reelcast application(theAppConfig());
    application.createApplication(argc, argv);
    application.setQuitOnClose(true);
    if (!application.InitInstance()) {
        std::fputs("Reelcast: Failed to create window\n", stderr);
        application.ExitInstance();
        return 1;
    }
    return application.Run();
}

} // namespace reelcast
