/* The viewer's command line: the song files it names, "--help", and the name its single
 * instance goes by. Any thread. */
#ifndef LYRICGLASS_COMMANDLINE_H
#define LYRICGLASS_COMMANDLINE_H

#include <QString>
#include <QStringList>

namespace lyricglass {

/* Splits a line at blanks, tabs and line feeds; a double-quoted part is one token without its
 * quotes (blanks inside it kept). */
QStringList tokenizeCommandLine(const QString& line);

/* The existing files the arguments name, as absolute, normalised paths, in order: the whole
 * line (the arguments joined by blanks) when it names a file (a path with blanks that was not
 * quoted); otherwise each argument that names a file, and the tokens of any other argument
 * that do. Relative paths are taken from workingDir. Anything that names no file is left out. */
QStringList songFilesOf(const QStringList& arguments, const QString& workingDir);

/* An absolute, normalised path: relative ones joined to workingDir. */
QString absolutePath(const QString& path, const QString& workingDir);

bool wantsHelp(const QStringList& arguments);
const char* usageText();

/* The single-instance name: one viewer per user (the lock and the socket live in the user's
 * private runtime folder) and per display. */
QString instanceName();

} // namespace lyricglass

#endif
