// The slide show with real parts: a two-page PDF written here, the conversion through a
// stand-in converter script (its arguments, profile, two conversions of one file at once, a
// second try with a fresh profile after a crash, failure, time limit, a close during either
// try and a late result, a failure told in the projector's replies), and through the office
// suite on a small presentation for two shows at once when it is installed, where a conversion
// ended half-way leaves nothing of it behind, in its cache folder or in /tmp.
#include "projectortesting.h"

#include <Projector/content/contenthost.h>
#include <Projector/content/slideconverter.h>
#include <Projector/content/slidepages.h>
#include <Projector/content/slideshow.h>

#include <Beamcore/displaystatus.h>
#include <Beamcore/projectorrequests.h>
#include <desktop/offscreenapp.h>

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QPdfWriter>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextStream>
#include <QWidget>

#include <map>
#include <optional>

#include <unistd.h>

using projector::SlideConverter;
using projector::SlidePages;
using projector::SlideShow;

namespace {

constexpr int kWaitMs = 120000;

// A PDF of one page per colour, landscape 16:9.
void writePdf(const QString& path, const std::vector<QColor>& colors)
{
    QPdfWriter writer(path);
    writer.setPageSize(QPageSize(QSizeF(160, 90), QPageSize::Millimeter));
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    writer.setResolution(72);
    QPainter painter(&writer);
    for (size_t i = 0; i < colors.size(); ++i) {
        if (i > 0)
            writer.newPage();
        painter.fillRect(QRect(QPoint(0, 0), QSize(writer.width(), writer.height())), colors[i]);
    }
}

// A converter stand-in: records its arguments, then runs the given shell body. One that kills
// itself leaves no core file.
QString writeScript(const QTemporaryDir& dir, const QString& body)
{
    const QString path = dir.filePath(QStringLiteral("convert.sh"));
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    QTextStream(&file) << "#!/bin/sh\nulimit -c 0\nfor a in \"$@\"; do echo \"$a\"; done > \"" << dir.filePath(QStringLiteral("args.txt"))
                       << "\"\n" << body << "\n";
    file.close();
    file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return path;
}

QStringList readLines(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

bool closeTo(QColor a, QColor b)
{
    return std::abs(a.red() - b.red()) < 40 && std::abs(a.green() - b.green()) < 40 && std::abs(a.blue() - b.blue()) < 40;
}

QColor centreOf(const QImage& image) { return image.pixelColor(image.width() / 2, image.height() / 2); }

// Waits until the process has ended (killed, or done) and what its end posted to the window
// thread has been handled.
void waitUntilEnded(pid_t pid)
{
    const auto gone = [pid] {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        if (!stat.open(QIODevice::ReadOnly))
            return true;
        const QByteArray fields = stat.readAll();
        const qsizetype state = fields.lastIndexOf(')') + 2;
        return state < fields.size() && fields[state] == 'Z';
    };
    EXPECT_TRUE(desktop::processEventsUntil(gone, 30000));
    desktop::processEventsUntil([] { return false; }, 0);
}

// The process id a stand-in wrote into pidFile once it runs (0 when it never did); the file
// is removed, so the next run's can be told apart.
pid_t standInId(const QString& pidFile)
{
    if (!desktop::processEventsUntil([&] { return QFileInfo::exists(pidFile); }, 30000))
        return 0;
    QFile file(pidFile);
    const pid_t pid = file.open(QIODevice::ReadOnly) ? pid_t(file.readAll().trimmed().toInt()) : 0;
    QFile::remove(pidFile);
    return pid;
}

// The conversions' work folders left in a cache folder.
QStringList workFolders(const QString& cacheFolder)
{
    return QDir(cacheFolder).entryList({QStringLiteral("work-*")}, QDir::Dirs | QDir::NoDotAndDotDot);
}

struct ConversionResult {
    std::optional<SlideConverter::Outcome> outcome;
    QString pdf;
};

} // namespace

class SlideShowTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { desktop::ensureOffscreenApplication(); }
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_pdf = m_dir.filePath(QStringLiteral("two.pdf"));
        writePdf(m_pdf, {Qt::red, Qt::blue});
    }

    SlideConverter::Options options(const QString& program, int timeLimitMs = kWaitMs) const
    {
        SlideConverter::Options o;
        o.program = program;
        o.cacheFolder = m_dir.filePath(QStringLiteral("cache"));
        o.timeLimitMs = timeLimitMs;
        return o;
    }

    QString presentation() const
    {
        const QString path = m_dir.filePath(QStringLiteral("hymns.odp"));
        QFile file(path);
        if (!QFileInfo::exists(path) && file.open(QIODevice::WriteOnly))
            file.write("slides");
        return path;
    }

    QTemporaryDir m_dir;
    QString m_pdf;
};

