// The program's command line, the Save As path, and the document's open, save and close rules
// over real files: the prompt's three answers, failed saves, content a form cannot hold, forms
// the editor only reads, broken files, and open-by-path reuse.
#include "apptesthelpers.h"
#include "../../Cantica/tests/editlockholder.h"

#include <Versewright/app/commandline.h>
#include <Versewright/app/editcursors.h>
#include <Versewright/app/versewrightdoc.h>

#include <Cantica/song.h>
#include <Cantica/songdatabase.h>
#include <Cantica/songeditlock.h>
#include <Trellis/qtext.h>
#include <vellrt/vlprocess.h>

#include <QCoreApplication>
#include <QEvent>

#include <QMdiArea>
#include <QMdiSubWindow>

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <sys/resource.h>

namespace editortest {
namespace {

using trellis::DocumentPrompts;
using vell::VLString;

QString q(const VLString& text)
{
    return trellis::toQString(text);
}

TEST(CommandLine, ReadsModeAndExistingFilesOnly)
{
    TempFolder folder;
    writeBytes(folder.file("a.song"), "x");
    writeBytes(folder.file("with blank.song"), "x");
    const QString a = q(folder.file("a.song"));
    const QString blank = q(folder.file("with blank.song"));
    struct Case {
        QStringList arguments;
        bool exclusive;
        QStringList files;
        bool help;
    } cases[] = {
        {{}, false, {}, false},
        {{QStringLiteral("--EXCLUSIVE"), a}, true, {a}, false},
        {{a, QStringLiteral("--Exclusive")}, true, {a}, false},
        {{QStringLiteral("\"") + blank + QStringLiteral("\"")}, false, {blank}, false},
        {{q(folder.file("missing.song")), a, a}, false, {a, a}, false},
        {{QString::fromStdString(folder.path().string())}, false, {}, false}, // a folder is no file
        {{QStringLiteral("--exclusive-ish"), QStringLiteral("--help")}, false, {}, true},
    };
    for (const Case& c : cases) {
        const CommandLine parsed = parseCommandLine(c.arguments);
        EXPECT_EQ(parsed.exclusive, c.exclusive) << c.arguments.join(u' ').toStdString();
        EXPECT_EQ(parsed.files, c.files) << c.arguments.join(u' ').toStdString();
        EXPECT_EQ(parsed.help, c.help) << c.arguments.join(u' ').toStdString();
    }
}

TEST(SaveAsPath, ReplacesOnlyAKnownSongExtension)
{
    const struct {
        const char* chosen;
        int fileType;
        const char* expected;
    } cases[] = {
        {"/s/Song v1.2", 1, "/s/Song v1.2.song"},
        {"/s/a.txt", 3, "/s/a.sng"},
        {"/s/a.TXT", 1, "/s/a.song"},
        {"/s/a.song", 2, "/s/a.txt"},
        {"/s/a", 2, "/s/a.txt"},
        {"/s.d/name", 1, "/s.d/name.song"},
        {"/s/.song", 1, "/s/.song.song"},
        {"relative.sng", 1, "relative.song"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(saveAsPath(QString::fromUtf8(c.chosen), c.fileType).toStdString(), c.expected) << c.chosen;
}

// A template in an MDI area whose documents are VersewrightDocs with a plain widget as view.
struct DocFixture {
    explicit DocFixture(bool exclusive = false)
        : docTemplate(
              [this, exclusive] {
                  auto document = std::make_unique<VersewrightDoc>(exclusive);
                  document->filePrompts = filePrompts();
                  return document;
              },
              [](trellis::CVellDoc&, trellis::ChildFrame& frame) { return new QWidget(&frame); })
    {
        docTemplate.setMdiArea(&area);
        docTemplate.prompts() = script.prompts();
    }
    VersewrightDoc* open(const VLString& path)
    {
        return static_cast<VersewrightDoc*>(docTemplate.OpenDocumentFile(q(path)));
    }
    void edit(VersewrightDoc& document)
    {
        document.editor().song.getSection(0)->getLine(0)->text += VLString(u" again");
        document.editor().modified = true;
    }
    // The song file prompts scripted: the answers to a changed file's question in turn (Cancel
    // once they run out), each question, word and other version shown recorded.
    SongFilePrompts filePrompts()
    {
        SongFilePrompts prompts;
        prompts.askChanged = [this](QWidget*, const QString& text) {
            fileWords.push_back(text);
            if (!whileAsked.empty()) {
                whileAsked.front()();
                whileAsked.pop_front();
            }
            const auto choice = changeAnswers.empty() ? SongFilePrompts::Cancel : changeAnswers.front();
            if (!changeAnswers.empty())
                changeAnswers.pop_front();
            return choice;
        };
        prompts.showOther = [this](QWidget*, const QString&, const QString& text) { otherVersions.push_back(text); };
        prompts.tell = [this](QWidget*, const QString& text) { fileWords.push_back(text); };
        prompts.note = [this](const QString& text) { fileWords.push_back(text); };
        return prompts;
    }
    bool closeWindow(VersewrightDoc& document)
    {
        const bool closed = document.frame()->close();
        desktop::processEventsUntil([] { return false; }, 0);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return closed;
    }

    bool applicationReady = desktop::ensureOffscreenApplication() != nullptr; // before any widget
    TempFolder folder;
    ScriptedPrompts script;
    std::deque<SongFilePrompts::Choice> changeAnswers;
    std::deque<std::function<void()>> whileAsked; // what happens while each question is open
    std::vector<QString> fileWords;     // changed-file questions and words about the lock
    std::vector<QString> otherVersions; // the other versions shown
    QMdiArea area;
    trellis::CMdiDocTemplate docTemplate;
};

TEST(VersewrightDocument, OpensByPathOnceAndRefusesBrokenSongsUntouched)
{
    DocFixture f;
    writeChordSong(f.folder.file("morning.song"));
    VersewrightDoc* first = f.open(f.folder.file("morning.song"));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->editor().fileType, 1);
    EXPECT_FALSE(first->IsModified());
    EXPECT_EQ(first->GetTitle(), QStringLiteral("morning.song"));
    // The same file by another spelling of its path is the open document.
    EXPECT_EQ(f.open(VLString((f.folder.path() / "." / "morning.song").string())), first);
    EXPECT_EQ(f.docTemplate.documentCount(), 1);

    const std::string broken = "<?xml version=\"1.0\"?><song><lyrics><verse";
    writeBytes(f.folder.file("broken.song"), broken);
    EXPECT_EQ(f.open(f.folder.file("broken.song")), nullptr);
    EXPECT_EQ(f.docTemplate.documentCount(), 1);
    ASSERT_EQ(f.script.errors.size(), 1u);
    EXPECT_TRUE(f.script.errors[0].contains(QStringLiteral("broken.song")));
    EXPECT_EQ(readBytes(f.folder.file("broken.song")), broken);
}

TEST(VersewrightDocument, ClosePromptCancelKeepsNoDiscardsYesSaves)
{
    DocFixture f;
    writeChordSong(f.folder.file("morning.song"));
    const std::string original = readBytes(f.folder.file("morning.song"));

    VersewrightDoc* document = f.open(f.folder.file("morning.song"));
    f.edit(*document);
    f.script.saveAnswers = {DocumentPrompts::Cancel};
    EXPECT_FALSE(f.closeWindow(*document));
    EXPECT_EQ(f.docTemplate.documentCount(), 1);
    EXPECT_TRUE(document->IsModified());

    f.script.saveAnswers = {DocumentPrompts::No};
    EXPECT_TRUE(f.closeWindow(*document));
    EXPECT_EQ(f.docTemplate.documentCount(), 0);
    EXPECT_EQ(readBytes(f.folder.file("morning.song")), original);

    document = f.open(f.folder.file("morning.song"));
    f.edit(*document);
    f.script.saveAnswers = {DocumentPrompts::Yes};
    EXPECT_TRUE(f.closeWindow(*document));
    EXPECT_EQ(f.docTemplate.documentCount(), 0);
    EditorSong reloaded;
    ASSERT_EQ(reloaded.loadFromFile(f.folder.file("morning.song")), VL_STATUS_SUCCESS);
    EXPECT_EQ(compactDump(reloaded), "Morning has broken again{0:G 8:D}");
    EXPECT_EQ(f.script.asked.size(), 3u);
}

TEST(VersewrightDocument, FailedSaveSaysWhyStaysModifiedAndOpen)
{
    DocFixture f(true);
    writeChordSong(f.folder.file("morning.song"));
    VersewrightDoc* document = f.open(f.folder.file("morning.song"));
    f.edit(*document);
    // The file's folder turns into a plain file: the write fails with the system's reason.
    const VLString original = f.folder.file("morning.song");
    std::filesystem::rename(f.folder.path(), f.folder.path().string() + ".moved");
    writeBytes(VLString(f.folder.path().string()), "now a file");

    // The file looks removed: the user says to save it back, twice.
    f.script.confirmAnswers = {true, true};
    EXPECT_FALSE(document->DoFileSave());
    ASSERT_EQ(f.script.errors.size(), 1u);
    EXPECT_TRUE(f.script.errors[0].contains(q(original))) << f.script.errors[0].toStdString();
    EXPECT_TRUE(document->IsModified());
    EXPECT_FALSE(document->savedOnce());
    // Closing asks, and a Yes whose save fails keeps the window.
    f.script.saveAnswers = {DocumentPrompts::Yes};
    EXPECT_FALSE(f.closeWindow(*document));
    EXPECT_EQ(f.docTemplate.documentCount(), 1);

    std::filesystem::remove(f.folder.path());
    std::filesystem::rename(f.folder.path().string() + ".moved", f.folder.path());
    EXPECT_TRUE(document->DoFileSave());
    EXPECT_TRUE(document->savedOnce());
    EXPECT_FALSE(document->IsModified());
}

// Files written while it lives stop at a size limit: the write comes up short and fails.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        ::getrlimit(RLIMIT_FSIZE, &m_old);
        rlimit limited = m_old;
        limited.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limited);
    }
    ~FileSizeLimit()
    {
        ::setrlimit(RLIMIT_FSIZE, &m_old);
        std::signal(SIGXFSZ, m_oldHandler);
    }

private:
    rlimit m_old{};
    void (*m_oldHandler)(int) = nullptr;
};

