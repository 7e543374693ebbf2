// The checks that keep the browser engine from ending the Projector.
#include "webengineguard.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QOpenGLContext>

#include <unistd.h>

namespace projector {

namespace {

// Collects what the browser engine depends on into a plain struct, then turns that struct into a
// reason not to start it, or an empty string when nothing stands in the way. Judging reads no
// process state, only the struct and the candidate files. The checks run in a fixed order and the
// first problem found is the one reported.
const QString kHelperName = QStringLiteral("QtWebEngineProcess");

bool hasNoSandboxFlag(const QStringList& words)
{
    // Matches a whole list entry, so the flag with anything attached to it does not count.
    return words.contains(QStringLiteral("--no-sandbox"));
}

} // namespace

WebEngineFacts currentWebEngineFacts()
{
    WebEngineFacts facts;
    // Either id being 0 is enough, so a program started by a normal user with root's effective id
    // counts.
    facts.superuser = ::getuid() == 0 || ::geteuid() == 0;
    facts.sandboxOff = qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX")
                       || hasNoSandboxFlag(qEnvironmentVariable("QTWEBENGINE_CHROMIUM_FLAGS").split(QLatin1Char(' ')))
                       || (QCoreApplication::instance() && hasNoSandboxFlag(QCoreApplication::arguments()));
    const QOpenGLContext* shared = QOpenGLContext::globalShareContext();
    facts.openGl = shared && shared->isValid();
    if (qEnvironmentVariableIsSet("QTWEBENGINEPROCESS_PATH")) {
        // The variable replaces the default places: if its path is unusable, they are not tried.
        facts.helperCandidates = {qEnvironmentVariable("QTWEBENGINEPROCESS_PATH")};
    } else {
        facts.helperCandidates = {QLibraryInfo::path(QLibraryInfo::LibraryExecutablesPath) + QLatin1Char('/') + kHelperName};
        if (QCoreApplication::instance())
            facts.helperCandidates.append(QCoreApplication::applicationDirPath() + QLatin1Char('/') + kHelperName);
    }
    return facts;
}

QString webEngineStartProblem(const WebEngineFacts& facts)
{
    if (facts.superuser && !facts.sandboxOff)
        return QStringLiteral("the browser engine does not run as the superuser (run the Projector as a normal user)");
    if (!facts.openGl)
        return QStringLiteral("the browser engine needs OpenGL, which this display does not offer");
    for (const QString& candidate : facts.helperCandidates) {
        // A directory can be executable too, hence the second test.
        if (QFileInfo(candidate).isExecutable() && QFileInfo(candidate).isFile())
            return QString();
    }
    return QStringLiteral("the browser engine's helper program is missing (looked for %1)")
        .arg(facts.helperCandidates.join(QStringLiteral(", ")));
}

} // namespace projector
