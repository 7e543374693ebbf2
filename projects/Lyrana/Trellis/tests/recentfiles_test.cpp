// The recent-file list in the settings store, shared by programs that run at the same time: each
// addition keeps what the others added, the order and length rules hold for the shared list, and
// a file that fell off its end does not come back.
#include <ostream>
#include <thread>
#include <vector>

#include <QCoreApplication>
#include <QSettings>
#include <QString>
#include <QStringList>

#include <Trellis/document/mdidocument.h>
#include <Trellis/qtext.h>
#include <Trellis/vellapp.h>
#include <desktop/testing/qtapptest.h>

QT_BEGIN_NAMESPACE
// Paths as text in the failure messages.
inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << text.toStdString();
}
QT_END_NAMESPACE

namespace {

using vell::VLString;

class RecentFiles : public desktop::testing::QtAppTest {
protected:
    // QSettings keeps nothing for a program without an organisation name.
    void SetUp() override
    {
        m_organization = QCoreApplication::organizationName();
        QCoreApplication::setOrganizationName(QStringLiteral("RecentFilesTest"));
        QSettings().remove(QStringLiteral("Recent File List"));
    }
    void TearDown() override { QCoreApplication::setOrganizationName(m_organization); }

    /* A program that keeps a list of this many files in the settings store. */
    static std::unique_ptr<CVellApp> program(int maximum)
    {
        auto app = std::make_unique<CVellApp>(nullptr, false);
        app->SetRecentFileListSize(maximum);
        trellis::useStoredRecentFiles(*app);
        return app;
    }

    static QStringList stored() { return program(100)->recentFiles(); }

private:
    QString m_organization;
};

TEST_F(RecentFiles, ProgramsAddingInTurnKeepEachOthersFiles)
{
    // Both start before either adds anything, as two programs opened side by side.
    const auto versewright = program(3);
    const auto lyricglass = program(3);
    const auto add = [](CVellApp& app, const char* path) { app.AddToRecentFileList(VLString(path)); };

    add(*versewright, "/songs/a1.song");
    add(*lyricglass, "/songs/b1.song");
    EXPECT_EQ(stored(), (QStringList{QStringLiteral("/songs/b1.song"), QStringLiteral("/songs/a1.song")}));
    EXPECT_EQ(lyricglass->recentFiles(), stored()) << "the program shows the shared list";

    add(*versewright, "/songs/a2.song");
    add(*lyricglass, "/songs/b2.song"); // a1 falls off the end
    add(*versewright, "/songs/b1.song"); // a file of the other program moves to the front
    const QStringList expected{QStringLiteral("/songs/b1.song"), QStringLiteral("/songs/b2.song"),
                               QStringLiteral("/songs/a2.song")};
    EXPECT_EQ(stored(), expected);
    EXPECT_EQ(versewright->recentFiles(), expected);

    // Versewright's own copy still held a1 before its last addition: it stays gone.
    add(*lyricglass, "/songs/b3.song");
    EXPECT_EQ(stored(), (QStringList{QStringLiteral("/songs/b3.song"), QStringLiteral("/songs/b1.song"),
                                     QStringLiteral("/songs/b2.song")}));
}

TEST_F(RecentFiles, AdditionsAtTheSameTimeAreAllKept)
{
    constexpr int kWriters = 2;
    constexpr int kFilesEach = 25;
    std::vector<std::thread> writers;
    for (int writer = 0; writer < kWriters; ++writer)
        writers.emplace_back([writer] {
            const auto app = program(kWriters * kFilesEach);
            for (int i = 0; i < kFilesEach; ++i)
                app->AddToRecentFileList(trellis::toVLString(QStringLiteral("/songs/%1-%2.song").arg(writer).arg(i)));
        });
    for (std::thread& writer : writers)
        writer.join();

    const QStringList files = stored();
    EXPECT_EQ(files.size(), kWriters * kFilesEach) << files.join(QLatin1Char('\n')).toStdString();
    for (int writer = 0; writer < kWriters; ++writer) {
        // Each writer's files stay in the order it added them.
        int previous = files.size();
        for (int i = 0; i < kFilesEach; ++i) {
            const int at = files.indexOf(QStringLiteral("/songs/%1-%2.song").arg(writer).arg(i));
            ASSERT_NE(at, -1) << writer << "-" << i;
            EXPECT_LT(at, previous);
            previous = at;
        }
    }
}

} // namespace