TEST(VersewrightDocument, InjectedShortWriteFailsTheSaveAndKeepsTheFile)
{
    DocFixture f(true);
    writeChordSong(f.folder.file("morning.song"));
    const std::string original = readBytes(f.folder.file("morning.song"));
    VersewrightDoc* document = f.open(f.folder.file("morning.song"));
    ASSERT_NE(document, nullptr);
    f.edit(*document);
    {
        const FileSizeLimit limit(64);
        EXPECT_FALSE(document->DoFileSave());
    }
    ASSERT_EQ(f.script.errors.size(), 1u);
    EXPECT_TRUE(f.script.errors[0].contains(q(f.folder.file("morning.song")))) << f.script.errors[0].toStdString();
    EXPECT_TRUE(document->IsModified());
    EXPECT_FALSE(document->savedOnce());
    EXPECT_EQ(readBytes(f.folder.file("morning.song")), original);
}

TEST(VersewrightDocument, LossWarningCancelWritesNothingAndOkDrops)
{
    DocFixture f(true);
    writeChordSong(f.folder.file("morning.txt"), 2);
    VersewrightDoc* document = f.open(f.folder.file("morning.txt"));
    ASSERT_NE(document, nullptr);
    ASSERT_EQ(document->editor().fileType, 2);
    // The text form keeps chords above the lines: a chord added in the editor is what it drops.
    document->editor().song.info.setAuthor(u"Someone");
    document->editor().modified = true;
    const std::string before = readBytes(f.folder.file("morning.txt"));

    f.script.confirmAnswers = {false};
    EXPECT_FALSE(document->DoFileSave());
    ASSERT_EQ(f.script.asked.size(), 1u);
    EXPECT_TRUE(f.script.asked[0].contains(QStringLiteral(".txt"))) << f.script.asked[0].toStdString();
    EXPECT_EQ(readBytes(f.folder.file("morning.txt")), before);
    EXPECT_TRUE(document->IsModified());

    f.script.confirmAnswers = {true};
    EXPECT_TRUE(document->DoFileSave());
    EXPECT_TRUE(document->savedOnce());
    EXPECT_FALSE(document->IsModified());
    EXPECT_TRUE(f.script.dialogs.empty()); // exclusive mode saves in place
}

