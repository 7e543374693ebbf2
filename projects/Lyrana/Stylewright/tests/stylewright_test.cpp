// The display profile program: the rows, the naming of new profiles, Add, Edit and Remove with a
// stand-in wizard and message box over a temporary profiles folder, refused names, failed
// writes, and the program started for real.
#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <unistd.h>

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QWidget>

#include <Cantica/songdisplayprofile.h>
#include <Hearth/appconfig.h>
#include <ListWindow/listdisplayconfig.h>
#include <Trellis/qtext.h>
#include <desktop/offscreenapp.h>
#include <desktop/testing/qtapptest.h>
#include <desktop/wintypes.h>
#include <vellrt/vlatomicfile.h>

#include "../profileentry.h"
#include "../profilenaming.h"
#include "../profileview.h"

namespace {

using cantica::SongDisplayProfile;
using vell::VLString;

class StylewrightTest : public desktop::testing::QtAppTest {
protected:
    QTemporaryDir folder;
    ListDisplayConfig config{"Stylewright/DisplayConfig", 1, false};
    QWidget host;
    std::unique_ptr<ProfileView> view;
    std::vector<VLString> messages;
    int answer = IDYES;

    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        SongDisplayProfile::loadProfileList(trellis::toVLString(folder.path()));
        view = std::make_unique<ProfileView>(config, nullptr, trellis::toVLString(folder.path()));
        view->setMessageBox([this](const VLString& text, UINT) {
            messages.push_back(text);
            return answer;
        });
        view->rebuildRows();
        view->setInitialSize(400, 300);
        host.resize(400, 300);
        ASSERT_TRUE(view->createAt(0, 0, &host));
    }
    void TearDown() override { view.reset(); }

    bool exists(const char* name) const { return QFile::exists(folder.filePath(QString::fromUtf8(name))); }
    /* Selects the shown row of the profile with that name; false when none. */
    bool selectProfile(const VLString& name)
    {
        for (int i = 0; i < view->state().shownCount(); ++i) {
            if (static_cast<ProfileEntry*>(view->state().shownRow(i))->profile()->name() == name) {
                view->state().select(i);
                return true;
            }
        }
        return false;
    }
};

TEST_F(StylewrightTest, RowsShowEveryProfileWithItsCells)
{
    EXPECT_EQ(view->state().shownCount(), SongDisplayProfile::getProfileCount());
    SongDisplayProfile profile;
    ProfileEntry entry(&profile);
    struct Case {
        int transpose;
        int flags;
        const char* chords;
        const char* transposeText;
    };
    const Case cases[] = {{-2, 0x2, "Yes", "-2"}, {0, 0x1, "No", "0"}, {3, 0xF33, "Yes", "3"}};
    for (const Case& c : cases) {
        profile.transpose(c.transpose);
        profile.flags(c.flags);
        entry.textsChanged();
        EXPECT_EQ(entry.getCellText(2), VLString(c.chords));
        EXPECT_EQ(entry.getCellText(3), VLString(c.transposeText));
    }
    EXPECT_EQ(ProfileEntry::getColumnTitle(3), VLString("Transpose"));
}

// Profiles that share a name and a title (the built-in screen and print forms of one profile)
// are told apart by their targets.
TEST_F(StylewrightTest, RowsShowTheTargetsThatTellProfilesOfOneNameApart)
{
    EXPECT_EQ(ProfileEntry::getColumnTitle(4), VLString("Target"));
    std::vector<std::string> largePrint;
    for (int i = 0; i < view->state().shownCount(); ++i) {
        const auto* row = static_cast<ProfileEntry*>(view->state().shownRow(i));
        if (row->profile()->name() == VLString("LyricglassLargePrint")) {
            EXPECT_EQ(row->getCellText(1), VLString("Lyricglass Large Print"));
            largePrint.push_back(row->getCellText(4).toUtf8());
        }
    }
    std::sort(largePrint.begin(), largePrint.end());
    EXPECT_EQ(largePrint, (std::vector<std::string>{"Print", "Viewer"}));

    SongDisplayProfile profile;
    ProfileEntry entry(&profile);
    const std::pair<int, const char*> cases[] = {
        {0, ""},
        {1, "Screen"},
        {3, "Screen, Print"},
        {34, "Print, Viewer"},
        {63, "Screen, Print, Projection, Stagemirror, Editor, Viewer"},
        {64 | 8, "Stagemirror"}, // bits past the known targets are not named
    };
    for (const auto& [type, text] : cases) {
        profile.type(type);
        entry.textsChanged();
        EXPECT_EQ(entry.getCellText(4).toUtf8(), text) << type;
    }
}

