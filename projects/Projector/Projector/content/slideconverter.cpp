// The presentation-to-PDF conversion, run as a child process with a time limit.
#include "slideconverter.h"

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

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

namespace projector {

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
    return {QStringLiteral("-env:UserInstallation=") + QUrl::fromLocalFile(profile).toString(QUrl::FullyEncoded),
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
    if (!available() || !QFileInfo(file).isFile() || !QDir().mkpath(m_options.cacheFolder))
        return false;
    // A folder of its own (mode 0700) for each conversion: other Projectors of this user may
    // convert the same file at the same time. The process id in its name lets a later
    // Projector remove it should this one be killed before it could.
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
    for (const QString& argument : argumentsFor(file, m_workFolder))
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
    m_file = file;
    m_done = std::move(done);
    m_ended = new QSocketNotifier(m_group->endedFd(), QSocketNotifier::Read);
    QObject::connect(m_ended, &QSocketNotifier::activated, m_ended, [this] { converterEnded(); });
    m_timer = new QTimer;
    m_timer->setSingleShot(true);
    QObject::connect(m_timer, &QTimer::timeout, m_timer, [this] { finish(Outcome::TimedOut); });
    m_timer->start(m_options.timeLimitMs);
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
    finish(*code == 0 ? Outcome::Converted : Outcome::Failed);
}

void SlideConverter::finish(Outcome outcome)
{
    if (!m_group)
        return;
    QString pdf;
    if (outcome == Outcome::Converted) {
        const QString written = m_workFolder + QLatin1Char('/') + QFileInfo(m_file).completeBaseName() + QStringLiteral(".pdf");
        pdf = pdfPathOf(m_file);
        // rename() replaces a PDF another conversion of the same file put there in one step, so
        // a reader never meets a missing or half-written file.
        if (!QFileInfo(written).isFile()
            || ::rename(QFile::encodeName(written).constData(), QFile::encodeName(pdf).constData()) != 0) {
            outcome = Outcome::Failed;
            pdf.clear();
        }
    }
    if (outcome != Outcome::Converted) {
        // Another Projector's conversion of the same file may have finished meanwhile.
        if (const QString other = cachedPdf(m_file); !other.isEmpty()) {
            outcome = Outcome::Converted;
            pdf = other;
        }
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
        // A helper of the killed group may still have finished writing a file after the first
        // pass: a second one takes it.
        if (!QDir(m_workFolder).removeRecursively())
            QDir(m_workFolder).removeRecursively();
        m_workFolder.clear();
    }
}

} // namespace projector
