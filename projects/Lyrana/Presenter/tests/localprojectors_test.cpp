// The local projectors with a recording launcher and a given monitor list: which programs start
// with which arguments and ports, and how LocalProjectorCount follows the windowed ones.
#include "workertestsupport.h"

#include <Presenter/models/filetypes.h>
#include <Presenter/workers/localprojectors.h>
#include <Presenter/workers/remotedisplaymanager.h>

#include <desktop/monitorlist.h>
#include <desktop/testing/qtapptest.h>

#include <vellrt/vlsocket.h>

#include <QFile>

#include <atomic>
#include <memory>
#include <string>
#include <vector>

using namespace presenter;
using presentertest::WorkerPresenter;
using vell::VLString;

namespace {

using Args = std::vector<std::string>;

class FakeLauncher : public ProcessLauncher {
public:
    struct Launch {
        std::string program;
        Args args;
        std::shared_ptr<std::atomic<bool>> ended;
    };
    std::vector<Launch> launches;

    std::unique_ptr<LaunchedProcess> launch(const VLString& program, const vell::VLStringArray& arguments) override
    {
        Launch launch{program.toUtf8(), {}, std::make_shared<std::atomic<bool>>(false)};
        for (int i = 0; i < arguments.size(); ++i)
            launch.args.push_back(arguments[i].toUtf8());
        launches.push_back(launch);
        return std::make_unique<Process>(launch.ended);
    }

private:
    class Process : public LaunchedProcess {
    public:
        explicit Process(std::shared_ptr<std::atomic<bool>> ended) : m_ended(std::move(ended)) {}
        bool hasEnded() override { return m_ended->load(); }

    private:
        std::shared_ptr<std::atomic<bool>> m_ended;
    };
};

class LocalProjectorsTest : public desktop::testing::QtAppTest {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_folder.isValid());
        // A free loopback port as the base, so the displays never reach a stranger's service.
        vell::VLTcpSocket probe;
        ASSERT_EQ(probe.listen(VLString("127.0.0.1"), 0), VL_STATUS_SUCCESS);
        base = probe.localPort();
        app.store().setRegistryInteger(VLString(Options::kGroup), VLString(LocalProjectors::kBasePortSetting), base);
        manager.setDisplayTimeouts(500, 2000);
    }
    // A projector program in the product's installation folder.
    void installProgram()
    {
        QFile program(m_folder.filePath(QStringLiteral("Projector")));
        ASSERT_TRUE(program.open(QIODevice::WriteOnly));
        program.write("#!/bin/sh\n");
        program.close();
        program.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        app.store().setRegistryString(VLString(LocalProjectors::kInstallKey), VLString(LocalProjectors::kInstallValue),
                                      VLString(m_folder.path().toStdString()), util::VLAppConfig::HiveMachine);
    }
    Args expected(int port, const char* display = nullptr) const
    {
        Args args{"--close-on-disconnect", "--no-advertise", "--port", std::to_string(port)};
        if (display)
            args.insert(args.end(), {"--fullscreen", "--display", display});
        return args;
    }
    int32_t count() { return app.options().localProjectorCount(); }

    QTemporaryDir m_folder;
    WorkerPresenter app;
    RemoteDisplayManager manager{app, app.store()};
    FakeLauncher launcher;
    int base = 0;
};

TEST_F(LocalProjectorsTest, StartUpOpensAProjectorOnTheOtherMonitorAndTheWindowedOnesAgain)
{
    EXPECT_EQ(LocalProjectors(manager, app.store(), launcher).nextPort(), base);
    WorkerPresenter unmoved;
    EXPECT_EQ(LocalProjectors(manager, unmoved.store(), launcher).nextPort(), 13000);

    installProgram();
    const std::vector<CRect> monitors{CRect(0, 0, 1920, 1080), CRect(1920, 0, 3840, 1080)};
    const CRect mainWindow(100, 100, 900, 700);
    {
        LocalProjectors projectors(manager, app.store(), launcher);
        ASSERT_TRUE(projectors.findProjectorProgram());
        projectors.autoStart(monitors, mainWindow);
        ASSERT_EQ(launcher.launches.size(), 1u);
        EXPECT_EQ(launcher.launches[0].program, m_folder.filePath(QStringLiteral("Projector")).toStdString());
        EXPECT_EQ(launcher.launches[0].args, expected(base, "2"));
        // The number names the same monitor in the shared list the projector reads.
        EXPECT_EQ(desktop::monitorOfDisplayNumber(monitors, 2)->left, 1920);
        ASSERT_EQ(manager.activeDisplays().size(), 1u);
        EXPECT_TRUE(manager.activeDisplays()[0]->closeOnExit());
        EXPECT_EQ(manager.activeDisplays()[0]->address(), LocalProjectors::localConnection(base));

        ASSERT_TRUE(projectors.startWindowed());
        EXPECT_EQ(launcher.launches[1].args, expected(base + 1));
        EXPECT_EQ(count(), 1);
    }
    manager.stopAll();
    launcher.launches.clear();
    LocalProjectors again(manager, app.store(), launcher);
    again.findProjectorProgram();
    again.autoStart(monitors, mainWindow);
    ASSERT_EQ(launcher.launches.size(), 2u);
    EXPECT_EQ(launcher.launches[1].args, expected(base + 1));
    EXPECT_EQ(count(), 1); // start-up does not change the count
}

TEST_F(LocalProjectorsTest, TheCountFollowsRemovedAndEndedWindowedProjectors)
{
    installProgram();
    LocalProjectors projectors(manager, app.store(), launcher);
    ASSERT_TRUE(projectors.findProjectorProgram());
    projectors.startWindowed();
    projectors.startWindowed();
    EXPECT_EQ(count(), 2);

    // One ends by itself: the count drops and its row goes.
    launcher.launches[0].ended->store(true);
    projectors.reapEnded();
    EXPECT_EQ(count(), 1);
    ASSERT_EQ(manager.activeDisplays().size(), 1u);
    EXPECT_EQ(manager.activeDisplays()[0]->address().port(), base + 1);

    // The other is removed from its row; its end afterwards is not counted again.
    projectors.remove(LocalProjectors::localConnection(base + 1));
    launcher.launches[1].ended->store(true);
    projectors.reapEnded();
    EXPECT_EQ(count(), 0);
    projectors.remove(LocalProjectors::localConnection(base + 1));
    EXPECT_EQ(count(), 0); // never below 0
}

TEST_F(LocalProjectorsTest, WithoutTheProgramNothingStartsButTheDisplaysWait)
{
    LocalProjectors projectors(manager, app.store(), launcher);
    EXPECT_FALSE(projectors.findProjectorProgram());
    EXPECT_FALSE(projectors.startWindowed());
    EXPECT_EQ(count(), 0);
    projectors.autoStart({CRect(0, 0, 800, 600), CRect(800, 0, 1600, 600)}, CRect(900, 0, 1000, 100));
    EXPECT_TRUE(launcher.launches.empty());
    ASSERT_EQ(manager.activeDisplays().size(), 1u);
    EXPECT_EQ(manager.activeDisplays()[0]->address().port(), base);
}

} // namespace