TEST_F(StylewrightTest, NewProfilesTakeTheFirstFreeName)
{
    view->setWizardRunner([](SongDisplayProfile&, QWidget*) { return IDOK; });
    const int before = SongDisplayProfile::getProfileCount();
    view->onAdd();
    view->onAdd();
    EXPECT_TRUE(exists("NewProfile.sdp"));
    EXPECT_TRUE(exists("NewProfile-2.sdp"));
    EXPECT_FALSE(exists("NewProfile-3.sdp"));
    EXPECT_EQ(SongDisplayProfile::getProfileCount(), before + 2);
    EXPECT_EQ(view->state().shownCount(), before + 2);
    EXPECT_EQ(view->state().selection(), -1);

    SongDisplayProfile read;
    ASSERT_EQ(read.loadFromFile(trellis::toVLString(folder.filePath(QStringLiteral("NewProfile.sdp")))), VL_STATUS_SUCCESS);
    EXPECT_EQ(read.title(), VLString("New Profile"));
    EXPECT_EQ(read.type(), 3);
    EXPECT_EQ(read.flags(), 0xF33);
}

// Holds every write of a profile file (the bytes going into its temporary file) until the other
// process of a test is writing too, so that both have chosen their file names, or checked them,
// before either publishes its file. Each process names itself with a file in the meeting
// folder and waits (for minutes at most) for the other's.
class WriteMeeting {
public:
    WriteMeeting(const QString& folder, const char* self, const char* other)
        : m_self(QDir(folder).filePath(QString::fromUtf8(self))), m_other(QDir(folder).filePath(QString::fromUtf8(other)))
    {
        vell::VLAtomicFile::systemCalls().write = [this](int fd, const void* data, size_t size) {
            if (!m_met) {
                QFile mark(m_self);
                (void)mark.open(QIODevice::WriteOnly);
                const auto limit = std::chrono::steady_clock::now() + std::chrono::minutes(2);
                while (!QFile::exists(m_other) && std::chrono::steady_clock::now() < limit)
                    std::this_thread::sleep_for(std::chrono::milliseconds(10));
                m_met = QFile::exists(m_other);
            }
            return ::write(fd, data, size);
        };
    }
    ~WriteMeeting() { vell::VLAtomicFile::systemCalls().write = ::write; }
    WriteMeeting(const WriteMeeting&) = delete;
    WriteMeeting& operator=(const WriteMeeting&) = delete;

    bool met() const noexcept { return m_met; }

private:
    QString m_self;
    QString m_other;
    bool m_met = false;
};

// The second Stylewright of the next test, in a process of its own (this program started again):
// it adds a profile named as the wizard leaves it, titled "Second", in the folder its
// environment names, its write held until the first one writes too.
TEST(StylewrightSecondProcess, DISABLED_AddsANewProfile)
{
    desktop::ensureOffscreenApplication();
    const QString folder = qEnvironmentVariable("STYLEWRIGHT_TEST_PROFILES");
    ASSERT_FALSE(folder.isEmpty());
    SongDisplayProfile::loadProfileList(trellis::toVLString(folder));
    ListDisplayConfig config{"Stylewright/DisplayConfig", 1, false};
    ProfileView view(config, nullptr, trellis::toVLString(folder));
    view.setWizardRunner([](SongDisplayProfile& profile, QWidget*) {
        profile.title("Second");
        return IDOK;
    });
    std::vector<VLString> told;
    view.setMessageBox([&](const VLString& text, UINT) {
        told.push_back(text);
        return IDOK;
    });
    const WriteMeeting meeting(qEnvironmentVariable("STYLEWRIGHT_TEST_MEETING"), "second", "first");
    view.onAdd();
    EXPECT_TRUE(meeting.met());
    EXPECT_TRUE(told.empty()) << told.front().toUtf8();
}