TEST_F(SlideShowTest, PagesStepWithinTheDocumentAndKeepTheirAspect)
{
    SlidePages pages;
    ASSERT_TRUE(pages.load(m_pdf));
    pages.setTargetSize(QSize(400, 400));
    EXPECT_EQ(pages.pageCount(), 2);
    EXPECT_TRUE(pages.next());
    EXPECT_FALSE(pages.next()) << "no step past the last page";
    EXPECT_EQ(pages.currentPage(), 1);
    const QImage page2 = pages.currentImage();
    EXPECT_EQ(page2.width(), 400);
    EXPECT_NEAR(page2.height(), 225, 2) << "16:9 kept inside a square";
    EXPECT_TRUE(closeTo(centreOf(page2), Qt::blue));
    EXPECT_TRUE(pages.previous());
    EXPECT_FALSE(pages.previous());
    EXPECT_TRUE(closeTo(centreOf(pages.currentImage()), Qt::red));
    EXPECT_FALSE(pages.load(m_dir.filePath(QStringLiteral("missing.pdf"))));
    EXPECT_EQ(pages.pageCount(), 0);
}

TEST_F(SlideShowTest, APdfIsShownOverTheWindowAndStepsPage)
{
    QWidget window;
    window.resize(320, 180);
    window.show();
    SlideShow show(&window, options(QStringLiteral("/nonexistent/converter")));
    ASSERT_TRUE(show.open(m_pdf));
    ASSERT_TRUE(show.shown());
    EXPECT_EQ(show.layer()->size(), window.size());
    show.next();
    show.next();
    show.previous();
    EXPECT_EQ(show.pages().currentPage(), 0);
    show.next();
    const QImage drawn = show.layer()->grab().toImage();
    EXPECT_TRUE(closeTo(drawn.pixelColor(160, 90), Qt::blue));
    show.close();
    EXPECT_FALSE(show.shown());
    EXPECT_FALSE(show.layer()->isVisible());
    // Without the converter, a presentation cannot be shown and the screen stays as it was.
    EXPECT_FALSE(show.open(presentation()));
    EXPECT_FALSE(show.layer()->isVisible());
}

TEST_F(SlideShowTest, TheConverterGetsAnArgumentListWithAPrivateProfileAndItsResultIsCached)
{
    const QString script = writeScript(m_dir, QStringLiteral("out=\"$6\"; cp \"%1\" \"$out/hymns.pdf\"").arg(m_pdf));
    QWidget window;
    window.resize(320, 180);
    window.show();
    SlideShow show(&window, options(script));
    const QString file = presentation();
    ASSERT_TRUE(show.open(file));
    EXPECT_FALSE(show.shown()) << "the screen stays as it was while converting";
    ASSERT_TRUE(desktop::processEventsUntil([&] { return show.shown(); }, kWaitMs));
    const QStringList args = readLines(m_dir.filePath(QStringLiteral("args.txt")));
    ASSERT_EQ(args.size(), 7);
    EXPECT_EQ(args.mid(1, 3), (QStringList{QStringLiteral("--headless"), QStringLiteral("--convert-to"), QStringLiteral("pdf")}));
    EXPECT_EQ(args[4], QStringLiteral("--outdir"));
    // The conversion's own folder under the cache, with its profile inside.
    EXPECT_TRUE(args[5].startsWith(m_dir.filePath(QStringLiteral("cache/work-")))) << args[5].toStdString();
    EXPECT_EQ(args[0], QStringLiteral("-env:UserInstallation=file://") + args[5] + QStringLiteral("/profile"));
    EXPECT_EQ(args[6], QFileInfo(file).absoluteFilePath());
    EXPECT_FALSE(show.converter().cachedPdf(file).isEmpty());
    EXPECT_FALSE(QFileInfo::exists(args[5])) << "the work folder goes with its conversion";

    // Shown again from the cache: the converter is not run.
    QFile::remove(m_dir.filePath(QStringLiteral("args.txt")));
    show.close();
    ASSERT_TRUE(show.open(file));
    EXPECT_TRUE(show.shown());
    EXPECT_FALSE(QFileInfo::exists(m_dir.filePath(QStringLiteral("args.txt"))));
}