TEST(VersewrightDocument, SaveGoesToSaveAsOutsideTheSongFormAndForReadOnlyForms)
{
    DocFixture f;
    writeChordSong(f.folder.file("morning.txt"), 2);
    VersewrightDoc* document = f.open(f.folder.file("morning.txt"));
    f.edit(*document);
    const std::string before = readBytes(f.folder.file("morning.txt"));
    // The ".sng" filter with a name ending in ".txt" saves "<name>.sng", in that form.
    f.script.confirmAnswers = {true};
    f.script.saveChoices = {DocumentPrompts::SaveChoice{q(f.folder.file("copy.txt")), 3}};
    EXPECT_TRUE(document->DoFileSave());
    ASSERT_EQ(f.script.dialogs.size(), 1u);
    EXPECT_EQ(f.script.dialogs[0][0], q(VLString((f.folder.path() / "morning").string())));
    EXPECT_EQ(document->editor().fileType, 3);
    EXPECT_EQ(document->GetPathName(), q(f.folder.file("copy.sng")));
    EXPECT_TRUE(std::filesystem::exists(f.folder.path() / "copy.sng"));
    EXPECT_EQ(readBytes(f.folder.file("morning.txt")), before);

    // A form the editor only reads goes to Save As in exclusive mode too; cancelling writes
    // nothing and keeps the edit.
    DocFixture g(true);
    writeChordSong(g.folder.file("other.song"));
    VersewrightDoc* foreign = g.open(g.folder.file("other.song"));
    foreign->editor().fileType = 4;
    g.edit(*foreign);
    const std::string foreignBefore = readBytes(g.folder.file("other.song"));
    EXPECT_FALSE(foreign->DoFileSave());
    EXPECT_EQ(g.script.dialogs.size(), 1u);
    EXPECT_EQ(readBytes(g.folder.file("other.song")), foreignBefore);
    EXPECT_TRUE(foreign->IsModified());
    // Plain Save As stays off in exclusive mode for a writable form.
    foreign->editor().fileType = 1;
    EXPECT_FALSE(foreign->DoSaveAs());
    EXPECT_EQ(g.script.dialogs.size(), 1u);
}