// Two Stylewrights add a profile of one name at the same moment, both having found the name
// free: each file takes its name by its own creation, so one gets "NewProfile.sdp", the other
// "NewProfile-2.sdp", and neither is written over.
TEST_F(StylewrightTest, TwoProgramsAddingOneNameKeepBothProfiles)
{
    QTemporaryDir meetingFolder;
    ASSERT_TRUE(meetingFolder.isValid());
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("STYLEWRIGHT_TEST_PROFILES"), folder.path());
    env.insert(QStringLiteral("STYLEWRIGHT_TEST_MEETING"), meetingFolder.path());
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    QProcess second;
    second.setProcessEnvironment(env);
    second.setProcessChannelMode(QProcess::MergedChannels);
    second.start(QCoreApplication::applicationFilePath(),
                 {QStringLiteral("--gtest_filter=StylewrightSecondProcess.DISABLED_AddsANewProfile"),
                  QStringLiteral("--gtest_also_run_disabled_tests")});
    ASSERT_TRUE(second.waitForStarted(60000));
    view->setWizardRunner([](SongDisplayProfile& profile, QWidget*) {
        profile.title("First");
        return IDOK;
    });
    {
        const WriteMeeting meeting(meetingFolder.path(), "first", "second");
        view->onAdd();
        EXPECT_TRUE(meeting.met());
    }
    ASSERT_TRUE(second.waitForFinished(240000));
    EXPECT_EQ(second.exitCode(), 0) << second.readAll().toStdString();
    EXPECT_TRUE(messages.empty());

    std::vector<std::string> titles;
    for (const char* name : {"NewProfile.sdp", "NewProfile-2.sdp"}) {
        SongDisplayProfile read;
        ASSERT_EQ(read.loadFromFile(trellis::toVLString(folder.filePath(QString::fromUtf8(name)))), VL_STATUS_SUCCESS)
            << name;
        titles.push_back(read.title().toUtf8());
    }
    std::sort(titles.begin(), titles.end());
    EXPECT_EQ(titles, (std::vector<std::string>{"First", "Second"}));
    EXPECT_FALSE(exists("NewProfile-3.sdp"));
    // This program's row is the profile of its own file.
    const SongDisplayProfile* mine = SongDisplayProfile::getProfile(SongDisplayProfile::getProfileCount() - 1);
    SongDisplayProfile read;
    ASSERT_EQ(read.loadFromFile(mine->filename()), VL_STATUS_SUCCESS);
    EXPECT_EQ(read.title(), VLString("First"));
}

TEST_F(StylewrightTest, CancellingANewProfileWritesNothing)
{
    view->setWizardRunner([](SongDisplayProfile&, QWidget*) { return IDCANCEL; });
    const int before = SongDisplayProfile::getProfileCount();
    const QStringList files = QDir(folder.path()).entryList(QDir::Files);
    view->onAdd();
    EXPECT_EQ(SongDisplayProfile::getProfileCount(), before);
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files), files);
}

TEST_F(StylewrightTest, EditRewritesTheProfilesFile)
{
    view->setWizardRunner([](SongDisplayProfile& profile, QWidget*) {
        profile.title("Edited Title");
        profile.transpose(-2);
        return IDOK;
    });
    ASSERT_TRUE(selectProfile("Chords"));
    view->onEdit();
    SongDisplayProfile read;
    ASSERT_EQ(read.loadFromFile(trellis::toVLString(folder.filePath(QStringLiteral("Chords.sdp")))), VL_STATUS_SUCCESS);
    EXPECT_EQ(read.title(), VLString("Edited Title"));
    EXPECT_EQ(read.transpose(), -2);
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(view->state().selection(), -1);
}

