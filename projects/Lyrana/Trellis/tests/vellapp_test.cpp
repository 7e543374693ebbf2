// The application base: the main application object, start-up values, single-instance names,
// the help lookup, document updates and the message pump.
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <Hearth/appconfig.h>
#include <Hearth/productvalues.h>
#include <Trellis/internal/exclusionname.h>
#include <Trellis/internal/toolkitoptions.h>
#include <Trellis/vellapp.h>
#include <desktop/testing/qtapptest.h>

namespace {

using vell::VLString;

// Runs the application base against recording subclasses of the configuration, the application and
// the document, which note calls instead of opening viewers or message boxes. Most tests build
// such a configuration over a temporary folder, pass it to an application object and compare what
// was recorded. Start-up identity, help lookup, option hiding, lock names, document updates and
// idle processing are covered this way. The application objects share one static main pointer, and
// one test changes an environment variable, so both must be put back.
class VellAppTest : public desktop::testing::QtAppTest {};

/* A configuration over a program folder, with the help viewer replaced by a record. */
class RecordingConfig : public util::VLAppConfig {
public:
    explicit RecordingConfig(const VLString& programDir) : VLAppConfig(VLString(), programDir)
    {
        // The name and the 3 and 4 come back in the application id as "Prog.v3.4". No title is set
        // here, so a test that needs one adds it.
        setProgramInfo(util::VLAppInfo(1, 2, VLString("Prog"), 3, 4));
        setProductInfo(util::VLAppInfo(5, 6, VLString("Suite"), 1, 0));
        setProductValue(VLString(util::PRODUCT_PACKAGE), vell::VLValue(VLString("pkg")));
    }
    // Records the name even if the file is missing, so after a failed search shown holds the last
    // name tried.
    bool showHelp(const VLString& name) override
    {
        shown = name;
        return !getHelpPath(name).isEmpty();
    }
    VLString shown;
};

class RecordingApp : public CVellApp {
public:
    using CVellApp::CVellApp;
    void ShowMessage(const VLString& text, UINT flags) override
    {
        message = text;
        messageFlags = flags;
    }
    bool CreateDocTemplates() override { return templatesOk; }
    // Asks for more idle time at counts 0 and 1 and stops at 2, so one complete idle round leaves
    // idleCalls at 3.
    bool OnIdle(long count) override
    {
        idleCalls = count + 1;
        return count < 2;
    }
    VLString message;
    UINT messageFlags = 0;
    bool templatesOk = true;
    long idleCalls = 0;
};

TEST_F(VellAppTest, FirstMainObjectIsTheMainApplication)
{
    // The pointer is static, so an application left over from another test would break everything
    // below.
    ASSERT_EQ(CVellApp::m_pMainApp, nullptr);
    {
        CVellApp first(nullptr, true);
        EXPECT_EQ(CVellApp::m_pMainApp, &first);
        EXPECT_TRUE(first.isMainApp());
        {
            // A second object asking to be the main one does not displace the first, and its
            // destruction must not clear the pointer either.
            CVellApp second(nullptr, true);
            EXPECT_FALSE(second.isMainApp());
            EXPECT_EQ(CVellApp::m_pMainApp, &first);
        }
        EXPECT_EQ(CVellApp::m_pMainApp, &first);
        CVellApp library(nullptr, false);
        EXPECT_EQ(CVellApp::m_pMainApp, &first);
    }
    // Destroying the main object clears the pointer, so a later one can take the role.
    EXPECT_EQ(CVellApp::m_pMainApp, nullptr);
}

TEST_F(VellAppTest, KeepsTheCommandLineAndTheOneApplicationObject)
{
    char program[] = "prog";
    char file[] = "song one.xml";
    char option[] = "--live";
    char* argv[] = {program, file, option, nullptr};
    int argc = 3;
    CVellApp app(nullptr, false);
    EXPECT_EQ(static_cast<QCoreApplication*>(app.createApplication(argc, argv)), QCoreApplication::instance());
    // The program's own name is dropped, and a word containing a space stays whole.
    EXPECT_EQ(app.commandLine(), (QStringList{QStringLiteral("song one.xml"), QStringLiteral("--live")}));
}

// The toolkit's X11 platform would take "--display 2" as the X server's name; the toolkit
// itself is given a stand-in, takes its own options ("-display :5", "-name n" here, as it
// does), and the program's words come back in their places.
TEST_F(VellAppTest, TheProgramsDisplayOptionIsKeptFromTheToolkit)
{
    // Separate writable arrays give every word its own address. The comparison of hidden words is
    // by pointer, so it tells the two equal "--display" words apart.
    char program[] = "Projector", display[] = "--display", two[] = "2", xDisplay[] = "-display", server[] = ":5",
         name[] = "-name", n[] = "n", port[] = "--port", number[] = "13000", again[] = "--display", one[] = "1";
    std::vector<char*> words{program, display, two, xDisplay, server, name, n, port, number, again, one, nullptr};
    const std::vector<char*> hidden = trellis::internal::hideProgramOptions(words);
    EXPECT_EQ(hidden, (std::vector<char*>{display, again}));
    // Skips the program name at the front and the null pointer at the end, which must not be read
    // as text.
    for (size_t i = 1; i + 1 < words.size(); ++i)
        EXPECT_STRNE(words[i], "--display") << i;
    EXPECT_EQ(words[3], xDisplay) << "the toolkit's own form stays";

    // What the toolkit leaves: every word but its own options and their values.
    std::vector<char*> left;
    for (size_t i = 0; i + 1 < words.size(); ++i) {
        // Moving i here and again in the loop header skips an option together with its value: from
        // index 3 the scan goes on at 5.
        if (words[i] == xDisplay || words[i] == name)
            ++i;
        else
            left.push_back(words[i]);
    }
    // The words have moved since they were hidden; the second "--display" went from index 9 to 5.
    // They must therefore be put back by order, not by their old index.
    trellis::internal::restoreProgramOptions(left.data(), int(left.size()), hidden);
    std::vector<std::string> restored(left.begin(), left.end());
    EXPECT_EQ(restored, (std::vector<std::string>{"Projector", "--display", "2", "--port", "13000", "--display", "1"}));
}

TEST_F(VellAppTest, StartUpSetsIdNameAndKey)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    RecordingConfig config{VLString(folder.path().toStdString())};
    // Without a configuration start-up fails.
    RecordingApp none(nullptr, false);
    EXPECT_FALSE(none.InitInstance());