TEST(VersewrightDocument, NewDocumentSavesAsSongForm)
{
    DocFixture f;
    auto* document = static_cast<VersewrightDoc*>(f.docTemplate.OpenDocumentFile(QString()));
    ASSERT_NE(document, nullptr);
    EXPECT_EQ(document->GetTitle(), QStringLiteral("Untitled"));
    document->editor().song.addSection(new EditorSection())->addLine(makeLine(u"New words"));
    document->editor().modified = true;
    f.script.saveChoices = {DocumentPrompts::SaveChoice{q(f.folder.file("fresh")), 1}};
    EXPECT_TRUE(document->DoFileSave());
    EXPECT_EQ(document->editor().fileType, 1);
    cantica::Song song;
    ASSERT_EQ(song.loadFromFile(f.folder.file("fresh.song")), VL_STATUS_SUCCESS);
    EXPECT_EQ(song.loadedFileType(), 1);
}

// Another program saves the song file at path with its own line, as another editor does: a
// new file renamed over it, by a process of its own.
void saveAsAnotherProgram(const VLString& path, const char16_t* line)
{
    const VLString written = path + VLString(".other");
    EditorSong song;
    song.info.setTitle(u"Morning");
    song.addSection(new EditorSection())->addLine(makeLine(line));
    ASSERT_EQ(song.saveToFile(written, 1), VL_STATUS_SUCCESS);
    int exitCode = -1;
    vell::VLStringArray arguments;
    arguments.add(written);
    arguments.add(path);
    ASSERT_EQ(vell::VLProcess::run(VLString("/bin/mv"), arguments, 60000, exitCode), VL_STATUS_SUCCESS);
    ASSERT_EQ(exitCode, 0);
}