TEST_F(SlideShowTest, TwoShowsConvertingOneFileAtOnceBothShowIt)
{
    // As two Projectors of one user: the same cache folder, one presentation. Each stand-in
    // notes its folders, waits until both run, and writes its PDF there.
    const QString go = m_dir.filePath(QStringLiteral("go"));
    const QString started = m_dir.filePath(QStringLiteral("started.txt"));
    const QString script = writeScript(
        m_dir, QStringLiteral("echo \"$6 $1\" >> \"%1\"; while [ ! -e \"%2\" ]; do sleep 0.05; done; cp \"%3\" \"$6/hymns.pdf\"")
                   .arg(started, go, m_pdf));
    QWidget window;
    window.resize(320, 180);
    window.show();
    SlideShow first(&window, options(script));
    SlideShow second(&window, options(script));
    ASSERT_TRUE(first.open(presentation()));
    ASSERT_TRUE(second.open(presentation()));
    ASSERT_TRUE(desktop::processEventsUntil([&] { return readLines(started).size() == 2; }, kWaitMs));
    const QStringList runs = readLines(started);
    EXPECT_NE(runs[0].section(QLatin1Char(' '), 0, 0), runs[1].section(QLatin1Char(' '), 0, 0)) << "work folders";
    EXPECT_NE(runs[0].section(QLatin1Char(' '), 1), runs[1].section(QLatin1Char(' '), 1)) << "profiles";
    QFile(go).open(QIODevice::WriteOnly);
    ASSERT_TRUE(desktop::processEventsUntil([&] { return !first.converting() && !second.converting(); }, kWaitMs));
    EXPECT_TRUE(first.shown());
    EXPECT_TRUE(second.shown());
    EXPECT_EQ(second.pages().pageCount(), 2);
    EXPECT_FALSE(first.converter().cachedPdf(presentation()).isEmpty());
}

TEST_F(SlideShowTest, AConverterThatEndsWithoutItsPdfIsTriedOnceMoreWithAFreshProfile)
{
    // The first run makes its profile, as the office suite does, and then ends the way its
    // crashing first start does or without a PDF; the second writes the PDF.
    const struct {
        const char* what;
        const char* firstRun;
    } cases[] = {
        {"killed by SIGSEGV", "kill -SEGV $$"},
        {"killed by SIGABRT", "kill -ABRT $$"},
        {"a non-zero status", "exit 1"},
        {"no PDF written", "exit 0"},
    };
    const QString runs = m_dir.filePath(QStringLiteral("runs.txt"));
    const QString crashed = m_dir.filePath(QStringLiteral("crashed"));
    QWidget window;
    window.resize(320, 180);
    window.show();
    for (const auto& c : cases) {
        QFile::remove(runs);
        QFile::remove(crashed);
        const QString script = writeScript(
            m_dir, QStringLiteral("if [ -e \"$6/profile\" ]; then echo \"$6 reused\" >> \"%1\"; else echo \"$6\" >> \"%1\"; fi\n"
                                  "mkdir \"$6/profile\"\n"
                                  "if [ ! -e \"%2\" ]; then : > \"%2\"; %3; fi\n"
                                  "cp \"%4\" \"$6/hymns.pdf\"")
                       .arg(runs, crashed, QString::fromLatin1(c.firstRun), m_pdf));
        SlideConverter::Options o = options(script);
        o.cacheFolder = m_dir.filePath(QStringLiteral("cache ") + QString::fromLatin1(c.what));
        SlideShow show(&window, o);
        ASSERT_TRUE(show.open(presentation())) << c.what;
        ASSERT_TRUE(desktop::processEventsUntil([&] { return !show.converting(); }, kWaitMs)) << c.what;
        EXPECT_TRUE(show.shown()) << c.what;
        EXPECT_EQ(show.converter().tries(), 2) << c.what;
        EXPECT_EQ(show.converter().failure().toStdString(), "") << c.what;
        // Each try in a work folder of its own, the second with a profile nobody used.
        const QStringList folders = readLines(runs);
        ASSERT_EQ(folders.size(), 2) << c.what;
        EXPECT_NE(folders[0], folders[1]) << c.what;
        EXPECT_FALSE(folders[1].endsWith(QStringLiteral(" reused"))) << c.what;
        EXPECT_EQ(workFolders(o.cacheFolder), QStringList()) << c.what << ": both tries' folders go";
    }
}