// Another program saves a profile after the list was read (before Edit, or while it is edited
// here) and maybe again while the question is open: the edit never writes over it unasked. Yes
// replaces the version asked about, No keeps both (the edit becomes a new profile), Cancel saves
// nothing. The other program is a process of its own that puts its version in place.
TEST_F(StylewrightTest, AnEditNeverWritesOverAnotherProgramsSaveUnasked)
{
    enum class When { beforeEdit, whileEdited };
    struct Case {
        const char* name;
        When when;
        std::vector<int> answers;
        bool savedAgainWhileAsked;
        const char* fileTitle;    // Chords.sdp's title afterwards
        bool keptApart;           // the edit became Chords-2.sdp
    };
    const Case cases[] = {
        {"before Edit, cancel", When::beforeEdit, {IDCANCEL}, false, "Theirs", false},
        {"before Edit, replace", When::beforeEdit, {IDYES}, false, "Edited Title", false},
        {"before Edit, keep both", When::beforeEdit, {IDNO}, false, "Theirs", true},
        {"before Edit, replace, saved again while asked, then cancel", When::beforeEdit, {IDYES, IDCANCEL}, true,
         "Theirs again", false},
        {"cancel", When::whileEdited, {IDCANCEL}, false, "Theirs", false},
        {"replace", When::whileEdited, {IDYES}, false, "Edited Title", false},
        {"replace, saved again while asked, then cancel", When::whileEdited, {IDYES, IDCANCEL}, true, "Theirs again",
         false},
        {"replace, saved again while asked, then replace", When::whileEdited, {IDYES, IDYES}, true, "Edited Title",
         false},
        {"keep both", When::whileEdited, {IDNO}, false, "Theirs", true},
    };
    const VLString path = trellis::toVLString(folder.filePath(QStringLiteral("Chords.sdp")));
    const auto saveAsAnotherProgram = [&](const char* title) {
        SongDisplayProfile theirs;
        ASSERT_EQ(theirs.loadFromFile(path), VL_STATUS_SUCCESS);
        theirs.title(title);
        const QString written = folder.filePath(QStringLiteral("theirs.tmp"));
        ASSERT_EQ(theirs.saveToFile(trellis::toVLString(written)), VL_STATUS_SUCCESS);
        ASSERT_EQ(QProcess::execute(QStringLiteral("/bin/mv"), {written, trellis::toQString(path)}), 0);
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        QFile::remove(folder.filePath(QStringLiteral("Chords-2.sdp")));
        SongDisplayProfile::loadProfileList(trellis::toVLString(folder.path()));
        view->rebuildRows();
        const int before = SongDisplayProfile::getProfileCount();
        if (test.when == When::beforeEdit) {
            ASSERT_NO_FATAL_FAILURE(saveAsAnotherProgram("Theirs"));
        }
        view->setWizardRunner([&](SongDisplayProfile& profile, QWidget*) {
            profile.title("Edited Title");
            if (test.when == When::whileEdited)
                saveAsAnotherProgram("Theirs");
            return IDOK;
        });
        size_t asked = 0;
        view->setMessageBox([&](const VLString& text, UINT) {
            messages.push_back(text);
            if (asked == 0 && test.savedAgainWhileAsked)
                saveAsAnotherProgram("Theirs again");
            return asked < test.answers.size() ? test.answers[asked++] : IDCANCEL;
        });
        ASSERT_TRUE(selectProfile("Chords"));
        view->onEdit();

        EXPECT_EQ(asked, test.answers.size());
        SongDisplayProfile read;
        ASSERT_EQ(read.loadFromFile(path), VL_STATUS_SUCCESS);
        EXPECT_EQ(read.title(), VLString(test.fileTitle));
        EXPECT_EQ(exists("Chords-2.sdp"), test.keptApart) << QDir(folder.path()).entryList().join(QLatin1Char(' ')).toStdString();
        EXPECT_EQ(SongDisplayProfile::getProfileCount(), before + (test.keptApart ? 1 : 0));
        if (test.keptApart) {
            ASSERT_EQ(read.loadFromFile(trellis::toVLString(folder.filePath(QStringLiteral("Chords-2.sdp")))),
                      VL_STATUS_SUCCESS);
            EXPECT_EQ(read.title(), VLString("Edited Title"));
            // The list shows the other version again, as its file holds it.
            EXPECT_EQ(SongDisplayProfile::getProfileByName("Chords", 0)->title(), VLString("Theirs"));
        }
    }
}

