// SongDoc: opening, saving and reloading one song file.
#include <Cantica/ui/songdoc.h>

#include <Cantica/songfiletype.h>
#include <Cantica/ui/filedialogs.h>

#include <vellrt/vlfile.h>

using vell::VLString;

namespace cantica {

SongDoc::SongDoc() = default;

SongDoc::~SongDoc() = default;

bool SongDoc::OnNewDocument()
{
    m_song = Song();
    m_path = VLString();
    m_fileType = kSongFileNone;
    SetModifiedFlag(false);
    return true;
}

bool SongDoc::readSong(const VLString& path, bool reportFailure)
{
    Song song;
    const vl_status status = song.loadFromFile(path);
    if (status != VL_STATUS_SUCCESS) {
        if (reportFailure)
            reportSongReadFailure(path, status);
        return false;
    }
    m_song = std::move(song);
    m_fileType = m_song.loadedFileType();
    SetModifiedFlag(false);
    return true;
}

bool SongDoc::OnOpenDocument(const VLString& path)
{
    if (!readSong(path, true))
        return false;
    m_path = path;
    return true;
}

bool SongDoc::OnSaveDocument(const VLString& path)
{
    if (m_fileType == kSongFileNone)
        m_fileType = kSongFileSong;
    const vl_status status = m_song.saveToFile(path, m_fileType);
    if (status != VL_STATUS_SUCCESS) {
        reportSongWriteFailure(path, status);
        return false;
    }
    m_song.filename(path);
    m_path = path;
    SetModifiedFlag(false);
    return true;
}

bool SongDoc::OnFileSave()
{
    if (m_fileType == kSongFileSong && !m_path.isEmpty())
        return OnSaveDocument(m_path);
    return OnFileSaveAs();
}

bool SongDoc::OnFileSaveAs()
{
    const SaveChoice choice =
        chooseSongSavePath(vell::VLFilename::getBaseName(m_path), vell::VLFilename::getFolder(m_path), m_window);
    int type = kSongFileNone;
    const VLString path = confirmSongSavePath(choice, &type, m_window);
    if (path.isEmpty())
        return false;
    // The form follows the chosen filter only once the file is written in it.
    const int previousType = m_fileType;
    m_fileType = type;
    if (!OnSaveDocument(path)) {
        m_fileType = previousType;
        return false;
    }
    return true;
}

void SongDoc::OnUpdateFileSave(QAction* action) const
{
    if (action)
        action->setEnabled(m_modified);
}

void SongDoc::setSaveAction(QAction* action)
{
    m_saveAction = action;
    OnUpdateFileSave(m_saveAction);
}

bool SongDoc::reload()
{
    const VLString path = m_song.filename().isEmpty() ? m_path : m_song.filename();
    return !path.isEmpty() && readSong(path, true);
}

void SongDoc::SetModifiedFlag(bool modified)
{
    m_modified = modified;
    OnUpdateFileSave(m_saveAction);
}

} // namespace cantica
