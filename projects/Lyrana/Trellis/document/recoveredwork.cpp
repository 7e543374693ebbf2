// Recovered copies of unsaved work: where they are kept, and which the user has been told of.
#include "recoveredwork.h"

#include <algorithm>
#include <cstdio>
#include <set>
#include <utility>
#include <vector>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <Trellis/htmlescape.h>
#include <Trellis/qtext.h>
#include <vellrt/vlfile.h>

namespace trellis {
namespace {

/* The record of copies told of: one file name per line, UTF-8. Names, not paths, so that a
 * folder the user moves keeps its record. A missing or unreadable record names nothing. */
constexpr const char* kRecordName = ".announced";

std::set<QString> readRecord(const QString& folder)
{
    std::set<QString> names;
    QFile file(QDir(folder).filePath(QString::fromLatin1(kRecordName)));
    if (!file.open(QIODevice::ReadOnly))
        return names;
    for (const QByteArray& line : file.readAll().split('\n')) {
        if (!line.isEmpty())
            names.insert(QString::fromUtf8(line));
    }
    return names;
}

} // namespace

RecoveredWork::RecoveredWork(QString folder, QString fallbackFolder, CopyFilter isCopy)
    : m_folder(std::move(folder)), m_fallbackFolder(std::move(fallbackFolder)), m_isCopy(std::move(isCopy))
{
}

QString RecoveredWork::temporaryFolderFor(const QString& program)
{
    // Empty when the temporary folder is missing (Qt answers an empty path then), never a
    // folder relative to wherever the program was started.
    const QString temporary = QDir::tempPath();
    return temporary.isEmpty() ? QString() : QDir(temporary).filePath(program + QStringLiteral(" Recovered"));
}

vl_status RecoveredWork::keep(const std::function<vl_status(const QString& folder)>& save) const
{
    vl_status status = VL_STATUS_OPERATION_FAILED;
    for (const QString& folder : folders()) {
        if (folder.isEmpty())
            continue;
        status = vell::VLFolder::create(toVLString(folder));
        if (status == VL_STATUS_SUCCESS)
            status = save(folder);
        if (status == VL_STATUS_SUCCESS)
            return status;
    }
    return status;
}

QString RecoveredWork::notKept(vl_status status) const
{
    return QStringLiteral("could be kept neither in %1 nor in the temporary folder: %2 (status %3)")
        .arg(m_folder, QString::fromUtf8(vl_status_getText(status)), QString::asprintf("0x%08X", unsigned(status)));
}

QStringList RecoveredWork::copiesIn(const QString& folder) const
{
    QStringList copies;
    if (folder.isEmpty())
        return copies;
    // Hidden files (the record among them) are left out by the listing itself.
    for (const QFileInfo& entry : QDir(folder).entryInfoList(QDir::Files, QDir::Time | QDir::Reversed)) {
        if (!m_isCopy || m_isCopy(entry.fileName()))
            copies << entry.absoluteFilePath();
    }
    return copies;
}

QStringList RecoveredWork::unannounced() const
{
    std::vector<QFileInfo> found;
    for (const QString& folder : folders()) {
        const std::set<QString> told = readRecord(folder);
        for (const QString& copy : copiesIn(folder)) {
            const QFileInfo info(copy);
            if (!told.count(info.fileName()))
                found.push_back(info);
        }
    }
    std::stable_sort(found.begin(), found.end(), [](const QFileInfo& a, const QFileInfo& b) {
        return a.lastModified() < b.lastModified();
    });
    QStringList copies;
    for (const QFileInfo& info : found)
        copies << info.absoluteFilePath();
    return copies;
}

bool RecoveredWork::markAnnounced(const QStringList& copies) const
{
    bool written = true;
    for (const QString& folder : folders()) {
        if (folder.isEmpty())
            continue;
        const QDir dir(folder);
        const std::set<QString> told = readRecord(folder);
        std::set<QString> kept;
        QByteArray record;
        for (const QString& copy : copiesIn(folder)) {
            const QString name = QFileInfo(copy).fileName();
            if (told.count(name) || copies.contains(dir.absoluteFilePath(name))) {
                kept.insert(name);
                record += name.toUtf8() + '\n';
            }
        }
        // Names of copies the user removed go, so that a later copy of the same name is new.
        if (kept != told)
            written = vell::VLFile::writeAtomically(toVLString(dir.filePath(QString::fromLatin1(kRecordName))),
                                                    record.constData(), std::size_t(record.size()))
                          == VL_STATUS_SUCCESS
                      && written;
    }
    return written;
}

QString RecoveredWork::message(const QString& program, const QStringList& copies, const QString& question)
{
    QString text = htmlEscape(program) + QStringLiteral(" was stopped before it could ask about unsaved changes, and kept ")
                   + (copies.size() == 1 ? QStringLiteral("a copy of them") : QStringLiteral("copies of them"))
                   + QStringLiteral(":<br>");
    for (const QString& copy : copies)
        text += QStringLiteral("<br>") + htmlEscape(QDir::toNativeSeparators(copy));
    return text + QStringLiteral("<br><br>") + htmlEscape(question);
}

QStringList RecoveredWork::announce(const QString& program, const QString& question, const Ask& ask) const
{
    const QStringList copies = unannounced();
    if (copies.isEmpty())
        return {};
    for (const QString& copy : copies)
        std::fprintf(stderr, "%s: recovered work from an earlier stop is kept in %s\n", program.toUtf8().constData(),
                     copy.toUtf8().constData());
    const std::optional<bool> open = ask ? ask(message(program, copies, question)) : std::nullopt;
    if (!open)
        return {};
    markAnnounced(copies);
    return *open ? copies : QStringList();
}

} // namespace trellis