// Two editors on one song save in turn: the second save finds the file changed by the other
// and never writes over it without the user's word. Cancel saves nothing; Replace writes this
// edit; Keep both, here after a look at the other version, keeps the other's file as it is and
// makes this edit a new song named after its title, with a UUID of its own, where later saves go.
TEST(VersewrightDocument, SaveOfAFileAnotherProgramChangedAsksAndNeverOverwritesSilently)
{
    struct Case {
        const char* name;
        std::deque<SongFilePrompts::Choice> answers;
        bool saved;
        const char* fileHolds; // the song file once the save is done
        bool keptApart;        // this edit went to a new song
    };
    const Case cases[] = {
        {"cancel", {SongFilePrompts::Cancel}, false, "the other editor", false},
        {"replace", {SongFilePrompts::Replace}, true, "broken again", false},
        {"keep both after a look", {SongFilePrompts::ShowOther, SongFilePrompts::KeepBoth}, true, "the other editor", true},
    };
    for (const Case& item : cases) {
        SCOPED_TRACE(item.name);
        DocFixture f;
        const VLString path = f.folder.file("first.song");
        writeChordSong(path);
        VersewrightDoc* document = f.open(path);
        ASSERT_NE(document, nullptr);
        f.edit(*document);
        ASSERT_NO_FATAL_FAILURE(saveAsAnotherProgram(path, u"Saved by the other editor"));
        f.changeAnswers = item.answers;

        EXPECT_EQ(document->DoFileSave(), item.saved);
        EXPECT_EQ(f.fileWords.size(), item.answers.size()) << "asked before anything is written";
        EXPECT_EQ(document->IsModified(), !item.saved);
        EXPECT_NE(readBytes(path).find(item.fileHolds), std::string::npos) << readBytes(path);
        if (!item.keptApart)
            continue;
        ASSERT_EQ(f.otherVersions.size(), 1u);
        EXPECT_TRUE(f.otherVersions[0].contains(QStringLiteral("Saved by the other editor"))) << f.otherVersions[0].toStdString();
        const VLString kept = f.folder.file("Morning.song");
        EXPECT_EQ(document->GetPathName(), q(kept));
        EXPECT_NE(readBytes(kept).find("broken again"), std::string::npos) << readBytes(kept);
        cantica::Song other;
        cantica::Song mine;
        ASSERT_EQ(other.loadFromFile(path), VL_STATUS_SUCCESS);
        ASSERT_EQ(mine.loadFromFile(kept), VL_STATUS_SUCCESS);
        EXPECT_NE(other.uuid(), mine.uuid());
        // The next save goes to the new song, unasked.
        f.edit(*document);
        EXPECT_TRUE(document->DoFileSave());
        EXPECT_EQ(f.fileWords.size(), item.answers.size());
        EXPECT_NE(readBytes(kept).find("broken again again"), std::string::npos) << readBytes(kept);
    }
}

// Another program saves the song again while the question about its first change is open, and
// the user, who compared with the version before, answers Replace: the newer version is never
// written over unseen. The question comes again, saying so, and its answer decides. A version
// the user was shown is the one a Replace then writes over.
TEST(VersewrightDocument, ReplaceAfterAnotherSaveDuringTheQuestionAsksAgain)
{
    struct Case {
        const char* name;
        std::deque<SongFilePrompts::Choice> answers;
        bool askedAgain;
        bool saved;
        const char* fileHolds;
    };
    const Case cases[] = {
        {"replace, then cancel", {SongFilePrompts::Replace, SongFilePrompts::Cancel}, true, false, "Saved while asked"},
        {"replace, then replace the newer", {SongFilePrompts::Replace, SongFilePrompts::Replace}, true, true, "broken again"},
        {"replace, then keep both", {SongFilePrompts::Replace, SongFilePrompts::KeepBoth}, true, true, "Saved while asked"},
        {"the newer shown, then replace", {SongFilePrompts::ShowOther, SongFilePrompts::Replace}, false, true, "broken again"},
    };
    for (const Case& item : cases) {
        SCOPED_TRACE(item.name);
        DocFixture f;
        const VLString path = f.folder.file("first.song");
        writeChordSong(path);
        VersewrightDoc* document = f.open(path);
        ASSERT_NE(document, nullptr);
        f.edit(*document);
        ASSERT_NO_FATAL_FAILURE(saveAsAnotherProgram(path, u"Saved by the other editor"));
        f.changeAnswers = item.answers;
        f.whileAsked = {[&] { saveAsAnotherProgram(path, u"Saved while asked"); }};

        EXPECT_EQ(document->DoFileSave(), item.saved);
        ASSERT_EQ(f.fileWords.size(), item.answers.size());
        EXPECT_EQ(f.fileWords.back().contains(QStringLiteral("again while you were asked")), item.askedAgain)
            << f.fileWords.back().toStdString();
        EXPECT_NE(readBytes(path).find(item.fileHolds), std::string::npos) << readBytes(path);
        EXPECT_EQ(document->IsModified(), !item.saved);
    }
}