    config.setProductValue(VLString(util::PRODUCT_TITLE), vell::VLValue(VLString("Title")));
    RecordingApp app(&config, false);
    ASSERT_TRUE(app.InitInstance());
    const VLString company = config.getCompanyName();
    EXPECT_EQ(app.GetAppID(), company + ".Title.Prog.v3.4");
    EXPECT_EQ(app.GetAppName(), VLString("Title"));
    EXPECT_EQ(app.GetRegistryKey(), company);
    EXPECT_EQ(QCoreApplication::organizationName().toStdString(), company.toUtf8());

    // Without a title the name is made from the program and product names.
    config.setProductValue(VLString(util::PRODUCT_TITLE), vell::VLValue(VLString()));
    // Running start-up again on the same object picks up the changed configuration, so the name is
    // not fixed by the first run.
    ASSERT_TRUE(app.InitInstance());
    EXPECT_EQ(app.GetAppName(), VLString("Orvanta ProgSuite"));

    // A failure to create the document templates makes the whole start-up fail.
    app.templatesOk = false;
    EXPECT_FALSE(app.InitInstance());
}

TEST(ExclusionName, ComposesTheScopeIntoTheName)
{
    using trellis::internal::ExclusionFacts;
    // The second fact is a 64-bit number, written as 16 hexadecimal digits: 0x100000002 becomes
    // 0000000100000002. Facts that are not known, as in bare, add nothing, not even a dash.
    const ExclusionFacts full{VLString("7"), 0x100000002ull, VLString("d"), VLString("u")};
    const ExclusionFacts bare{};
    struct Case {
        int type;
        const ExclusionFacts* facts;
        const char* expected;
    };
    // The scope number picks the facts to append; a number outside the known ones, such as 9,
    // leaves the name as it is.
    for (const Case& c : {Case{0, &full, "Base"}, Case{1, &full, "Base-7"}, Case{1, &bare, "Base"},
                          Case{2, &full, "Base-0000000100000002"}, Case{2, &bare, "Base"},
                          Case{3, &full, "Base-d-u"}, Case{3, &bare, "Base"}, Case{9, &full, "Base"}}) {
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(trellis::internal::composeExclusionName(VLString("Base"), c.type, *c.facts), VLString(c.expected));
    }
}

TEST(ExclusionName, DesktopScopeFollowsTheLoginSession)
{
    const char* saved = std::getenv("XDG_SESSION_ID");
    // Copied because the pointer from getenv may no longer be valid once setenv changes the
    // variable.
    const std::string old = saved ? saved : "";
    ::setenv("XDG_SESSION_ID", "c42", 1);
    EXPECT_EQ(CVellApp::createExclusionName(VLString("Viewer"), CVellApp::ExclusionDesktop), VLString("Viewer-c42"));
    EXPECT_EQ(CVellApp::createExclusionName(VLString("Viewer"), CVellApp::ExclusionNone), VLString("Viewer"));
    // What follows the dash depends on the login running the test, so only the start is compared.
    const VLString user = CVellApp::createExclusionName(VLString("Viewer"), CVellApp::ExclusionUser);
    EXPECT_TRUE(user.startsWith(VLString("Viewer-")));
    // Tells an unset variable from an empty one, so that the environment ends up as it began.
    if (saved)
        ::setenv("XDG_SESSION_ID", old.c_str(), 1);
    else
        ::unsetenv("XDG_SESSION_ID");
}