TEST_F(SlideShowTest, FailuresAndTheTimeLimitLeaveTheScreenAsItWas)
{
    // A converter that never writes its PDF runs twice, and the failure says how each try ended;
    // one that outlives the time limit runs once and is ended with it. Each run writes its
    // process id first.
    struct Case {
        const char* what;
        QString body;
        int timeLimitMs;
        SlideConverter::Outcome expected;
        int runs; // at most this many for the time limit: see below
        std::string failure;
    };
    const std::vector<Case> cases{
        {"exit status", QStringLiteral("exit 3"), kWaitMs, SlideConverter::Outcome::Failed, 2,
         "try 1 of 2: the converter ended with status 3 and wrote no PDF; "
         "try 2 of 2: the converter ended with status 3 and wrote no PDF"},
        {"no file written", QStringLiteral("exit 0"), kWaitMs, SlideConverter::Outcome::Failed, 2,
         "try 1 of 2: the converter ended without writing a PDF; "
         "try 2 of 2: the converter ended without writing a PDF"},
        {"killed by a signal", QStringLiteral("kill -SEGV $$"), kWaitMs, SlideConverter::Outcome::Failed, 2,
         "try 1 of 2: the converter was killed by signal SIGSEGV; "
         "try 2 of 2: the converter was killed by signal SIGSEGV"},
        {"time limit", QStringLiteral("exec sleep 60"), 300, SlideConverter::Outcome::TimedOut, 1,
         "try 1 of 2: the time limit of 0.3 s ran out"},
    };
    const QString runs = m_dir.filePath(QStringLiteral("runs.txt"));
    for (const Case& c : cases) {
        QFile::remove(runs);
        SlideConverter converter(
            options(writeScript(m_dir, QStringLiteral("echo $$ >> \"%1\"\n").arg(runs) + c.body), c.timeLimitMs));
        ConversionResult result;
        ASSERT_TRUE(converter.convert(presentation(), [&](SlideConverter::Outcome outcome, const QString& pdf) {
            result = {outcome, pdf};
        })) << c.what;
        ASSERT_TRUE(desktop::processEventsUntil([&] { return result.outcome.has_value(); }, kWaitMs)) << c.what;
        EXPECT_EQ(*result.outcome, c.expected) << c.what;
        EXPECT_TRUE(result.pdf.isEmpty()) << c.what;
        EXPECT_FALSE(converter.running()) << c.what;
        EXPECT_TRUE(converter.cachedPdf(presentation()).isEmpty()) << c.what;
        const QStringList started = readLines(runs);
        if (c.expected == SlideConverter::Outcome::TimedOut) {
            // A loaded machine may not even start the shell before the limit runs out, so the
            // stand-in ran once or not at all; what it started is ended with the conversion.
            EXPECT_LE(started.size(), c.runs) << c.what;
            for (const QString& pid : started)
                waitUntilEnded(pid_t(pid.toInt()));
        } else {
            EXPECT_EQ(started.size(), c.runs) << c.what;
        }
        EXPECT_EQ(converter.tries(), c.runs) << c.what;
        EXPECT_EQ(converter.failure().toStdString(), c.failure) << c.what;
        EXPECT_EQ(workFolders(converter.cacheFolder()), QStringList()) << c.what;
    }
    SlideConverter missing(options(m_dir.filePath(QStringLiteral("no-such-converter"))));
    EXPECT_FALSE(missing.convert(presentation(), [](SlideConverter::Outcome, const QString&) { ADD_FAILURE(); }));
}

