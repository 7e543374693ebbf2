/* RecoveredWork: the copies of unsaved work that a program kept when a stop signal ended it
 * (nobody was there to answer its save question), and which of them the user has been told of.
 * Copies lie in the program's recovery folder, or, when that folder could not be made, in a
 * folder of its own in the temporary folder. A record ".announced" in each folder names the
 * copies the user has been told of (and answered the question about), so that each copy is
 * offered until the user answers once, while the copy itself stays where the user was told it
 * is. No widgets; main thread. */
#ifndef TRELLIS_DOCUMENT_RECOVEREDWORK_H
#define TRELLIS_DOCUMENT_RECOVEREDWORK_H

#include <functional>
#include <optional>

#include <QString>
#include <QStringList>

#include <Basalt/vl_status.h>

namespace trellis {

class RecoveredWork {
public:
    // Whether a file name in a recovery folder is a copy (the record and files of others are not).
    using CopyFilter = std::function<bool(const QString& fileName)>;

    /* folder: the program's recovery folder; fallbackFolder: the one to use when folder cannot
     * be made. isCopy empty: every file that is not hidden is a copy. */
    RecoveredWork(QString folder, QString fallbackFolder, CopyFilter isCopy = {});

    const QString& folder() const noexcept { return m_folder; }

    /* program's folder in the temporary folder: "<temp>/<program> Recovered"; empty when there
     * is no temporary folder. */
    static QString temporaryFolderFor(const QString& program);

    /* Keeps a copy: save writes it into the folder it is given, the recovery folder first and,
     * when that cannot be made or written, the fallback (each made when missing). The status
     * of the last try: 0 when the copy was kept. */
    vl_status keep(const std::function<vl_status(const QString& folder)>& save) const;
    /* Why keep failed with status, for standard error: "could be kept neither in <folder> nor
     * in the temporary folder: <the status in words> (status 0x...)". */
    QString notKept(vl_status status) const;
    /* The copies the user has not been told of, oldest first (by modification time), as paths. */
    QStringList unannounced() const;
    /* Records the copies as told of. The record keeps only copies still there; false when a
     * record could not be written (those copies are named again at the next start). */
    bool markAnnounced(const QStringList& copies) const;

    /* What the user is told: which copies program kept and where each lies, then question; in
     * the message box's HTML subset. */
    static QString message(const QString& program, const QStringList& copies, const QString& question);

    /* The start-up's announcement: when there are copies not yet told of, names them on
     * standard error and asks: ask gets message's text and gives the user's answer, whether
     * to open them, or none when nobody answered (a stop signal closed the question). Only an
     * answer records the copies as told of, Yes or No alike: unanswered, they are named again
     * at the next start. Returns the copies to open: empty when there were none or the user
     * did not answer Yes. */
    using Ask = std::function<std::optional<bool>(const QString& text)>;
    QStringList announce(const QString& program, const QString& question, const Ask& ask) const;

private:
    QStringList folders() const { return {m_folder, m_fallbackFolder}; }
    QStringList copiesIn(const QString& folder) const;

    QString m_folder;
    QString m_fallbackFolder;
    CopyFilter m_isCopy;
};

} // namespace trellis

#endif
