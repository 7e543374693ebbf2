/* CLyricglassView: one song window of the viewer: the printable song view over the window's
 * document, with the commands that change how the song is shown (profile, transpose, capo,
 * brackets, columns), Refresh and Copy, and the state each command's menu item and button
 * show. Every window starts with the Words profile and capo 0. Window thread. */
#ifndef LYRICGLASS_LYRICGLASSVIEW_H
#define LYRICGLASS_LYRICGLASSVIEW_H

#include <optional>

#include <Stanzaview/songdisplayview.h>
#include <Stanzaview/songdocviewdocument.h>

namespace lyricglass {

class LyricglassDoc;

/* What a command's menu item and button show. */
struct CommandState {
    bool enabled = true;
    bool checked = false;
};

inline constexpr int kMaxCapo = 10;

class CLyricglassView : public stanzaview::SongDisplayView {
public:
    CLyricglassView(LyricglassDoc& document, QWidget* parent = nullptr);

    /* The first display: the Words profile, then the layout. */
    void OnInitialUpdate();
    /* A command of the view; false when it is not one. */
    bool onCommand(int id);
    /* The state of a command of the view; none when it is not one. */
    std::optional<CommandState> commandState(int id);

    /* Prints the song on printer, the print job named after the song's title (the file's name
     * for a song without one); the page count, 0 when nothing was printed. */
    int print(QPrinter& printer);
    /* The printer that Print Setup set up (not owned; null: the view's own each time). */
    void setPrinter(QPrinter* printer) noexcept { m_printer = printer; }

    LyricglassDoc& document() const noexcept { return m_document; }
    int capo();

private:
    bool showsChords() const;
    /* Lays the song out again and paints at once. */
    void relayout();
    /* The song changed (transposed, read again): this view and the document's other views. */
    void songChanged();
    void copySongText() const;

    LyricglassDoc& m_document;
    stanzaview::SongDocViewDocument m_source;
    QPrinter* m_printer = nullptr;
};

} // namespace lyricglass

#endif
