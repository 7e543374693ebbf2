// The user setup page and the setup shell: defaults on a clean store, stored overrides, what OK
// saves, refused folders, Cancel, completion in the right hive, an injected write failure, and
// the two programs started for real (help, "setuppid" while running, cleared on SIGTERM).
#include <csignal>
#include <cstdlib>
#include <memory>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <Cantica/songconfig.h>
#include <Trellis/dataexchange.h>
#include <Trellis/qtext.h>
#include <desktop/offscreenapp.h>
#include <desktop/testing/qtapptest.h>
#include <vellrt/vlregistry.h>

#include <SetupShell/setupstore.h>
#include <SetupShell/setupwizard.h>

#include "../setupwizardfolders.h"
#include "../usersetter.h"

namespace {

using vell::VLString;
// Runs the setup page and its shell against a scratch registry key, then starts the two finished
// programs as processes. In the first part runUsersetter stands in for the user: a hook catches
// the page, a sheet runner replaces the modal loop, and the test's own function works the controls
// before OK or Cancel is pressed. Results are read straight from the registry, past the store, so
// a fault in the store cannot hide itself. The process tests use the application's real key and
// watch the process id there.
constexpr int kUser = VL_REGISTRY_HIVE_USER;
constexpr int kMachine = VL_REGISTRY_HIVE_MACHINE;

/* A store whose writes of one value fail. */
class FailingStore : public SetupStore {
public:
    FailingStore(const VLString& root, const VLString& failing) : SetupStore(root), m_failing(failing) {}

protected:
    vl_status doWriteString(const VLString& name, const VLString& value, int hive) override
    {
        // Every other name goes through to the real store, so a run meets exactly one kind of
        // failure.
        return name == m_failing ? VL_STATUS_ACCESS_DENIED : SetupStore::doWriteString(name, value, hive);
    }
    vl_status doWriteInteger(const VLString& name, int32_t value, int hive) override
    {
        return name == m_failing ? VL_STATUS_ACCESS_DENIED : SetupStore::doWriteInteger(name, value, hive);
    }

private:
    VLString m_failing;
};

// Gives each test a temporary home folder and empty keys in both hives, and collects the messages
// the setup would show.
class SetupTest : public desktop::testing::QtAppTest {
protected:
    QTemporaryDir home;
    // A key apart from the application's own, because SetUp and TearDown delete it whole.
    VLString root = "Software/SetupTest/Lyrana";
    std::vector<VLString> messages;

    void SetUp() override
    {
        // The default data folder derives from HOME, so the tests stop here if there is no
        // temporary folder to point it at.
        ASSERT_TRUE(home.isValid());
        ::setenv("HOME", home.path().toUtf8().constData(), 1);
        ::setenv("XDG_CONFIG_HOME", (home.path() + QStringLiteral("/.config")).toUtf8().constData(), 1);
        // Cleared before the test as well as after it, since a run that was broken off leaves its
        // values behind.
        vl_registry_removeKey(kUser, root);
        vl_registry_removeKey(kMachine, root);
    }
    void TearDown() override
    {
        vl_registry_removeKey(kUser, root);
        vl_registry_removeKey(kMachine, root);
    }

    VLString userValue(const char* name) { return vl_registry_getString(kUser, root, name, "<none>"); }