// A profile saved here is the version the next edit may write over unasked: a second edit of
// it asks nothing, also when it was saved as a new profile.
TEST_F(StylewrightTest, AProfileSavedHereIsEditedAgainUnasked)
{
    view->setWizardRunner([](SongDisplayProfile& profile, QWidget*) {
        profile.transpose(profile.transpose() + 1);
        return IDOK;
    });
    view->onAdd();
    for (const char* name : {"Chords", "Chords", "NewProfile", "NewProfile"}) {
        ASSERT_TRUE(selectProfile(name)) << name;
        view->onEdit();
    }
    EXPECT_TRUE(messages.empty()) << messages.front().toUtf8();
    SongDisplayProfile read;
    ASSERT_EQ(read.loadFromFile(trellis::toVLString(folder.filePath(QStringLiteral("NewProfile.sdp")))), VL_STATUS_SUCCESS);
    EXPECT_EQ(read.transpose(), 3);
}

TEST_F(StylewrightTest, RemoveAsksThenDeletesTheFileAndTheProfile)
{
    const int before = SongDisplayProfile::getProfileCount();
    ASSERT_TRUE(selectProfile("Bass"));
    answer = IDNO;
    view->onRemove();
    EXPECT_TRUE(exists("Bass.sdp"));
    EXPECT_EQ(SongDisplayProfile::getProfileCount(), before);

    answer = IDYES;
    ASSERT_TRUE(selectProfile("Bass"));
    view->onRemove();
    EXPECT_FALSE(exists("Bass.sdp"));
    EXPECT_EQ(SongDisplayProfile::getProfileCount(), before - 1);
    EXPECT_EQ(SongDisplayProfile::getProfileIndex("Bass", 0), -1);
    EXPECT_EQ(view->state().shownCount(), before - 1);
}

// Another program's save made since the list was read, or while Remove's question is open, is
// never deleted unasked: the user is told, and No keeps it, shown as its file holds it.
TEST_F(StylewrightTest, ARemoveNeverDeletesAnotherProgramsSaveUnasked)
{
    struct Case {
        const char* name;
        bool savedBeforeRemove; // else while the question to delete is open
        int answerToChange;
        bool deleted;
    };
    const Case cases[] = {
        {"before Remove, keep", true, IDNO, false},
        {"before Remove, delete", true, IDYES, true},
        {"while asked, keep", false, IDNO, false},
        {"while asked, delete", false, IDYES, true},
    };
    const VLString path = trellis::toVLString(folder.filePath(QStringLiteral("Bass.sdp")));
    const auto saveAsAnotherProgram = [&] {
        SongDisplayProfile theirs;
        ASSERT_EQ(theirs.loadFromFile(path), VL_STATUS_SUCCESS);
        theirs.title("Theirs");
        const QString written = folder.filePath(QStringLiteral("theirs.tmp"));
        ASSERT_EQ(theirs.saveToFile(trellis::toVLString(written)), VL_STATUS_SUCCESS);
        ASSERT_EQ(QProcess::execute(QStringLiteral("/bin/mv"), {written, trellis::toQString(path)}), 0);
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        if (!exists("Bass.sdp")) {
            SongDisplayProfile bass;
            bass.create("Bass", "Bass", SongDisplayProfile::kTargetScreen, 0xF33, 18.0, 0.0, false, false, false);
            ASSERT_EQ(bass.saveToFile(path), VL_STATUS_SUCCESS);
        }
        SongDisplayProfile::loadProfileList(trellis::toVLString(folder.path()));
        view->rebuildRows();
        if (test.savedBeforeRemove) {
            ASSERT_NO_FATAL_FAILURE(saveAsAnotherProgram());
        }
        messages.clear();
        view->setMessageBox([&](const VLString& text, UINT) {
            messages.push_back(text);
            if (messages.size() == 1) {
                if (!test.savedBeforeRemove)
                    saveAsAnotherProgram();
                return IDYES;
            }
            return test.answerToChange;
        });
        ASSERT_TRUE(selectProfile("Bass"));
        view->onRemove();

        ASSERT_EQ(messages.size(), 2u);
        EXPECT_TRUE(messages[1].contains("changed by another program")) << messages[1].toUtf8();
        EXPECT_EQ(exists("Bass.sdp"), !test.deleted);
        const SongDisplayProfile* listed = SongDisplayProfile::getProfileByName("Bass", 0);
        if (test.deleted) {
            EXPECT_EQ(listed, nullptr);
        } else {
            ASSERT_NE(listed, nullptr);
            EXPECT_EQ(listed->title(), VLString("Theirs"));
        }
    }
}