TEST_F(SlideShowTest, TheSecondTryGetsOnlyWhatTheFirstLeftOfTheTimeLimit)
{
    // The first run crashes after 2 s, the second never ends. With the 4 s limit running on,
    // the conversion ends at 4 s; a limit started anew for the second try could not end it
    // before 6 s.
    const QString crashed = m_dir.filePath(QStringLiteral("crashed"));
    SlideConverter converter(options(
        writeScript(m_dir, QStringLiteral("if [ ! -e \"%1\" ]; then : > \"%1\"; sleep 2; kill -SEGV $$; fi\nexec sleep 60").arg(crashed)),
        4000));
    ConversionResult result;
    QElapsedTimer clock;
    clock.start();
    ASSERT_TRUE(converter.convert(presentation(), [&](SlideConverter::Outcome outcome, const QString& pdf) {
        result = {outcome, pdf};
    }));
    ASSERT_TRUE(desktop::processEventsUntil([&] { return result.outcome.has_value(); }, kWaitMs));
    EXPECT_LT(clock.elapsed(), 6000);
    EXPECT_EQ(*result.outcome, SlideConverter::Outcome::TimedOut);
    EXPECT_EQ(converter.tries(), 2);
    EXPECT_EQ(converter.failure().toStdString(),
              "try 1 of 2: the converter was killed by signal SIGSEGV; try 2 of 2: the time limit of 4 s ran out");
}

TEST_F(SlideShowTest, ACancelDuringTheSecondTryEndsItAndRemovesItsFolder)
{
    // The first run crashes; the second says who it is and where it works, and waits.
    const QString crashed = m_dir.filePath(QStringLiteral("crashed"));
    const QString pidFile = m_dir.filePath(QStringLiteral("pid"));
    const QString folderFile = m_dir.filePath(QStringLiteral("folder.txt"));
    const QString script = writeScript(
        m_dir, QStringLiteral("if [ ! -e \"%1\" ]; then : > \"%1\"; kill -SEGV $$; fi\n"
                              "echo \"$6\" > \"%3\"; echo $$ > \"%2.new\"; mv \"%2.new\" \"%2\"; exec sleep 60")
                   .arg(crashed, pidFile, folderFile));
    SlideConverter converter(options(script));
    ASSERT_TRUE(converter.convert(presentation(), [](SlideConverter::Outcome, const QString&) { ADD_FAILURE(); }));
    const pid_t second = standInId(pidFile);
    ASSERT_NE(second, 0);
    EXPECT_TRUE(QFileInfo::exists(crashed));
    EXPECT_EQ(converter.tries(), 2);
    const QStringList folder = readLines(folderFile);
    ASSERT_EQ(folder.size(), 1);
    converter.cancel();
    EXPECT_FALSE(converter.running());
    waitUntilEnded(second);
    EXPECT_FALSE(QFileInfo::exists(folder[0]));
    EXPECT_EQ(workFolders(converter.cacheFolder()), QStringList());
}

