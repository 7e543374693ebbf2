/* SongDocViewDocument: lets the song display views show a song document (SongDoc): the view
 * asks it for the song, which the document keeps. Neither is owned; the document must outlive
 * the adapter. Window thread. */
#ifndef STANZAVIEW_SONGDOCVIEWDOCUMENT_H
#define STANZAVIEW_SONGDOCVIEWDOCUMENT_H

#include <Stanzaview/songdisplayview.h>

#include <Cantica/ui/songdoc.h>

namespace stanzaview {

class SongDocViewDocument : public SongViewDocument {
public:
    explicit SongDocViewDocument(const cantica::SongDoc& document) noexcept : m_document(document) {}
    const cantica::Song* getSong() const override { return m_document.getSong(); }

private:
    const cantica::SongDoc& m_document;
};

} // namespace stanzaview

#endif
