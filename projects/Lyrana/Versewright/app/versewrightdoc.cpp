// The editor's document: loading and saving a song file with the checks that keep edits safe.
#include "versewrightdoc.h"

#include <Versewright/models/savelosses.h>

#include <Cantica/song.h>

#include <Basalt/vl_status.h>
#include <Trellis/qtext.h>

#include <QFileInfo>

namespace versewright {

using trellis::toQString;
using trellis::toVLString;

bool isWritableForm(int fileType)
{
    return fileType >= 1 && fileType <= 3;
}

QString saveAsPath(const QString& chosen, int fileType)
{
    const QString extension = toQString(cantica::Song::getFileExtension(fileType));
    const QFileInfo info(chosen);
    const QString name = info.fileName();
    QString stem = name;
    const int dot = name.lastIndexOf(u'.');
    if (dot > 0) {
        const QString ending = name.mid(dot);
        for (int type = 1; type <= 6; ++type) {
            const QString known = toQString(cantica::Song::getFileExtension(type));
            if (!known.isEmpty() && ending.compare(known, Qt::CaseInsensitive) == 0) {
                stem = name.left(dot);
                break;
            }
        }
    }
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
    const vl_status status = m_editor.song.loadFromFile(toVLString(path));
    if (status != VL_STATUS_SUCCESS) {
        m_editor.song.clear();
        prompts().showError(dialogParent(), QStringLiteral("Unable to open the song \"%1\": %2.")
                                                .arg(path, QString::fromUtf8(vl_status_getText(status))));
        return false;
    }
    m_editor.fileType = m_editor.song.fileType;
    m_editor.modified = false;
    return true;
}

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
    const vl_status status = m_editor.song.saveToFile(toVLString(path), m_editor.fileType);
    if (status != VL_STATUS_SUCCESS) {
        prompts().showError(dialogParent(), QStringLiteral("The song could not be saved to \"%1\": %2. Your changes "
                                                           "are still open in the editor.")
                                                .arg(path, QString::fromUtf8(vl_status_getText(status))));
        return false;
    }
    m_editor.modified = false;
    m_savedOnce = true;
    return true;
}

void VersewrightDoc::OnCloseDocument()
{
    if (m_exclusive && onExclusiveClose)
        onExclusiveClose();
}

bool VersewrightDoc::DoFileSave()
{
    if (!isWritableForm(m_editor.fileType) && !GetPathName().isEmpty())
        return DoSaveAs();
    if (m_exclusive || m_editor.fileType == 1)
        return CVellDoc::DoFileSave();
    return DoSaveAs();
}

bool VersewrightDoc::DoSaveAs()
{
    const bool readOnlyForm = !GetPathName().isEmpty() && !isWritableForm(m_editor.fileType);
    if (m_exclusive && !readOnlyForm)
        return false;
    const QFileInfo current(GetPathName().isEmpty() ? GetTitle() : GetPathName());
    const QString start = current.path() == QStringLiteral(".") && GetPathName().isEmpty()
                              ? current.completeBaseName()
                              : current.path() + u'/' + current.completeBaseName();
    const QStringList filters{QStringLiteral("Lyrana Files (*.song)"), QStringLiteral("Text Files (*.txt)"),
                              QStringLiteral("Other Song Files (*.sng)")};
    const int initial = isWritableForm(m_editor.fileType) ? m_editor.fileType : 1;
    const auto choice = prompts().chooseSavePath(dialogParent(), start, filters, initial);
    if (!choice || choice->path.isEmpty())
        return false;
    const int previousType = m_editor.fileType;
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