TEST_F(SlideShowTest, AConversionEndingAfterACloseOrANewerOpenIsDropped)
{
    // The stand-in says who it is and waits for a go file, so the close certainly comes first.
    const QString go = m_dir.filePath(QStringLiteral("go"));
    const QString pidFile = m_dir.filePath(QStringLiteral("pid"));
    const QString script = writeScript(
        m_dir, QStringLiteral("echo $$ > \"%3.new\"; mv \"%3.new\" \"%3\"; "
                              "while [ ! -e \"%1\" ]; do sleep 0.05; done; cp \"%2\" \"$6/hymns.pdf\"")
                   .arg(go, m_pdf, pidFile));
    QWidget window;
    window.resize(320, 180);
    window.show();
    SlideShow show(&window, options(script));
    ASSERT_TRUE(show.open(presentation()));
    ASSERT_TRUE(show.converting());
    const pid_t first = standInId(pidFile);
    ASSERT_NE(first, 0);
    show.close();
    EXPECT_FALSE(show.converting());
    QFile(go).open(QIODevice::WriteOnly);
    waitUntilEnded(first);
    EXPECT_FALSE(show.shown());

    // A newer open replaces the running conversion; the PDF opened at once stays shown.
    QFile::remove(go);
    ASSERT_TRUE(show.open(presentation()));
    const pid_t second = standInId(pidFile);
    ASSERT_NE(second, 0);
    ASSERT_TRUE(show.open(m_pdf));
    QFile(go).open(QIODevice::WriteOnly);
    waitUntilEnded(second);
    EXPECT_TRUE(show.shown());
    EXPECT_EQ(show.pages().pageCount(), 2);
}

// The projector's replies over the real slide show part: a conversion that fails after the
// request was answered (the converter crashes, or ends with an error, on both tries) raises the
// failure flag in every reply from then on, a status query's too, until the show closes.
TEST_F(SlideShowTest, AConversionThatFailsRaisesTheFailureFlagInTheRepliesUntilTheShowCloses)
{
    using namespace beamcore;
    const struct {
        const char* what;
        const char* converter;
    } cases[] = {{"crashes", "kill -SEGV $$"}, {"ends with an error", "exit 1"}};
    QWidget window;
    window.resize(320, 180);
    window.show();
    const QString script = writeScript(m_dir, QString());
    projector::ContentHost content(projector::ContentHost::Factories{
        {}, [&] { return std::make_unique<SlideShow>(&window, options(script)); }, {}});
    projectortest::InterpreterBench bench;
    bench.host.content = &content;
    const auto replyFlags = [&](uint32_t command, std::optional<int32_t> subcommand = std::nullopt) {
        vell::VLMsg request(requestId(command));
        if (subcommand)
            buildSubcommand(request, *subcommand, vell::VLValue(vell::VLString(presentation().toStdString())));
        DisplayStatus status;
        status.readFromMsg(bench.interpreter.handleRequest(request, projector::RequestOrigin{true}));
        return status.flags();
    };
    for (const auto& c : cases) {
        writeScript(m_dir, QString::fromLatin1(c.converter));
        EXPECT_FALSE(replyFlags(CMD_PPT_COMMAND, PPT_OPEN) & DS_SHOW_FAILED) << c.what << ": taken, converting";
        EXPECT_TRUE(desktop::processEventsUntil([&] { return replyFlags(CMD_GET_STATUS) & DS_SHOW_FAILED; }, kWaitMs))
            << c.what;
        EXPECT_TRUE(replyFlags(CMD_PPT_COMMAND, PPT_NEXT) & DS_SHOW_FAILED) << c.what;
        EXPECT_FALSE(replyFlags(CMD_PPT_COMMAND, PPT_CLOSE) & DS_SHOW_FAILED) << c.what;
        EXPECT_FALSE(replyFlags(CMD_GET_STATUS) & DS_SHOW_FAILED) << c.what;
    }
}

TEST_F(SlideShowTest, TheOfficeSuiteConvertsARealPresentationForTwoShowsAtOnce)
{
    if (QStandardPaths::findExecutable(QStringLiteral("soffice")).isEmpty())
        GTEST_SKIP() << "the office suite is not installed";
    // As two Projectors of one user showing the presentation that goes live on both. Each
    // conversion starts the office suite in a profile of its own that does not exist yet, as on
    // a machine where it never ran; a start that crashes there is tried again.
    QWidget window;
    window.resize(320, 180);
    window.show();
    SlideShow show(&window, options(QStringLiteral("soffice"), 300000));
    SlideShow other(&window, options(QStringLiteral("soffice"), 300000));
    const QString fixture = m_dir.filePath(QStringLiteral("twoslides.odp"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(SUITE_TEST_DATA_DIR "/twoslides.odp"), fixture));
    ASSERT_TRUE(show.open(fixture));
    ASSERT_TRUE(other.open(fixture));
    ASSERT_TRUE(desktop::processEventsUntil([&] { return !show.converting() && !other.converting(); }, 300000));
    ASSERT_TRUE(show.shown());
    ASSERT_TRUE(other.shown());
    ASSERT_EQ(show.pages().pageCount(), 2);
    EXPECT_TRUE(closeTo(centreOf(show.pages().currentImage()), Qt::red));
    EXPECT_TRUE(closeTo(centreOf(other.pages().currentImage()), Qt::red)) << "the first slide on both";
    show.next();
    EXPECT_TRUE(closeTo(centreOf(show.pages().currentImage()), Qt::green));
}

