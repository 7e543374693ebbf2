// The presentation-to-PDF conversion, run as a child process with a time limit.
#include "slideconverter.h"

#include <Projector/content/officesocket.h>
#include <Projector/workers/guardedgroup.h>
#include <Projector/workers/leftovers.h>

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcessEnvironment>
#include <QSocketNotifier>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace projector {

namespace {

// How a try's converter ended without a PDF, in words. The group's exit code is 128 + the
// signal's number when a signal ended the program.
QString endOfConverter(int exitCode, bool wroteFile)
{
    if (exitCode > 128 && exitCode < 128 + NSIG) {
        const char* name = ::sigabbrev_np(exitCode - 128);
        return QStringLiteral("the converter was killed by signal %1")
            .arg(name ? QStringLiteral("SIG") + QString::fromLatin1(name) : QString::number(exitCode - 128));
    }
    if (exitCode != 0)
        return QStringLiteral("the converter ended with status %1%2")
            .arg(exitCode)
            .arg(wroteFile ? QString() : QStringLiteral(" and wrote no PDF"));
    return QStringLiteral("the converter ended without writing a PDF");
}

} // namespace

SlideConverter::SlideConverter(Options options) : m_options(std::move(options))
{
    if (m_options.cacheFolder.isEmpty())
        m_options.cacheFolder = defaultCacheFolder();
}

SlideConverter::~SlideConverter() { cancel(); }

QString SlideConverter::defaultCacheFolder()
{
    QString base = qEnvironmentVariable("XDG_CACHE_HOME");
    if (!base.startsWith(QLatin1Char('/')))
        base = QDir::homePath() + QStringLiteral("/.cache");
    return base + QStringLiteral("/Lyrana/slides");
}

bool SlideConverter::available() const
{
    return !programPath().isEmpty();
}

QString SlideConverter::programPath() const
{
    if (m_options.program.contains(QLatin1Char('/'))) {
        const QFileInfo info(m_options.program);
        return info.isExecutable() ? info.absoluteFilePath() : QString();
    }
    return QStandardPaths::findExecutable(m_options.program);
}

QString SlideConverter::keyOf(const QString& file) const
{
    const QFileInfo info(file);
    const QString identity = info.absoluteFilePath() + QLatin1Char('\n') + QString::number(info.size())
                             + QLatin1Char('\n')
                             + QString::number(info.lastModified().toMSecsSinceEpoch());
    return QString::fromLatin1(QCryptographicHash::hash(identity.toUtf8(), QCryptographicHash::Sha256).toHex());
}

QString SlideConverter::cachedPdf(const QString& file) const
{
    const QString pdf = pdfPathOf(file);
    return QFileInfo(pdf).isFile() ? pdf : QString();
}

QString SlideConverter::pdfPathOf(const QString& file) const
{
    return m_options.cacheFolder + QLatin1Char('/') + keyOf(file) + QStringLiteral(".pdf");
}

QStringList SlideConverter::argumentsFor(const QString& file, const QString& workFolder) const
{
    const QString profile = workFolder + QStringLiteral("/profile");
    return {QStringLiteral("-env:UserInstallation=") + officeProfileUrl(profile),
            QStringLiteral("--headless"),
            QStringLiteral("--convert-to"),
            QStringLiteral("pdf"),
            QStringLiteral("--outdir"),
            workFolder,
            QFileInfo(file).absoluteFilePath()};
}

bool SlideConverter::convert(const QString& file, Done done)
{
    VL_ASSERT_OWNING_THREAD(m_owner);
    cancel();
    m_tries = 0;
    m_failure.clear();
    if (!available() || !QFileInfo(file).isFile() || !QDir().mkpath(m_options.cacheFolder))
        return false;
    m_file = file;
    if (!startTry()) {
        m_file.clear();
        return false;
    }
    m_done = std::move(done);
    // One limit for every try: a second try gets only what the first left of it.
    m_timer = new QTimer;
    m_timer->setSingleShot(true);
    QObject::connect(m_timer, &QTimer::timeout, m_timer, [this] {
        addFailure(QStringLiteral("the time limit of %1 s ran out").arg(m_options.timeLimitMs / 1000.0));
        finish(Outcome::TimedOut, cachedPdf(m_file));
    });
    m_timer->start(m_options.timeLimitMs);
    return true;
}

