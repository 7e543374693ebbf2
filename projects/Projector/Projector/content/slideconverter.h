/* SlideConverter: turns a presentation file into a PDF with the office suite's converter
 * ("soffice --headless --convert-to pdf --outdir DIR FILE"), run as an argument list (never a
 * shell line), off the window thread (the window thread only starts it and hears its end),
 * within a time limit, in a work folder of its own with a private profile inside, so that
 * neither an office session the user has open nor another Projector converting the same file
 * at the same time takes the job over or removes its files ("work-" + the process id +
 * "-XXXXXX" under the cache folder, removed when its run of the converter ends; the converter's
 * temporary files go inside it too, and the office suite's socket file, which it makes in /tmp
 * whatever TMPDIR says, goes with it: see officesocket.h). The converter runs in a process group of its own that
 * ends with the Projector, even one killed outright (see workers/guardedgroup.h).
 *
 * Results are kept in the cache folder under a name made from the file's path, size and
 * modification time, so showing the same file again needs no conversion, in this Projector or
 * another of the same user. A result is renamed into place in one step; a conversion that
 * fails while another has put the file's PDF there meanwhile reports that PDF. One conversion
 * runs at a time per converter: a new one, or cancel(), ends the running one, whose callback
 * then never runs.
 *
 * The office suite can crash while it starts (its first start in a new profile with another
 * one starting beside it has been seen to). So a converter that ends without its PDF (killed by
 * a signal, with a non-zero status, or with none written) is run once more, in a new work
 * folder with a fresh profile, before the conversion fails. The second try gets what is left of
 * the time limit; a cancel ends it as it ends the first.
 *
 * Threads: the window thread only. */
#ifndef PROJECTOR_SLIDECONVERTER_H
#define PROJECTOR_SLIDECONVERTER_H

#include <vellrt/vlthreadowner.h>

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class QSocketNotifier;
class QTimer;

namespace projector {

class GuardedGroup;

class SlideConverter {
public:
    struct Options {
        // The converter program: a name looked up in PATH, or a path.
        QString program = QStringLiteral("soffice");
        // Where PDFs and the private profile are kept (empty: defaultCacheFolder()).
        QString cacheFolder;
        // For all tries together.
        int timeLimitMs = 120000;
    };
    // How often the converter runs for one file at most.
    static constexpr int kTries = 2;
    enum class Outcome { Converted, Failed, TimedOut };
    using Done = std::function<void(Outcome outcome, const QString& pdfPath)>;

    explicit SlideConverter(Options options);
    ~SlideConverter();

    // $XDG_CACHE_HOME (else ~/.cache) + "/Lyrana/slides".
    static QString defaultCacheFolder();

    // True when the converter program can be found.
    bool available() const;
    // The cached PDF of this file, or empty when it has none (or the file changed since).
    QString cachedPdf(const QString& file) const;
    // The converter's arguments for one file converted in workFolder (its profile inside).
    QStringList argumentsFor(const QString& file, const QString& workFolder) const;

    /* Starts converting an existing file; done runs on the window thread when it ends (not
     * when cancelled). False (and done never runs) when the program cannot be found or the
     * cache folder cannot be made. */
    bool convert(const QString& file, Done done);
    void cancel();
    bool running() const noexcept { return m_group != nullptr; }
    // The tries the conversion made so far (the last one's, after it ended).
    int tries() const noexcept { return m_tries; }
    // Why the last conversion failed, each try's reason in words; empty when it converted.
    const QString& failure() const noexcept { return m_failure; }
    const QString& cacheFolder() const noexcept { return m_options.cacheFolder; }

private:
    // The converter program's absolute path; empty when it cannot be found.
    QString programPath() const;
    QString keyOf(const QString& file) const;
    QString pdfPathOf(const QString& file) const;
    // Runs the converter once, in a new work folder: false when it could not start.
    bool startTry();
    void converterEnded();
    // The PDF the ended try left in the cache, or empty with its reason added to m_failure.
    QString resultOf(int exitCode);
    // Adds one try's reason for failing to m_failure.
    void addFailure(const QString& reason);
    void finish(Outcome outcome, QString pdf);
    // Ends the running try and removes its work folder; endProcess also stops the time limit.
    void endTry(bool fromItsSignal);
    void endProcess(bool fromItsSignal);

    Options m_options;
    std::unique_ptr<GuardedGroup> m_group;
    QSocketNotifier* m_ended = nullptr; // on the group's end
    QTimer* m_timer = nullptr;
    QString m_file;
    QString m_workFolder;
    QString m_failure;
    int m_tries = 0;
    Done m_done;
    vell::VLThreadOwner m_owner; // the window thread that made the converter
};

} // namespace projector

#endif