TEST_F(VellAppTest, HelpLooksForProgramThenPackage)
{
    struct Case {
        std::vector<const char*> files;
        const char* shown;
    };
    // Each row drops the best remaining candidate, so together they fix the whole order: the
    // program's folder, the program's page, the package's folder, the package's page and last the
    // general index.
    const Case cases[] = {
        {{"Prog/index.html", "Prog.html", "pkg/index.html", "pkg.html"}, "Prog/index.html"},
        {{"Prog.html", "pkg/index.html", "pkg.html"}, "Prog.html"},
        {{"pkg/index.html", "pkg.html"}, "pkg/index.html"},
        {{"pkg.html"}, "pkg.html"},
        {{"index.html"}, "index.html"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown);
        QTemporaryDir folder;
        ASSERT_TRUE(folder.isValid());
        QDir help(folder.filePath(QStringLiteral("help")));
        // Both folders exist in every row, so an empty folder must not count as a match.
        ASSERT_TRUE(help.mkpath(QStringLiteral("Prog")) && help.mkpath(QStringLiteral("pkg")));
        for (const char* name : c.files) {
            QFile file(help.filePath(QString::fromLatin1(name)));
            // Opening for writing is enough to create the file, which closes when it goes out of
            // scope.
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        }
        RecordingConfig config{VLString(folder.path().toStdString())};
        RecordingApp app(&config, false);
        EXPECT_TRUE(app.OnAppHelp());
        EXPECT_EQ(config.shown, VLString(c.shown));
        EXPECT_TRUE(app.message.isEmpty());
    }
}

TEST_F(VellAppTest, MissingHelpIsReported)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    RecordingConfig config{VLString(folder.path().toStdString())};
    RecordingApp app(&config, false);
    EXPECT_FALSE(app.OnAppHelp());
    // The general index is the last candidate, so its name shows that the search ran to the end.
    EXPECT_EQ(config.shown, VLString("index.html"));
    EXPECT_EQ(app.message, VLString("Help file not found"));
    EXPECT_EQ(app.messageFlags, MB_ICONWARNING);

    // With no configuration there is nothing to search, and the call fails without a message.
    RecordingApp noConfig(nullptr, false);
    EXPECT_FALSE(noConfig.OnAppHelp());
    EXPECT_TRUE(noConfig.message.isEmpty());
}

struct RecordingDocument : CVellDocument {
    void UpdateAllViews(void* skipView, LPARAM hint, void* hintObject) override
    {
        calls.push_back({skipView, hint, hintObject});
    }
    // Keeps the three arguments of one call, so the test can check both their values and the
    // number of calls.
    struct Call {
        void* skip;
        LPARAM hint;
        void* object;
    };
    std::vector<Call> calls;
};

TEST_F(VellAppTest, UpdatesEveryDocumentOfEveryTemplate)
{
    // Declared before the application, so the documents outlive the templates it owns.
    RecordingDocument a;
    RecordingDocument b;
    RecordingDocument c;
    auto first = std::make_unique<CVellDocTemplate>();
    first->AddDocument(&a);
    first->AddDocument(&b);
    auto second = std::make_unique<CVellDocTemplate>();
    second->AddDocument(&c);
    second->AddDocument(&b);
    // Without this removal b would be in both templates and be updated twice.
    second->RemoveDocument(&b);
    CVellApp app(nullptr, false);
    app.AddDocTemplate(std::move(first));
    app.AddDocTemplate(std::move(second));
    // Only the addresses of these two matter; they must reach every document unchanged.
    int view = 0;
    int object = 0;
    app.UpdateAllViews(&view, 77, &object);
    for (RecordingDocument* document : {&a, &b, &c}) {
        // Stops here on a wrong count, since the lines below read the first call.
        ASSERT_EQ(document->calls.size(), 1u);
        EXPECT_EQ(document->calls[0].skip, &view);
        EXPECT_EQ(document->calls[0].hint, 77);
        EXPECT_EQ(document->calls[0].object, &object);
    }
}

TEST_F(VellAppTest, MessagePumpRunsWaitingEventsThenIdleWork)
{
    RecordingApp app(nullptr, false);
    bool ran = false;
    QTimer::singleShot(0, QCoreApplication::instance(), [&] { ran = true; });
    QMetaObject::invokeMethod(QCoreApplication::instance(), [&] { ran = true; }, Qt::QueuedConnection);
    app.DoMessageProcessing();
    EXPECT_TRUE(ran);
    // Idle work goes on until OnIdle returns false, which takes the counts 0, 1 and 2.
    EXPECT_EQ(app.idleCalls, 3);

    app.SetHelpFile(VLString("/opt/help.html"), true);
    EXPECT_EQ(app.GetHelpFile(), VLString("/opt/help.html"));
    EXPECT_TRUE(app.IsHtmlHelp());
    app.AddToRecentFileList(VLString("/a"));
    EXPECT_TRUE(app.recentFiles().isEmpty()); // no recent-file list kept
    // Size 2 with the paths below: /a, then /b /a, then /a moves back to the front, then /c pushes
    // out /b. A repeated path moves up instead of appearing twice.
    app.SetRecentFileListSize(2);
    for (const char* path : {"/a", "/b", "/a", "/c"})
        app.AddToRecentFileList(VLString(path));
    EXPECT_EQ(app.recentFiles(), (QStringList{QStringLiteral("/c"), QStringLiteral("/a")}));
}

} // namespace
