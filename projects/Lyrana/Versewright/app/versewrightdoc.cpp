// The editor's document: loading and saving a song file with the checks that keep edits safe.
#include "versewrightdoc.h"

#include <Versewright/models/savelosses.h>

#include <Cantica/song.h>
#include <Cantica/songdatabase.h>

#include <Basalt/vl_status.h>
#include <Trellis/qtext.h>
#include <vellrt/vlfile.h>

#include <QDir>
#include <QFileInfo>

#include <utility>

namespace versewright {

using trellis::toQString;
using trellis::toVLString;

// Both 0, the value of a song without a form yet, and the forms above 3 come out false, so callers
// that must tell a new song from one that can only be read also look at whether the document has a
// path.
bool isWritableForm(int fileType)
{
    return fileType >= 1 && fileType <= 3;
}

// Works on the text alone and never looks at the disk. With the form of ".song",
// "/songs/Grace.TXT" becomes "/songs/Grace.song", while "/songs/Mr. Smith" keeps its ending and
// becomes "/songs/Mr. Smith.song".
QString saveAsPath(const QString& chosen, int fileType)
{
    const QString extension = toQString(cantica::Song::getFileExtension(fileType));
    const QFileInfo info(chosen);
    const QString name = info.fileName();
    QString stem = name;
    const int dot = name.lastIndexOf(u'.');
    // A dot in first place is not taken as an extension, since cutting there would leave an empty
    // stem.
    if (dot > 0) {
        const QString ending = name.mid(dot);
        // Goes past the three writable forms so that a song read from one of the others also loses
        // its old extension.
        for (int type = 1; type <= 6; ++type) {
            const QString known = toQString(cantica::Song::getFileExtension(type));
            if (!known.isEmpty() && ending.compare(known, Qt::CaseInsensitive) == 0) {
                stem = name.left(dot);
                break;
            }
        }
    }
    // Cut by the length of the name, so the folder keeps its trailing separator, and is empty when
    // chosen is a bare name.
    const QString folder = chosen.left(chosen.size() - name.size());
    return folder + stem + extension;
}

VersewrightDoc::VersewrightDoc(bool exclusive)
    : m_exclusive(exclusive)
{
}

bool VersewrightDoc::OnNewDocument()
{
    CVellDoc::OnNewDocument();
    // Lock and locked path go together: lockFile returns early for a path equal to m_lockedPath,
    // so a path left behind here would keep the same file from being locked when it is opened
    // again.
    m_lock.release();
    m_lockedPath.clear();
    m_diskStamp = cantica::SongFileStamp();
    m_editor.song.clear();
    m_reloadPath.clear();
    m_editor.fileType = 0;
    m_editor.modified = false;
    return true;
}

bool VersewrightDoc::OnOpenDocument(const QString& path)
{
    m_editor.song.clear();
    m_reloadPath.clear();
    m_editor.fileType = 0;
    // Taken before the reading: a file changed while it is read is no longer the one read.
    const cantica::SongFileStamp stamp = cantica::SongFileStamp::of(toVLString(path));
    const vl_status status = m_editor.song.loadFromFile(toVLString(path));
    if (status != VL_STATUS_SUCCESS) {
        // A failed load leaves an empty song of form 0. The stamp and the lock are taken over only
        // after a successful load.
        m_editor.song.clear();
        prompts().showError(dialogParent(), QStringLiteral("Unable to open the song \"%1\": %2.")
                                                .arg(path, QString::fromUtf8(vl_status_getText(status))));
        return false;
    }
    // The form comes from what the loader found, not from the extension in the path.
    m_editor.fileType = m_editor.song.fileType;
    m_editor.modified = false;
    m_diskStamp = stamp;
    lockFile(path);
    return true;
}

// No outcome is handed back, so the caller goes on whether or not the lock was won. What keeps
// another editor's save from being overwritten is the stamp comparison in checkFileOnDisk and
// isFileAsAgreed.
void VersewrightDoc::lockFile(const QString& path)
{
    const QString absolute = QFileInfo(path).absoluteFilePath();
    if (absolute == m_lockedPath)
        return;
    // Recorded before the outcome is known: later saves to the same path return above, so the user
    // is told about a held or failed lock once and not at each save.
    m_lockedPath = absolute;
    const QString name = QFileInfo(path).fileName();
    switch (m_lock.take(toVLString(absolute))) {
    case cantica::SongEditLock::Outcome::taken:
        if (m_lock.tookOverStale())
            filePrompts.note(QStringLiteral("\"%1\" was still locked by the editor of %2, which has ended (or, on another "
                                            "computer, not been heard of for a day); the stale lock was taken over")
                                 .arg(absolute, toQString(m_lock.holder().describe())));
        break;
    case cantica::SongEditLock::Outcome::heldByOther:
        filePrompts.tell(dialogParent(),
                         QStringLiteral("\"%1\" is open in the editor of %2. You can edit it here too: when the other "
                                        "editor saves first, saving here asks what to keep.")
                             .arg(name, toQString(m_lock.holder().describe())));
        break;
    case cantica::SongEditLock::Outcome::notLocked:
        filePrompts.tell(dialogParent(),
                         QStringLiteral("\"%1\" could not be locked for editing (%2): another editor will not know it "
                                        "is open here. Editing goes on.")
                             .arg(name, QString::fromUtf8(vl_status_getText(m_lock.status()))));
        break;
    }
}

// Runs after a successful write, so that the stamp describes the file just written; with the old
// stamp the next save would take this document's own write for another program's. The agreement to
// replace covered that one write and ends here.
void VersewrightDoc::tookFile(const QString& path)
{
    m_diskStamp = cantica::SongFileStamp::of(toVLString(path));
    m_agreedStamp.reset();
    lockFile(path);
}

VersewrightDoc::DiskCheck VersewrightDoc::checkFileOnDisk()
{
    m_agreedStamp.reset();
    const QString path = GetPathName();
    // Without a path or a known stamp there is nothing to compare with, so the save goes ahead
    // unasked.
    if (path.isEmpty() || m_diskStamp.bytes < 0)
        return DiskCheck::save;
    bool changedAgain = false;
    for (;;) {
        cantica::SongFileStamp asked = cantica::SongFileStamp::of(toVLString(path));
        // Both tests are needed to call the file removed: one that exists but could not be
        // identified goes on to the comparison below.
        if (!asked.identified && !vell::VLFileInfo::exists(toVLString(path))) {
            if (!prompts().confirm(dialogParent(),
                                   QStringLiteral("The song file \"%1\" was removed since it was opened here (from the "
                                                  "song database or by another program). Save it back?")
                                       .arg(path)))
                return DiskCheck::cancel;
            if (vell::VLFileInfo::exists(toVLString(path))) {
                changedAgain = true; // written again while the question was open
                continue;
            }
            // This stamp is not identified, which isFileAsAgreed reads as leave to write back a
            // removed file.
            m_agreedStamp = asked;
            return DiskCheck::save;
        }
        if (m_diskStamp.matches(asked))
            return DiskCheck::save;
        const QString text = QStringLiteral("\"%1\" was changed by another editor or program %2.\n\n"
                                            "Keep both: your changes become a new song named after its title, and the "
                                            "other version stays.\nReplace: your changes take the other version's place.")
                                 .arg(QFileInfo(path).fileName(),
                                      changedAgain ? QStringLiteral("again while you were asked")
                                                   : QStringLiteral("since it was opened here"));
        bool answered = false;
        // Only ShowOther comes round to the same question again. The flag is needed because break
        // leaves the switch, not this loop.
        while (!answered) {
            switch (filePrompts.askChanged(dialogParent(), text)) {
            case SongFilePrompts::KeepBoth:
                return DiskCheck::keepBoth;
            case SongFilePrompts::Cancel:
                return DiskCheck::cancel;
            case SongFilePrompts::Replace:
                answered = true;
                break;
            case SongFilePrompts::ShowOther: {
                // What is shown is what a Replace may then write over.
                asked = cantica::SongFileStamp::of(toVLString(path));
                // Loaded into a song of its own, so the edit in m_editor stays untouched. The
                // stamp was taken before this reading, so a change during it makes the comparison
                // after the loop fail.
                cantica::Song other;
                const QString shown = other.loadFromFile(toVLString(path)) == VL_STATUS_SUCCESS
                                          ? toQString(other.saveToText(2, cantica::XmlProlog::omit))
                                          : QStringLiteral("The other version could not be read.");
                filePrompts.showOther(dialogParent(),
                                      QStringLiteral("The other version of %1").arg(QFileInfo(path).fileName()), shown);
                break;
            }
            }
        }
        // Replace writes over the version asked about, never over one saved while the question
        // was open: that one is asked about again.
        if (asked.identified && asked.matches(cantica::SongFileStamp::of(toVLString(path)))) {
            m_agreedStamp = asked;
            return DiskCheck::save;
        }
        // Example: version A was opened, B is found and Replace is chosen, but C was written
        // meanwhile. B does not match C, so the next round takes the stamp of C and asks about
        // that one.
        changedAgain = true;
    }
}

// Asks the user nothing, so OnSaveDocument can call it right before writing and open a question
// only when the file differs from what was agreed.
bool VersewrightDoc::isFileAsAgreed(const QString& path) const
{
    if (m_diskStamp.bytes < 0)
        return true;
    const cantica::SongFileStamp now = cantica::SongFileStamp::of(toVLString(path));
    // Leave to replace an existing version does not cover a file that has since vanished, and the
    // line below keeps leave to restore a removed file from covering one that has reappeared.
    if (!now.identified && !vell::VLFileInfo::exists(toVLString(path)))
        return m_agreedStamp && !m_agreedStamp->identified;
    return m_diskStamp.matches(now) || (m_agreedStamp && m_agreedStamp->identified && m_agreedStamp->matches(now));
}

// Writes the edit under a free name, then moves the document, its stamp and its lock over to the
// new file. The old path is never written; on failure the document stays with it.
bool VersewrightDoc::keepBothVersions()
{
    const QString path = GetPathName();
    // A song of the song database goes where the database takes new songs in from; any other
    // file gets its new song beside it.
    QString folder = toQString(cantica::SongDatabase::newSongsDirForSongFile(toVLString(path)));
    int form = isWritableForm(m_editor.fileType) ? m_editor.fileType : 1;
    if (folder.isEmpty())
        folder = QFileInfo(path).absolutePath();
    else
        form = 1;
    QDir().mkpath(folder);
    const QString title = toQString(vell::VLFilename::makeSafeFileName(m_editor.song.info.title().trimmed(),
                                                                        toVLString(QFileInfo(path).completeBaseName())));
    const QString extension = toQString(cantica::Song::getFileExtension(form));
    // A new song: a UUID of its own, so that both are listed.
    const vell::VLString keptUuid = m_editor.song.uuid;
    m_editor.song.uuid = vell::VLString();
    vell::VLString chosen;
    // The callback offers one name per attempt: "Grace.song", then "Grace 2.song", then "Grace
    // 3.song". The name that was used comes back in chosen.
    const vl_status status = m_editor.song.saveToNewFile(
        [&](int attempt) {
            return toVLString(folder + u'/' + title + (attempt == 0 ? QString() : QStringLiteral(" %1").arg(attempt + 1)) +
                              extension);
        },
        form, chosen);
    if (status != VL_STATUS_SUCCESS) {
        m_editor.song.uuid = keptUuid;
        prompts().showError(dialogParent(), QStringLiteral("Your changes could not be saved as a new song in \"%1\": %2. "
                                                           "They are still open in the editor.")
                                                .arg(folder, QString::fromUtf8(vl_status_getText(status))));
        return false;
    }
    m_editor.fileType = form;
    m_editor.modified = false;
    m_savedOnce = true;
    // From here GetPathName names the new file, so later saves check that one; tookFile then gives
    // up the old file's lock for the new one.
    SetPathName(toQString(chosen));
    tookFile(toQString(chosen));
    return true;
}

// The question about losses comes before the disk check, since the file may change while it is
// open. Only a completed write clears the modified flag and sets m_savedOnce.
bool VersewrightDoc::OnSaveDocument(const QString& path)
{
    if (m_editor.fileType == 0)
        m_editor.fileType = 1;
    const vell::VLStringArray losses = describeSaveLosses(m_editor.song, m_editor.fileType);
    if (!losses.isEmpty()) {
        const QString what = toQString(losses.join(vell::VLString(u", ")));
        const QString form = toQString(cantica::Song::getFileExtension(m_editor.fileType));
        if (!prompts().confirm(dialogParent(),
                               QStringLiteral("The %1 form cannot hold the song's %2; saving \"%3\" drops them.")
                                   .arg(form, what, path)))
            return false;
    }
    // Checked again at the write: another program may have saved while a question was open.
    if (QFileInfo(path).absoluteFilePath() == GetPathName() && !isFileAsAgreed(path)) {
        switch (checkFileOnDisk()) {
        case DiskCheck::save:
            break;
        case DiskCheck::keepBoth:
            // The new song is not written from inside the running save: the flag and the false
            // result take control back to DoFileSave, which then calls keepBothVersions.
            m_keepBothInstead = true;
            return false;
        case DiskCheck::cancel:
            return false;
        }
    }
    const vl_status status = m_editor.song.saveToFile(toVLString(path), m_editor.fileType);
    if (status != VL_STATUS_SUCCESS) {
        prompts().showError(dialogParent(), QStringLiteral("The song could not be saved to \"%1\": %2. Your changes "
                                                           "are still open in the editor.")
                                                .arg(path, QString::fromUtf8(vl_status_getText(status))));
        return false;
    }
    m_editor.modified = false;
    m_savedOnce = true;
    tookFile(path);
    return true;
}

void VersewrightDoc::OnCloseDocument()
{
    // Released before the callback, so the lock is already given up when the exclusive caller
    // hears of the close.
    m_lock.release();
    m_lockedPath.clear();
    if (m_exclusive && onExclusiveClose)
        onExclusiveClose();
}

bool VersewrightDoc::DoFileSave()
{
    // Must come before the exclusive-mode case: a song of a read-only form has to go to Save As
    // there too, and DoSaveAs lets it through.
    if (!isWritableForm(m_editor.fileType) && !GetPathName().isEmpty())
        return DoSaveAs();
    // A new song has form 0 and so also gets the dialog here. In exclusive mode it goes on to the
    // base save.
    if (!m_exclusive && m_editor.fileType != 1)
        return DoSaveAs();
    switch (checkFileOnDisk()) {
    case DiskCheck::save:
        // Cleared first, so that a flag left by an earlier save cannot turn an ordinary failure of
        // this one into a second song.
        m_keepBothInstead = false;
        if (CVellDoc::DoFileSave())
            return true;
        // Reads and clears the flag in one step. A save that failed for another reason, or was
        // declined, finds it false and ends without writing a new song.
        return std::exchange(m_keepBothInstead, false) && keepBothVersions();
    case DiskCheck::keepBoth:
        return keepBothVersions();
    case DiskCheck::cancel:
        break;
    }
    return false;
}

bool VersewrightDoc::DoSaveAs()
{
    // The path test sets a new song apart: its form 0 is not writable either, but it was not read
    // from a form the editor cannot write.
    const bool readOnlyForm = !GetPathName().isEmpty() && !isWritableForm(m_editor.fileType);
    if (m_exclusive && !readOnlyForm)
        return false;
    const QFileInfo current(GetPathName().isEmpty() ? GetTitle() : GetPathName());
    // A title without a folder would give "./Title", so the bare name is used; "/songs/Grace.sng"
    // starts the dialog at "/songs/Grace".
    const QString start = current.path() == QStringLiteral(".") && GetPathName().isEmpty()
                              ? current.completeBaseName()
                              : current.path() + u'/' + current.completeBaseName();
    // The order must follow the form numbers 1 to 3, because the chosen filter's index is used
    // directly as the form.
    const QStringList filters{QStringLiteral("Lyrana Files (*.song)"), QStringLiteral("Text Files (*.txt)"),
                              QStringLiteral("Other Song Files (*.sng)")};
    const int initial = isWritableForm(m_editor.fileType) ? m_editor.fileType : 1;
    const auto choice = prompts().chooseSavePath(dialogParent(), start, filters, initial);
    if (!choice || choice->path.isEmpty())
        return false;
    const int previousType = m_editor.fileType;
    // Set before DoSave because OnSaveDocument takes the form from m_editor, not from the path. It
    // is put back when the save fails or is declined, so the open song keeps the form it had.
    m_editor.fileType = isWritableForm(choice->filterIndex) ? choice->filterIndex : 1;
    if (!DoSave(saveAsPath(choice->path, m_editor.fileType))) {
        m_editor.fileType = previousType;
        return false;
    }
    return true;
}

void VersewrightDoc::reload()
{
    if (m_reloadPath.isEmpty())
        return;
    const QString path = m_reloadPath;
    m_editor.song.clear();
    m_reloadPath.clear();
    m_editor.fileType = 0;
    if (m_editor.song.loadFromFile(toVLString(path)) == VL_STATUS_SUCCESS)
        m_editor.fileType = m_editor.song.fileType;
}

} // namespace versewright
