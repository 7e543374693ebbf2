/* The socket file through which the office suite lets a second start of the same profile hand
 * its job over. It is made in /tmp (or /var/tmp when /tmp cannot be written), whatever TMPDIR
 * says, named after the profile, and removed only by the suite's own normal end: a converter
 * that is killed leaves it there. Each conversion has a profile of its own, so its socket file
 * is its own too, and goes with the conversion's folder. Any thread. */
#ifndef PROJECTOR_OFFICESOCKET_H
#define PROJECTOR_OFFICESOCKET_H

#include <QString>
#include <QStringList>

namespace projector {

// The profile's location as the converter is given it ("file:///..."), in "-env:UserInstallation=".
QString officeProfileUrl(const QString& profileFolder);

// Where the office suite run with the profile folder may have made its socket file.
QStringList officeSocketFilesOf(const QString& profileFolder);

// Removes those of them that exist; the converter of the profile must have ended.
void removeOfficeSocketFiles(const QString& profileFolder);

} // namespace projector

#endif
