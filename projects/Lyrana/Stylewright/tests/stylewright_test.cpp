// The display profile program: the rows, the naming of new profiles, Add, Edit and Remove with a
// stand-in wizard and message box over a temporary profiles folder, refused names, failed
// writes, and the program started for real.
#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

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

// Another program saves a profile while it is edited here (and maybe again while the question is
// open): the edit never writes over it unasked. Yes replaces the version asked about, No keeps
// both (the edit becomes a new profile), Cancel saves nothing.
TEST_F(StylewrightTest, AnEditNeverWritesOverAnotherProgramsSaveUnasked)
{
    struct Case {
        const char* name;
        std::vector<int> answers;
        bool savedAgainWhileAsked;
        const char* fileTitle;    // Chords.sdp's title afterwards
        bool keptApart;           // the edit became Chords-2.sdp
    };
    const Case cases[] = {
        {"cancel", {IDCANCEL}, false, "Theirs", false},
        {"replace", {IDYES}, false, "Edited Title", false},
        {"replace, saved again while asked, then cancel", {IDYES, IDCANCEL}, true, "Theirs again", false},
        {"replace, saved again while asked, then replace", {IDYES, IDYES}, true, "Edited Title", false},
        {"keep both", {IDNO}, false, "Theirs", true},
    };
    const VLString path = trellis::toVLString(folder.filePath(QStringLiteral("Chords.sdp")));
    const auto saveAsAnotherProgram = [&](const char* title) {
        SongDisplayProfile theirs;
        ASSERT_EQ(theirs.loadFromFile(path), VL_STATUS_SUCCESS);
        theirs.title(title);
        ASSERT_EQ(theirs.saveToFile(path), VL_STATUS_SUCCESS);
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        SongDisplayProfile::loadProfileList(trellis::toVLString(folder.path()));
        QFile::remove(folder.filePath(QStringLiteral("Chords-2.sdp")));
        view->rebuildRows();
        const int before = SongDisplayProfile::getProfileCount();
        view->setWizardRunner([&](SongDisplayProfile& profile, QWidget*) {
            profile.title("Edited Title");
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
        }
    }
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
