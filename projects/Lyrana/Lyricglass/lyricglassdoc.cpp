// LyricglassDoc: a song file read into the song library's document.
#include "lyricglassdoc.h"

#include <Trellis/qtext.h>

namespace lyricglass {

bool LyricglassDoc::OnNewDocument()
{
    m_song.OnNewDocument();
    return trellis::CVellDoc::OnNewDocument();
}

bool LyricglassDoc::OnOpenDocument(const QString& path)
{
    return m_song.OnOpenDocument(trellis::toVLString(path));
}

bool LyricglassDoc::OnSaveDocument(const QString& path)
{
    return m_song.OnSaveDocument(trellis::toVLString(path));
}

bool LyricglassDoc::isSngFile() const
{
    return GetPathName().endsWith(QStringLiteral(".sng"), Qt::CaseInsensitive);
}

} // namespace lyricglass
