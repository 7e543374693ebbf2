// Shared pieces of Reelcast's tests: a runtime folder of the tests' own (so instance
// registries never meet a running Projector), an instance registry per test, published
// entries, the application made with the tests' options, and the media commands a recording
// stand-in projector received.
#ifndef REELCAST_TESTS_REELCASTTESTING_H
#define REELCAST_TESTS_REELCASTTESTING_H

#include "stubprojector.h"

#include <Reelcast/reelcast.h>

#include <BeamcoreUi/projectorconfig.h>
#include <Projector/workers/instanceregistry.h>
#include <desktop/testing/qtapptest.h>
#include <desktop/testing/reservedports.h>
#include <vellrt/vlsocket.h>

#include <QTemporaryDir>

#include <cstdlib>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace reeltest {

using vell::VLString;

// One running Projector as its registry shows it: an instance number held and a port published.
struct PublishedEntry {
    projector::InstanceRegistry registry;
    PublishedEntry(const VLString& base, int port) : registry(base)
    {
        EXPECT_EQ(registry.acquire(), VL_STATUS_SUCCESS);
        EXPECT_EQ(registry.publish(port), VL_STATUS_SUCCESS);
    }
};

// The media commands among the requests, in order: "play", "pause", "stop", "forward",
// "reverse", "next", "previous", "volume N", "open PATH"; other requests are left out.
inline std::vector<std::string> mediaCalls(const StubProjector& stub)
{
    static const char* const names[] = {"", "play", "pause", "stop", "forward", "reverse", "next", "previous"};
    std::vector<std::string> calls;
    for (const vell::VLMsg& request : stub.requests()) {
        const uint32_t command = beamcore::commandOf(request.id());
        if (command == beamcore::CMD_MEDIA_OPEN) {
            calls.push_back("open " + request.getString(beamcore::FLD_VALUE).toUtf8());
        } else if (command == beamcore::CMD_MEDIA_COMMAND) {
            const int32_t sub = request.getInt(beamcore::FLD_SUBCOMMAND);
            if (sub == beamcore::MEDIA_VOLUME)
                calls.push_back("volume " + std::to_string(request.getInt(beamcore::FLD_VALUE)));
            else if (sub >= 1 && sub <= 7)
                calls.push_back(names[sub]);
        }
    }
    return calls;
}

class ReelcastTest : public desktop::testing::QtAppTest {
protected:
    static void SetUpTestSuite()
    {
        QtAppTest::SetUpTestSuite();
        static QTemporaryDir runtime;
        ::setenv("XDG_RUNTIME_DIR", runtime.path().toUtf8().constData(), 1);
    }
    void SetUp() override
    {
        static int counter = 0;
        m_base = VLString("ReelcastTest-" + std::to_string(::getpid()) + "-" + std::to_string(++counter));
        theAppConfig().removeRegistryKey(VLString(reelcast::kPositionGroup));
    }

    reelcast::ReelcastOptions options()
    {
        reelcast::ReelcastOptions o;
        o.instanceBase = m_base;
        o.imageFolder = VLString(REELCAST_IMAGE_DIR);
        // Where nothing listened a moment ago: the record made when no Projector could be
        // started finds nobody there.
        o.fallbackPort = desktop::testing::ReservedPorts(1).first();
        o.chooseFile = [this](QWidget*) { return m_chosenFile; };
        return o;
    }
    // An application started as the program starts it (window, then the Projectors).
    std::unique_ptr<reelcast::Reelcast> startApp()
    {
        auto app = std::make_unique<reelcast::Reelcast>(theAppConfig(), options());
        EXPECT_TRUE(app->InitInstance());
        return app;
    }
    // An application whose one record is connected to stub through a registry entry.
    std::unique_ptr<reelcast::Reelcast> startAppWith(StubProjector& stub)
    {
        m_entries.push_back(std::make_unique<PublishedEntry>(m_base, stub.port()));
        auto app = startApp();
        EXPECT_EQ(app->records().size(), 1u);
        EXPECT_TRUE(app->currentProjector() && app->currentProjector()->isConnected());
        return app;
    }

    VLString m_base;
    VLString m_chosenFile;
    std::vector<std::unique_ptr<PublishedEntry>> m_entries;
};

} // namespace reeltest

#endif
