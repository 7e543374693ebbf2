/* LyricglassDoc: the viewer's document on the document layer: one song file read into the
 * song library's SongDoc. The viewer never changes the file: transposing works on the song in
 * memory and never marks the document changed. Window thread. */
#ifndef LYRICGLASS_LYRICGLASSDOC_H
#define LYRICGLASS_LYRICGLASSDOC_H

#include <Cantica/ui/songdoc.h>
#include <Trellis/document/mdidocument.h>

namespace lyricglass {

class LyricglassDoc : public trellis::CVellDoc {
public:
    bool OnNewDocument() override;
    bool OnOpenDocument(const QString& path) override;
    bool OnSaveDocument(const QString& path) override;
    bool IsModified() const override { return m_song.IsModified(); }
    void SetModifiedFlag(bool modified) override { m_song.SetModifiedFlag(modified); }

    cantica::SongDoc& songDoc() noexcept { return m_song; }
    const cantica::SongDoc& songDoc() const noexcept { return m_song; }
    /* ".sng" songs have no multi-column and bass-note items. */
    bool isSngFile() const;

private:
    cantica::SongDoc m_song;
};

} // namespace lyricglass

#endif