TEST_F(StylewrightTest, RemovingAProgramsProfileSaysItComesBack)
{
    answer = IDNO;
    ASSERT_TRUE(selectProfile("Stagemirror"));
    view->onRemove();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_TRUE(messages[0].contains("again the next time"));
    messages.clear();
    ASSERT_TRUE(selectProfile("Words"));
    view->onRemove();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_FALSE(messages[0].contains("again the next time"));
}

TEST_F(StylewrightTest, AProfileThatCannotBeDeletedKeepsItsRow)
{
    // A profile whose file lies outside the profiles folder is not deleted.
    QTemporaryDir elsewhere;
    SongDisplayProfile outside;
    outside.create("Outside", "Outside", 1, 0x1, 18, 0, false, false, false);
    ASSERT_EQ(outside.saveToFile(trellis::toVLString(elsewhere.filePath(QStringLiteral("Outside.sdp")))), VL_STATUS_SUCCESS);
    SongDisplayProfile::addProfile(outside);
    view->rebuildRows();
    const int before = view->state().shownCount();
    ASSERT_TRUE(selectProfile("Outside"));
    view->onRemove();
    EXPECT_TRUE(QFile::exists(elsewhere.filePath(QStringLiteral("Outside.sdp"))));
    EXPECT_EQ(view->state().shownCount(), before);
    ASSERT_EQ(messages.size(), 2u) << "the question, then the failure";
    EXPECT_TRUE(messages[1].contains("could not be deleted"));
}

TEST_F(StylewrightTest, AProfileThatCannotBeWrittenIsReportedAndGetsNoRow)
{
    // The profiles folder is a file: nothing can be written into it.
    const QString blocked = folder.filePath(QStringLiteral("not-a-folder"));
    QFile file(blocked);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    ProfileView blockedView(config, nullptr, trellis::toVLString(blocked));
    blockedView.setMessageBox([this](const VLString& text, UINT) {
        messages.push_back(text);
        return IDOK;
    });
    blockedView.setWizardRunner([](SongDisplayProfile&, QWidget*) { return IDOK; });
    const int before = SongDisplayProfile::getProfileCount();
    blockedView.onAdd();
    EXPECT_EQ(SongDisplayProfile::getProfileCount(), before);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_TRUE(messages[0].contains("could not be saved"));
}

TEST(ProfileNaming, UnsafeNamesAreRefused)
{
    struct Case {
        const char* name;
        bool accepted;
    };
    const Case cases[] = {{"Chords", true},  {"My-Profile_2", true}, {"", false},      {"a b", false},
                          {"a/b", false},    {"..", false},          {"a..b", false},  {".hidden", false},
                          {"tab\there", false}, {"Жизнь", true}};
    for (const Case& c : cases)
        EXPECT_EQ(profileNameProblem(VLString(c.name)).isEmpty(), c.accepted) << '"' << c.name << '"';
}

TEST(StylewrightProgram, AnswersHelpAndStartsOffscreen)
{
    desktop::ensureOffscreenApplication();
    const QString program = QString::fromUtf8(SUITE_BIN_DIR) + QStringLiteral("/Stylewright");
    QProcess help;
    help.start(program, {QStringLiteral("--help")});
    ASSERT_TRUE(help.waitForFinished(60000));
    EXPECT_EQ(help.exitCode(), 0);
    EXPECT_TRUE(help.readAllStandardOutput().contains("Usage:"));

    // Started, it fills its list: the profiles folder gets the built-in profiles.
    QTemporaryDir home;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), home.path());
    env.remove(QStringLiteral("XDG_DOCUMENTS_DIR"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    QProcess process;
    process.setProcessEnvironment(env);
    process.start(program, {});
    ASSERT_TRUE(process.waitForStarted(60000));
    const QString words = home.filePath(QStringLiteral("Documents/Lyrana/Display Profiles/Words.sdp"));
    const bool started = desktop::processEventsUntil(
        [&] { return QFile::exists(words) || process.state() == QProcess::NotRunning; }, 60000);
    EXPECT_TRUE(started && QFile::exists(words)) << process.readAllStandardError().constData();
    EXPECT_EQ(process.state(), QProcess::Running);
    process.terminate();
    process.waitForFinished(60000);
}

} // namespace