// Another program saves (or removes) the song while the question about what its form cannot
// hold is open: the save never writes over that version unseen. It asks about it as any save
// does, and its answer decides.
TEST(VersewrightDocument, AnotherSaveDuringTheLossQuestionIsAskedAbout)
{
    struct Case {
        const char* name;
        bool removed; // removed instead of saved while asked
        std::deque<SongFilePrompts::Choice> answers;
        bool saved;
        const char* fileHolds; // morning.txt once the save is done
        bool keptApart;        // this edit went to a new song
    };
    const Case cases[] = {
        {"cancel", false, {SongFilePrompts::Cancel}, false, "Saved while asked", false},
        {"replace", false, {SongFilePrompts::Replace}, true, "Morning has broken", false},
        {"keep both", false, {SongFilePrompts::KeepBoth}, true, "Saved while asked", true},
        {"removed, saved back", true, {}, true, "Morning has broken", false},
    };
    for (const Case& item : cases) {
        SCOPED_TRACE(item.name);
        DocFixture f(true);
        const VLString path = f.folder.file("morning.txt");
        writeChordSong(path, 2);
        VersewrightDoc* document = f.open(path);
        ASSERT_NE(document, nullptr);
        // The text form has no place for the author: saving it drops the author, and asks first.
        document->editor().song.info.setAuthor(u"Someone");
        document->editor().modified = true;
        const auto askedBefore = f.docTemplate.prompts().confirm;
        f.docTemplate.prompts().confirm = [&, askedBefore](QWidget* parent, const QString& text) {
            if (text.contains(QStringLiteral("cannot hold"))) {
                if (!item.removed) {
                    saveAsAnotherProgram(path, u"Saved while asked");
                } else {
                    int exitCode = -1;
                    vell::VLStringArray arguments;
                    arguments.add(path);
                    EXPECT_EQ(vell::VLProcess::run(VLString("/bin/rm"), arguments, 60000, exitCode), VL_STATUS_SUCCESS);
                }
            }
            return askedBefore(parent, text);
        };
        f.script.confirmAnswers = {true, true};
        f.changeAnswers = item.answers;

        EXPECT_EQ(document->DoFileSave(), item.saved);
        EXPECT_EQ(f.fileWords.size(), item.answers.size()) << "asked about the other version before anything is written";
        ASSERT_EQ(f.script.asked.size(), item.removed ? 2u : 1u);
        if (item.removed) {
            EXPECT_TRUE(f.script.asked[1].contains(QStringLiteral("was removed"))) << f.script.asked[1].toStdString();
        }
        EXPECT_EQ(document->IsModified(), !item.saved);
        EXPECT_NE(readBytes(path).find(item.fileHolds), std::string::npos) << readBytes(path);
        if (item.keptApart) {
            // The text form holds no title: the new song is named after the file.
            EXPECT_EQ(document->GetPathName(), q(f.folder.file("morning 2.txt")));
            EXPECT_NE(readBytes(f.folder.file("morning 2.txt")).find("Morning has broken"), std::string::npos);
        }
    }
}

