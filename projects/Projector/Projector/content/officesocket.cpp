// The office suite's socket file named after a profile.
#include "officesocket.h"

#include <QCryptographicHash>
#include <QFile>
#include <QUrl>

#include <unistd.h>

namespace projector {

QString officeProfileUrl(const QString& profileFolder)
{
    return QUrl::fromLocalFile(profileFolder).toString(QUrl::FullyEncoded);
}

QStringList officeSocketFilesOf(const QString& profileFolder)
{
    // "OSL_PIPE_<user id>_SingleOfficeIPC_<hash>": the hash is the MD5 of the profile's URL in
    // the suite's 16-bit text in memory, each byte in hexadecimal without a leading zero.
    const QString url = officeProfileUrl(profileFolder);
    const QByteArray digest = QCryptographicHash::hash(
        QByteArrayView(reinterpret_cast<const char*>(url.utf16()), url.size() * qsizetype(sizeof(char16_t))),
        QCryptographicHash::Md5);
    QString hash;
    for (const char byte : digest)
        hash += QString::number(static_cast<unsigned char>(byte), 16);
    const QString name = QStringLiteral("OSL_PIPE_%1_SingleOfficeIPC_").arg(::getuid()) + hash;
    return {QStringLiteral("/tmp/") + name, QStringLiteral("/var/tmp/") + name};
}

void removeOfficeSocketFiles(const QString& profileFolder)
{
    for (const QString& file : officeSocketFilesOf(profileFolder))
        QFile::remove(file);
}

} // namespace projector
