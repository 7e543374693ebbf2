// The Reelcast program's entry.
#include "reelcastmain.h"

#include "commandline.h"
#include "reelcast.h"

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
        std::fputs(usageText().c_str(), stdout);
        return 0;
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