// The kept song of a song of the song database goes to its "New Songs" folder, where the
// database takes new songs in from, under a name no other file has.
TEST(VersewrightDocument, KeepBothPutsASongOfTheDatabaseAmongItsNewSongs)
{
    DocFixture f;
    std::filesystem::create_directories(f.folder.path() / "db/Song Files");
    std::filesystem::create_directories(f.folder.path() / "db/New Songs");
    const VLString path = f.folder.file("db/Song Files/first.song");
    writeChordSong(path);
    writeBytes(f.folder.file("db/New Songs/Morning.song"), "another new song");
    VersewrightDoc* document = f.open(path);
    ASSERT_NE(document, nullptr);
    f.edit(*document);
    ASSERT_NO_FATAL_FAILURE(saveAsAnotherProgram(path, u"Saved by the other editor"));
    f.changeAnswers = {SongFilePrompts::KeepBoth};
    EXPECT_TRUE(document->DoFileSave());
    EXPECT_EQ(document->GetPathName(), q(f.folder.file("db/New Songs/Morning 2.song")));
    EXPECT_EQ(readBytes(f.folder.file("db/New Songs/Morning.song")), "another new song");
    EXPECT_NE(readBytes(f.folder.file("db/New Songs/Morning 2.song")).find("broken again"), std::string::npos);
    EXPECT_NE(readBytes(path).find("the other editor"), std::string::npos);
}

// A song removed since it was opened (from the database by another program) is offered back:
// No writes nothing and keeps the edit open, Yes writes it.
TEST(VersewrightDocument, SaveOfAFileRemovedMeanwhileAsksToSaveItBack)
{
    DocFixture f;
    const VLString path = f.folder.file("first.song");
    writeChordSong(path);
    VersewrightDoc* document = f.open(path);
    ASSERT_NE(document, nullptr);
    f.edit(*document);
    int exitCode = -1;
    vell::VLStringArray arguments;
    arguments.add(path);
    ASSERT_EQ(vell::VLProcess::run(VLString("/bin/rm"), arguments, 60000, exitCode), VL_STATUS_SUCCESS);
    ASSERT_EQ(exitCode, 0);

    f.script.confirmAnswers = {false};
    EXPECT_FALSE(document->DoFileSave());
    ASSERT_EQ(f.script.asked.size(), 1u);
    EXPECT_TRUE(f.script.asked[0].contains(QStringLiteral("was removed"))) << f.script.asked[0].toStdString();
    EXPECT_FALSE(std::filesystem::exists(path.toUtf8()));
    EXPECT_TRUE(document->IsModified());

    f.script.confirmAnswers = {true};
    EXPECT_TRUE(document->DoFileSave());
    EXPECT_NE(readBytes(path).find("broken again"), std::string::npos);
}

// Another editor's lock beside the song, held by a live process of its own: the song opens with
// a word that says who has it, and that lock stays. Once its holder is gone the lock is stale and
// taken over, and closing the song gives it up. A lock file with garbage in it, which no editor
// wrote, is taken over too. A lock that cannot be read (a folder) never keeps the song from
// opening: a word says it could not be locked.
TEST(VersewrightDocument, ASongOpenInAnotherEditorOpensWithAWordAndItsLockStays)
{
    DocFixture f;
    const VLString path = f.folder.file("first.song");
    writeChordSong(path);
    const VLString lockPath = cantica::SongEditLock::lockPathOf(path);
    cantica_testing::EditLockHolder holder(path);
    ASSERT_TRUE(holder.holding());
    const std::string held = readBytes(lockPath);
    EXPECT_TRUE(cantica::SongDatabase::isNewSongOpenInEditor(path));

    VersewrightDoc* document = f.open(path);
    ASSERT_NE(document, nullptr);
    ASSERT_EQ(f.fileWords.size(), 1u);
    EXPECT_TRUE(f.fileWords[0].contains(QStringLiteral("is open in the editor of"))) << f.fileWords[0].toStdString();
    EXPECT_FALSE(document->lock().held());
    EXPECT_TRUE(f.closeWindow(*document));
    EXPECT_EQ(readBytes(lockPath), held);

    holder.end();
    EXPECT_FALSE(cantica::SongDatabase::isNewSongOpenInEditor(path));
    f.fileWords.clear();
    document = f.open(path);
    ASSERT_NE(document, nullptr);
    ASSERT_EQ(f.fileWords.size(), 1u);
    EXPECT_TRUE(f.fileWords[0].contains(QStringLiteral("stale lock was taken over"))) << f.fileWords[0].toStdString();
    EXPECT_TRUE(document->lock().held());
    EXPECT_NE(readBytes(lockPath), held);
    // This process's own lock is no other editor's.
    EXPECT_FALSE(cantica::SongDatabase::isNewSongOpenInEditor(path));
    EXPECT_TRUE(f.closeWindow(*document));
    EXPECT_FALSE(std::filesystem::exists(lockPath.toUtf8()));

    f.fileWords.clear();
    writeBytes(lockPath, std::string("\x01\x02 not a record \xff", 17));
    document = f.open(path);
    ASSERT_NE(document, nullptr);
    ASSERT_EQ(f.fileWords.size(), 1u);
    EXPECT_TRUE(f.fileWords[0].contains(QStringLiteral("stale lock was taken over"))) << f.fileWords[0].toStdString();
    EXPECT_TRUE(document->lock().held());
    EXPECT_TRUE(f.closeWindow(*document));
    EXPECT_FALSE(std::filesystem::exists(lockPath.toUtf8()));

    f.fileWords.clear();
    std::filesystem::create_directory(lockPath.toUtf8());
    document = f.open(path);
    ASSERT_NE(document, nullptr);
    ASSERT_EQ(f.fileWords.size(), 1u);
    EXPECT_TRUE(f.fileWords[0].contains(QStringLiteral("could not be locked"))) << f.fileWords[0].toStdString();
    EXPECT_FALSE(document->lock().held());
    EXPECT_TRUE(f.closeWindow(*document));
    EXPECT_TRUE(std::filesystem::is_directory(lockPath.toUtf8()));
}