    /* Runs the user setup with a sheet driven by act, which returns the button to press. */
    int runUsersetter(SetupStore& store, const std::function<void(SetupWizardFolders&)>& act, bool ok)
    {
        Usersetter app(cantica::theAppConfig(), store);
        app.setMessageSink([this](const VLString& text, UINT) { messages.push_back(text); });
        SetupWizardFolders* page = nullptr;
        // The page is made inside runSetup, so this hook is the way to reach it. It has to run
        // before the sheet runner, which uses the pointer.
        app.setPageHook([&page](SetupWizardFolders& p) { page = &p; });
        app.setSheetRunner([&](SetupWizard& sheet) {
            sheet.show();
            act(*page);
            if (ok)
                sheet.PressOK();
            else
                sheet.PressCancel();
            // A refused OK does not accept the sheet, so it is reported as IDCANCEL, just like a
            // pressed Cancel.
            const bool accepted = sheet.result() == QDialog::Accepted;
            sheet.hide();
            return accepted ? IDOK : IDCANCEL;
        });
        return app.runSetup();
    }
};

// Null when the id is unknown or belongs to another kind of control.
QLineEdit* edit(QWidget* page, int id)
{
    return qobject_cast<QLineEdit*>(GetDlgItem(page, id));
}

QCheckBox* check(QWidget* page, int id)
{
    return qobject_cast<QCheckBox*>(GetDlgItem(page, id));
}

// setText does not send textEdited, the signal the page listens to, so it is sent by hand. Without
// it the page's members would keep the old text.
void type(QWidget* page, int id, const QString& text)
{
    QLineEdit* line = edit(page, id);
    line->setText(text);
    emit line->textEdited(text);
}

TEST_F(SetupTest, ACleanStoreShowsTheDocumentsFolderAndNoOverrides)
{
    SetupStore store(root);
    runUsersetter(
        store,
        [&](SetupWizardFolders& page) {
            // Without a desktop configuration in the temporary home, the documents folder is
            // "Documents" below HOME.
            EXPECT_EQ(edit(&page, 1514)->text(), home.path() + QStringLiteral("/Documents/Lyrana"));
            for (const auto& control : SetupWizardFolders::kOverrides) {
                EXPECT_FALSE(check(&page, control.checkId)->isChecked()) << control.valueName;
                EXPECT_FALSE(edit(&page, control.editId)->isEnabled()) << control.valueName;
                EXPECT_FALSE(GetDlgItem(&page, control.browseId)->isEnabled()) << control.valueName;
            }
        },
        false);
}

TEST_F(SetupTest, AStoredOverrideOpensTicked)
{
    // Only the folder is stored; the tick expected below has to come from the page itself.
    vl_registry_setString(kUser, root, "LogFilesDir", "/var/tmp/logs");
    SetupStore store(root);
    runUsersetter(
        store,
        [&](SetupWizardFolders& page) {
            EXPECT_TRUE(check(&page, 1547)->isChecked());
            EXPECT_TRUE(edit(&page, 1520)->isEnabled());
            EXPECT_EQ(edit(&page, 1520)->text(), QStringLiteral("/var/tmp/logs"));
            // An override without a stored value stays unticked beside the one that has it.
            EXPECT_FALSE(check(&page, 1542)->isChecked());
        },
        false);
}

TEST_F(SetupTest, OkSavesTheFoldersAndRecordsCompletionPerUser)
{
    // Two overrides exist beforehand: the bible folder is unticked below and must vanish, the
    // media folder is not touched and must stay.
    vl_registry_setString(kUser, root, "BibleDatabaseDir", "/old/bibles");
    vl_registry_setString(kUser, root, "MediaDatabaseDir", "/old/media");
    SetupStore store(root);
    const int code = runUsersetter(
        store,
        [&](SetupWizardFolders& page) {
            type(&page, 1514, QStringLiteral("/data/lyrana"));
            // click sends the clicked signal that the page handles; setChecked would change the
            // box without telling the page.
            check(&page, 1542)->click();  // song database: ticked with a folder
            type(&page, 1515, QStringLiteral("/data/songs"));
            check(&page, 1543)->click();  // image database: ticked but empty
            check(&page, 1544)->click();  // bible database: unticked, the edit keeps its text
        },
        true);
    EXPECT_EQ(code, kSetupExitOk);
    struct Expect {
        const char* name;
        const char* value;
    };
    // Covers the main folder and all six overrides, so a value written under a wrong name shows up
    // too.
    const Expect expected[] = {
        {"UserDataDir", "/data/lyrana"},   {"SongDatabaseDir", "/data/songs"}, {"ImageDatabaseDir", "<none>"},
        {"BibleDatabaseDir", "<none>"},    {"MediaDatabaseDir", "/old/media"}, {"LogFilesDir", "<none>"},
        {"DisplayProfilesDir", "<none>"},
    };
    for (const Expect& e : expected)
        EXPECT_EQ(userValue(e.name), VLString(e.value)) << e.name;
    EXPECT_EQ(vl_registry_getInteger(kUser, root, "setupcomplete", 0), 1);
    EXPECT_FALSE(vl_registry_hasValue(kMachine, root, "setupcomplete")) << "per-user folders complete per user";
    // The default of -1 separates a process id that was set back to 0 from one that was never
    // written.
    EXPECT_EQ(vl_registry_getInteger(kMachine, root, "setuppid", -1), 0);
    EXPECT_TRUE(messages.empty());
}

TEST_F(SetupTest, CancelWritesNothingButClearsTheProcessId)
{
    SetupStore store(root);
    // The edit has already reached the page's members, so this shows that Cancel keeps them out of
    // the store.
    const int code = runUsersetter(
        store, [&](SetupWizardFolders& page) { type(&page, 1514, QStringLiteral("/elsewhere")); }, false);
    // Cancelling is a normal end of the setup and not a failure.
    EXPECT_EQ(code, kSetupExitOk);
    EXPECT_EQ(userValue("UserDataDir"), VLString("<none>"));
    EXPECT_FALSE(vl_registry_hasValue(kUser, root, "setupcomplete"));
    EXPECT_EQ(vl_registry_getInteger(kMachine, root, "setuppid", -1), 0);
}

TEST_F(SetupTest, EmptyOrRelativeFoldersAreRefusedOnOk)
{
    struct Case {
        const char* main;
        int tick;
        const char* folder;
    };
    // An empty main folder, a relative one, and a good one with a relative song folder. A tick of
    // 0 leaves the overrides alone; 1542 is the song check box, whose edit is 1515.
    const Case cases[] = {{"", 0, ""}, {"data/lyrana", 0, ""}, {"/data", 1542, "songs"}};
    for (const Case& c : cases) {
        SetupStore store(root);
        bool refused = false;
        runUsersetter(
            store,
            [&](SetupWizardFolders& page) {
                type(&page, 1514, QString::fromUtf8(c.main));
                if (c.tick) {
                    check(&page, c.tick)->click();
                    type(&page, 1515, QString::fromUtf8(c.folder));
                }
                // The refusal is a warning box over the sheet: answer it.
                QTimer::singleShot(0, [&refused] {
                    for (QWidget* w : QApplication::topLevelWidgets()) {
                        if (auto* box = qobject_cast<QDialog*>(w); box && box->isModal() && box->isVisible()) {
                            refused = true;
                            box->reject();
                        }
                    }
                });
            },
            true);
        EXPECT_TRUE(refused) << "main \"" << c.main << "\"";
        // In the third case the main folder is valid but is not written either: one refused folder
        // holds back the whole page.
        EXPECT_EQ(userValue("UserDataDir"), VLString("<none>"));
        EXPECT_FALSE(vl_registry_hasValue(kUser, root, "setupcomplete"));
    }
}

TEST_F(SetupTest, AFailedWriteIsShownAndFailsTheRun)
{
    FailingStore store(root, "UserDataDir");
    // The page is left as it opened, so OK saves the defaults and the main folder's write is the
    // one that fails.
    const int code = runUsersetter(store, [](SetupWizardFolders&) {}, true);
    EXPECT_EQ(code, kSetupExitFailed);
    // An assertion and not an expectation, because the next line reads the first message.
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_TRUE(messages[0].contains("UserDataDir"));
    EXPECT_EQ(vl_registry_getInteger(kMachine, root, "setuppid", -1), 0);
    // The folders were not recorded, so setup is not complete: the next start asks again.
    EXPECT_FALSE(vl_registry_hasValue(kUser, root, "setupcomplete"));
}

TEST_F(SetupTest, BrowseReplacesTheFolderWithTheChoice)
{
    SetupStore store(root);
    Usersetter app(cantica::theAppConfig(), store);
    app.setPageHook([](SetupWizardFolders& page) {
        page.setFolderChooser([](const QString& initial, QString& chosen) {
            // Building on initial proves two things at once: the chooser was given the current
            // folder, and its answer was stored.
            chosen = initial + QStringLiteral("/picked");
            return true;
        });
    });
    app.setSheetRunner([&](SetupWizard& sheet) {
        sheet.show();
        // 1526 is the main folder's browse button, which is enabled without any tick.
        auto* browse = qobject_cast<QPushButton*>(GetDlgItem(sheet.GetPage(0), 1526));
        browse->click();
        sheet.PressOK();
        return sheet.result() == QDialog::Accepted ? IDOK : IDCANCEL;
    });
    EXPECT_EQ(app.runSetup(), kSetupExitOk);
    EXPECT_EQ(userValue("UserDataDir"), trellis::toVLString(home.path() + QStringLiteral("/Documents/Lyrana/picked")));
}

// The site setup has no page: its confirmation stands for the sheet, and completion is the
// machine's.
class MachineSetup : public AppSetup {
public:
    MachineSetup(SetupStore& store)
        : AppSetup(cantica::theAppConfig(), store, {"Lyrana Setup", 1, 1, 3, 100, VL_REGISTRY_HIVE_MACHINE})
    {
    }

protected:
    // Adds nothing, which is why the runner below finds a page count of 0.
    void addPages(SetupWizard&) override {}
};

TEST_F(SetupTest, MachineCompletionGoesToTheMachineHive)
{
    // The order matters: both rounds share one key, and the completion recorded by IDOK would make
    // the IDCANCEL round fail if it came second.
    for (int answer : {IDCANCEL, IDOK}) {
        SetupStore store(root);
        MachineSetup app(store);
        app.setSheetRunner([answer](SetupWizard& sheet) {
            EXPECT_EQ(sheet.GetPageCount(), 0);
            return answer;
        });
        EXPECT_EQ(app.runSetup(), kSetupExitOk);
        EXPECT_EQ(vl_registry_hasValue(kMachine, root, "setupcomplete"), answer == IDOK);
        EXPECT_FALSE(vl_registry_hasValue(kUser, root, "setupcomplete"));
        EXPECT_EQ(vl_registry_getInteger(kMachine, root, "setuppid", -1), 0);
    }
}

// ---- the programs themselves -------------------------------------------------------------------

QString program(const char* name)
{
    return QString::fromUtf8(SUITE_BIN_DIR) + QLatin1Char('/') + QString::fromUtf8(name);
}

// Takes the program's name as its parameter. Unlike SetupTest it prepares no home folder or key,
// so the programs work with the application's own key.
class SetupProgram : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override { desktop::ensureOffscreenApplication(); }
};