bool SlideConverter::startTry()
{
    // A folder of its own (mode 0700) for each try: other Projectors of this user may convert
    // the same file at the same time, and a try after a crash starts from a fresh profile. The
    // process id in its name lets a later Projector remove it should this one be killed before
    // it could.
    QTemporaryDir work(QString::fromStdString(ownedFolderTemplate(m_options.cacheFolder.toStdString(), kSlideWorkPrefix)));
    if (!work.isValid())
        return false;
    // The office suite's own temporary files go inside too, so that removing the folder
    // removes them also after the converter was killed half-way.
    const QString temporary = work.path() + QStringLiteral("/tmp");
    if (!QDir().mkpath(temporary))
        return false;
    work.setAutoRemove(false);
    m_workFolder = work.path();
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("TMPDIR"), temporary);
    std::vector<std::string> environmentBytes;
    for (const QString& entry : environment.toStringList())
        environmentBytes.push_back(entry.toLocal8Bit().toStdString());
    std::vector<std::string> argumentBytes;
    for (const QString& argument : argumentsFor(m_file, m_workFolder))
        argumentBytes.push_back(QFile::encodeName(argument).toStdString());
    // Its own process group, ended as a whole by a time limit, a cancel or the Projector's
    // death, so the helpers the office suite starts go too.
    auto group = std::make_unique<GuardedGroup>();
    if (!group->start(QFile::encodeName(programPath()).toStdString(), argumentBytes, environmentBytes)) {
        QDir(m_workFolder).removeRecursively();
        m_workFolder.clear();
        return false;
    }
    m_group = std::move(group);
    ++m_tries;
    m_ended = new QSocketNotifier(m_group->endedFd(), QSocketNotifier::Read);
    QObject::connect(m_ended, &QSocketNotifier::activated, m_ended, [this] { converterEnded(); });
    return true;
}

void SlideConverter::converterEnded()
{
    m_ended->setEnabled(false);
    const std::optional<int> code = m_group->collect();
    if (!code) {
        m_ended->setEnabled(true);
        return;
    }
    const QString pdf = resultOf(*code);
    if (pdf.isEmpty() && m_tries < kTries) {
        endTry(true);
        if (startTry())
            return;
        addFailure(QStringLiteral("the converter could not be started again"));
    }
    finish(pdf.isEmpty() ? Outcome::Failed : Outcome::Converted, pdf);
}

QString SlideConverter::resultOf(int exitCode)
{
    const QString written = m_workFolder + QLatin1Char('/') + QFileInfo(m_file).completeBaseName() + QStringLiteral(".pdf");
    const bool wrote = QFileInfo(written).isFile();
    if (exitCode == 0 && wrote) {
        // rename() replaces a PDF another conversion of the same file put there in one step, so
        // a reader never meets a missing or half-written file.
        const QString pdf = pdfPathOf(m_file);
        if (::rename(QFile::encodeName(written).constData(), QFile::encodeName(pdf).constData()) == 0)
            return pdf;
        addFailure(QStringLiteral("its PDF could not be moved into the cache folder (%1)")
                       .arg(QString::fromLocal8Bit(std::strerror(errno))));
    } else {
        addFailure(endOfConverter(exitCode, wrote));
    }
    // Another Projector's conversion of the same file may have finished meanwhile.
    return cachedPdf(m_file);
}

void SlideConverter::addFailure(const QString& reason)
{
    if (!m_failure.isEmpty())
        m_failure += QStringLiteral("; ");
    m_failure += QStringLiteral("try %1 of %2: ").arg(m_tries).arg(kTries) + reason;
}

void SlideConverter::finish(Outcome outcome, QString pdf)
{
    // The time limit runs from the start to the end of a conversion, through all its tries.
    if (!m_timer)
        return;
    if (!pdf.isEmpty()) {
        outcome = Outcome::Converted;
        m_failure.clear();
    }
    endProcess(true);
    Done done = std::move(m_done);
    m_done = nullptr;
    if (done)
        done(outcome, pdf);
}

void SlideConverter::cancel()
{
    VL_ASSERT_OWNING_THREAD(m_owner);
    m_done = nullptr;
    endProcess(false);
}

void SlideConverter::endProcess(bool fromItsSignal)
{
    if (m_timer) {
        m_timer->stop();
        if (fromItsSignal)
            m_timer->deleteLater();
        else
            delete m_timer;
        m_timer = nullptr;
    }
    endTry(fromItsSignal);
}

void SlideConverter::endTry(bool fromItsSignal)
{
    if (m_ended) {
        m_ended->setEnabled(false);
        // Inside the notifier's own signal it goes later.
        if (fromItsSignal)
            m_ended->deleteLater();
        else
            delete m_ended;
        m_ended = nullptr;
    }
    // Ends what still runs of the group and reaps it (a group that ended was reaped already).
    m_group.reset();
    if (!m_workFolder.isEmpty()) {
        // The one file of the try outside its folder: a killed office suite leaves it.
        removeOfficeSocketFiles(m_workFolder + QStringLiteral("/profile"));
        // A helper of the killed group may still have finished writing a file after the first
        // pass: a second one takes it.
        if (!QDir(m_workFolder).removeRecursively())
            QDir(m_workFolder).removeRecursively();
        m_workFolder.clear();
    }
}

} // namespace projector