namespace {

// The paths of the bound Unix sockets whose path holds part, each with its inode.
std::map<QString, QString> boundSockets(const QString& part)
{
    std::map<QString, QString> sockets;
    QFile table(QStringLiteral("/proc/net/unix"));
    if (!table.open(QIODevice::ReadOnly))
        return sockets;
    for (const QByteArray& line : table.readAll().split('\n')) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() >= 8 && fields[7].contains(part.toUtf8()))
            sockets[QString::fromUtf8(fields[7])] = QString::fromLatin1(fields[6]);
    }
    return sockets;
}

// Whether a process whose command line mentions text holds the socket with this inode.
bool heldByProcessMentioning(const QString& inode, const QString& text)
{
    for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        QFile command(QStringLiteral("/proc/") + entry + QStringLiteral("/cmdline"));
        if (entry.toInt() <= 0 || !command.open(QIODevice::ReadOnly) || !command.readAll().contains(text.toUtf8()))
            continue;
        const QString fds = QStringLiteral("/proc/") + entry + QStringLiteral("/fd");
        const QByteArray wanted = "socket:[" + inode.toLatin1() + "]";
        for (const QString& fd : QDir(fds).entryList(QDir::System | QDir::NoDotAndDotDot)) {
            char target[64];
            const ssize_t length = ::readlink(QFile::encodeName(fds + QLatin1Char('/') + fd).constData(), target, sizeof target);
            if (length > 0 && QByteArray(target, length) == wanted)
                return true;
        }
    }
    return false;
}

} // namespace

TEST_F(SlideShowTest, TheOfficeSuitesConversionEndedHalfWayLeavesNothingBehindInTmp)
{
    if (QStandardPaths::findExecutable(QStringLiteral("soffice")).isEmpty())
        GTEST_SKIP() << "the office suite is not installed";
    const QString fixture = m_dir.filePath(QStringLiteral("twoslides.odp"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(SUITE_TEST_DATA_DIR "/twoslides.odp"), fixture));
    // The office suite makes a socket file of its own while it runs, outside every folder the
    // conversion gives it; a conversion that ends first is tried again.
    QString socket;
    for (int attempt = 0; attempt < 5 && socket.isEmpty(); ++attempt) {
        const std::map<QString, QString> before = boundSockets(QStringLiteral("SingleOfficeIPC"));
        SlideConverter converter(options(QStringLiteral("soffice"), 300000));
        ASSERT_TRUE(converter.convert(fixture, [](SlideConverter::Outcome, const QString&) {}));
        desktop::processEventsUntil([&] {
            const QStringList work = workFolders(options(QString()).cacheFolder);
            for (const auto& [path, inode] : boundSockets(QStringLiteral("SingleOfficeIPC"))) {
                if (!before.contains(path) && !work.isEmpty() && heldByProcessMentioning(inode, work.front()))
                    socket = path;
            }
            return !socket.isEmpty() || !converter.running();
        }, kWaitMs);
        // Ended half-way, as a time limit, a close or a stop signal ends it.
        converter.cancel();
        EXPECT_EQ(workFolders(options(QString()).cacheFolder), QStringList());
        QDir(options(QString()).cacheFolder).removeRecursively();
    }
    ASSERT_FALSE(socket.isEmpty()) << "the office suite never made its socket file";
    EXPECT_FALSE(QFileInfo::exists(socket)) << socket.toStdString();
}