TEST_P(SetupProgram, AnswersHelp)
{
    QProcess process;
    process.start(program(GetParam()), {QStringLiteral("--help")});
    ASSERT_TRUE(process.waitForFinished(60000));
    EXPECT_EQ(process.exitCode(), 0);
    EXPECT_TRUE(process.readAllStandardOutput().contains("Usage:"));
}

TEST_P(SetupProgram, PublishesItsProcessIdAndClearsItWhenStopped)
{
    const VLString key = cantica::theAppConfig().getRegistryKey();
    // Drops an id left by an earlier run, so the wait below can only end on what this process
    // writes.
    vl_registry_removeValue(kMachine, key, "setuppid");
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The child has to run without a display as well, and it takes its platform from the
    // environment.
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    process.setProcessEnvironment(env);
    process.start(program(GetParam()), {});
    ASSERT_TRUE(process.waitForStarted(60000));
    const int pid = int(process.processId());
    // Waits for the id itself and not just for the start: the signal should reach a program that
    // has got as far as publishing it.
    ASSERT_TRUE(desktop::processEventsUntil(
        [&] { return vl_registry_getInteger(kMachine, key, "setuppid", 0) == pid; }, 60000));
    ::kill(pid, SIGTERM);
    ASSERT_TRUE(process.waitForFinished(60000));
    // A process killed by an unhandled SIGTERM would count as crashed, so a normal exit shows that
    // the program handled the signal and shut down by itself.
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process.exitCode(), 0);
    // 0 means cleared on the way out; -1 would mean the value had gone altogether.
    EXPECT_EQ(vl_registry_getInteger(kMachine, key, "setuppid", -1), 0);
    EXPECT_FALSE(vl_registry_hasValue(kMachine, key, "setupcomplete"));
}

// Each of the two process tests runs once per program, which makes four runs.
INSTANTIATE_TEST_SUITE_P(BothPrograms, SetupProgram, ::testing::Values("Usersetter", "Sitesetter"));

} // namespace