// A ".cur" file of one 2 x 2 32-bit image with the given hot spot.
std::string cursorFile(int hotX, int hotY)
{
    std::string bytes;
    auto word = [&](int v) { bytes += char(v & 0xFF), bytes += char((v >> 8) & 0xFF); };
    auto dword = [&](int v) { word(v & 0xFFFF), word((v >> 16) & 0xFFFF); };
    const int imageSize = 40 + 2 * 2 * 4 + 2 * 4; // header, pixels, AND mask rows
    word(0), word(2), word(1);
    bytes += char(2), bytes += char(2), bytes += char(0), bytes += char(0);
    word(hotX), word(hotY), dword(imageSize), dword(22);
    dword(40), dword(2), dword(4), word(1), word(32), dword(0), dword(0), dword(0), dword(0), dword(0), dword(0);
    for (int i = 0; i < 4; ++i)
        dword(int(0xFF0000FF));
    for (int i = 0; i < 2; ++i)
        dword(0);
    return bytes;
}

TEST(EditCursors, ReadHotSpotFromTheDirectoryAndLeaveMissingOnesEmpty)
{
    desktop::ensureOffscreenApplication();
    TempFolder folder;
    writeBytes(folder.file("IBeam.cur"), cursorFile(1, 0));
    writeBytes(folder.file("Pointer.cur"), "not a cursor");
    EditCursors cursors;
    cursors.load([&](const QString& name) { return q(folder.file(name.toStdString())); });
    ASSERT_TRUE(cursors.cursor(EditCursors::IBeam).has_value());
    EXPECT_EQ(cursors.cursor(EditCursors::IBeam)->hotSpot(), QPoint(1, 0));
    EXPECT_EQ(cursors.cursor(EditCursors::IBeam)->pixmap().size(), QSize(2, 2));
    EXPECT_FALSE(cursors.cursor(EditCursors::Pointer).has_value());
    EXPECT_FALSE(cursors.cursor(EditCursors::HandGrab).has_value());
    EXPECT_EQ(EditCursors::forViewKind(1, false), EditCursors::IBeam);
    EXPECT_EQ(EditCursors::forViewKind(4, true), EditCursors::Unavailable);
}

TEST(EditCursors, BundledCursorsAllLoad)
{
    desktop::ensureOffscreenApplication();
    EditCursors cursors;
    cursors.load([](const QString& name) { return QStringLiteral(SUITE_TEST_DATA_DIR "/../../resources/") + name; });
    for (int kind = 0; kind < EditCursors::Count; ++kind)
        EXPECT_TRUE(cursors.cursor(EditCursors::Kind(kind)).has_value()) << EditCursors::fileName(EditCursors::Kind(kind));
}

} // namespace
} // namespace editortest
