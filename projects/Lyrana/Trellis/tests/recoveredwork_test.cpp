// Recovered copies of unsaved work: which are listed, that each is named until the user answers
// once while it stays on disk, and where a copy goes when the recovery folder cannot be made
// (and why, in words, when it can go nowhere).
#include <gtest/gtest.h>

#include <optional>
#include <ostream>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <Trellis/document/recoveredwork.h>

QT_BEGIN_NAMESPACE
// Paths as text in the failure messages.
inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << text.toStdString();
}
QT_END_NAMESPACE

namespace {

using trellis::RecoveredWork;

class RecoveredWorkTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_root.isValid()); }

    QString path(const QString& relative) const { return m_root.filePath(relative); }
    // A file with some bytes, its modification time minutesAgo minutes back.
    void write(const QString& relative, int minutesAgo = 0) const
    {
        ASSERT_TRUE(QDir().mkpath(QFileInfo(path(relative)).path()));
        QFile file(path(relative));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("song");
        file.flush(); // a later write would set the time again
        ASSERT_TRUE(file.setFileTime(QDateTime::currentDateTime().addSecs(-60 * minutesAgo),
                                     QFileDevice::FileModificationTime));
    }

    QTemporaryDir m_root;
};

TEST_F(RecoveredWorkTest, EachCopyIsListedUntilToldOfAndStaysOnDisk)
{
    const RecoveredWork work(path(QStringLiteral("Recovered")), path(QStringLiteral("temp")),
                             [](const QString& name) { return name.startsWith(QStringLiteral("Recovered ")); });
    EXPECT_TRUE(work.unannounced().isEmpty()) << "no folder yet";
    write(QStringLiteral("Recovered/Recovered b.songbundle"), 5);
    write(QStringLiteral("Recovered/Recovered a.songbundle"), 10);
    write(QStringLiteral("temp/Recovered c.songbundle"), 1);
    write(QStringLiteral("Recovered/Cuecaller.ini"), 20); // not a copy
    const QStringList all{path(QStringLiteral("Recovered/Recovered a.songbundle")),
                          path(QStringLiteral("Recovered/Recovered b.songbundle")),
                          path(QStringLiteral("temp/Recovered c.songbundle"))};
    EXPECT_EQ(work.unannounced(), all) << "both folders, oldest first";

    EXPECT_TRUE(work.markAnnounced(all.mid(0, 2)));
    EXPECT_EQ(work.unannounced(), all.mid(2));
    EXPECT_TRUE(work.markAnnounced(all.mid(2)));
    EXPECT_TRUE(work.unannounced().isEmpty());
    for (const QString& copy : all)
        EXPECT_TRUE(QFile::exists(copy)) << copy.toStdString();

    // A later stop's copy is new; one that reuses the name of a copy the user removed is too.
    write(QStringLiteral("Recovered/Recovered d.songbundle"));
    ASSERT_TRUE(QFile::remove(all[0]));
    EXPECT_TRUE(work.markAnnounced({}));
    write(QStringLiteral("Recovered/Recovered a.songbundle"));
    QStringList fresh = work.unannounced();
    fresh.sort();
    EXPECT_EQ(fresh, (QStringList{all[0], path(QStringLiteral("Recovered/Recovered d.songbundle"))}));
}

TEST_F(RecoveredWorkTest, ACopyGoesToTheFallbackWhenTheRecoveryFolderCannotBeMade)
{
    write(QStringLiteral("plain"));
    struct Case {
        const char* what;
        QString folder;
        QString fallback;
        vl_status saveStatus; // what writing into the folder answers
        QStringList tried;    // the folders the copy was written into
        const char* notKept;  // why, as standard error says it after the folder; empty when kept
    };
    const QString under = path(QStringLiteral("plain/Recovered"));
    const QString fallback = path(QStringLiteral("temp/Program Recovered"));
    const QString usual = path(QStringLiteral("Recovered"));
    const Case cases[] = {
        {"usual folder", usual, fallback, VL_STATUS_SUCCESS, {usual}, ""},
        {"usual folder cannot be made", under, fallback, VL_STATUS_SUCCESS, {fallback}, ""},
        {"writing fails everywhere", usual, fallback, VL_STATUS_ACCESS_DENIED, {usual, fallback},
         "Permission denied (status 0xC1001022)"},
        {"no folder can be made", under, path(QStringLiteral("plain/temp")), VL_STATUS_SUCCESS, {},
         "Not a directory (status 0x00000014)"},
    };
    for (const Case& item : cases) {
        QStringList tried;
        const RecoveredWork work(item.folder, item.fallback);
        const vl_status status = work.keep([&](const QString& folder) {
            tried << folder;
            EXPECT_TRUE(QFileInfo(folder).isDir()) << item.what;
            return item.saveStatus;
        });
        EXPECT_EQ(tried, item.tried) << item.what;
        EXPECT_EQ(status == VL_STATUS_SUCCESS, !*item.notKept) << item.what;
        if (*item.notKept) {
            EXPECT_EQ(work.notKept(status), QStringLiteral("could be kept neither in ") + item.folder
                                                + QStringLiteral(" nor in the temporary folder: ")
                                                + QString::fromLatin1(item.notKept))
                << item.what;
        }
    }
}

TEST_F(RecoveredWorkTest, TheUserIsAskedUntilAnsweredOnceWithEveryCopyNamed)
{
    const RecoveredWork work(path(QStringLiteral("Recovered")), path(QStringLiteral("temp")));
    write(QStringLiteral("Recovered/Morning 2026-01-02 030405-0.song"), 2);
    write(QStringLiteral("Recovered/.hidden"));
    write(QStringLiteral("temp/Evening 2026-01-02 030405-1.song"));
    QStringList asked;
    const auto answer = [&asked](std::optional<bool> open) {
        return [&asked, open](const QString& text) {
            asked << text;
            return open;
        };
    };
    // A question closed without an answer (a stop signal) tells of nothing: asked again.
    EXPECT_TRUE(work.announce(QStringLiteral("Editor"), QStringLiteral("Open them now?"), answer(std::nullopt)).isEmpty());
    EXPECT_EQ(work.unannounced().size(), 2);
    const QStringList declined = work.announce(QStringLiteral("Editor"), QStringLiteral("Open them now?"), answer(false));
    EXPECT_TRUE(declined.isEmpty());
    ASSERT_EQ(asked.size(), 2);
    EXPECT_EQ(asked[1], asked[0]);
    EXPECT_TRUE(asked[0].startsWith(QStringLiteral("Editor "))) << asked[0].toStdString();
    EXPECT_TRUE(asked[0].contains(path(QStringLiteral("Recovered/Morning 2026-01-02 030405-0.song"))));
    EXPECT_TRUE(asked[0].contains(path(QStringLiteral("temp/Evening 2026-01-02 030405-1.song"))));
    EXPECT_FALSE(asked[0].contains(QStringLiteral(".hidden")));
    EXPECT_TRUE(asked[0].endsWith(QStringLiteral("Open them now?")));
    // Told once: the next start asks nothing.
    EXPECT_TRUE(work.announce(QStringLiteral("Editor"), QStringLiteral("Open them now?"), answer(true)).isEmpty());
    EXPECT_EQ(asked.size(), 2);

    write(QStringLiteral("Recovered/Night 2026-01-03 030405-0.song"));
    EXPECT_EQ(work.announce(QStringLiteral("Editor"), QStringLiteral("Open them now?"), answer(true)),
              QStringList{path(QStringLiteral("Recovered/Night 2026-01-03 030405-0.song"))});
    EXPECT_EQ(asked.size(), 3);
}

} // namespace
