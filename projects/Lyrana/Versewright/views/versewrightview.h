/* VersewrightView: the editor's view of one song. It lays the song out and draws the part in
 * view into a page image (the song's page stands 6 pixels below the top), keeps the caret on
 * the cursor character, scrolls, and
 * turns keys, typed and input-method text, clicks and commands into edits through the editing
 * controller. Window thread. */
#ifndef VERSEWRIGHT_VIEWS_VERSEWRIGHTVIEW_H
#define VERSEWRIGHT_VIEWS_VERSEWRIGHTVIEW_H

#include <Versewright/controllers/editcontroller.h>

#include <QAbstractScrollArea>
#include <QImage>

#include <functional>

namespace cantica {
class SongChord;
class SongDisplayProfile;
class SongInfo;
} // namespace cantica

namespace versewright {

class TextCursor;

// What the main frame shows of the cursor's section and line (its dialog bars' combo boxes).
class CursorElementsSink {
public:
    virtual ~CursorElementsSink() = default;
    virtual void showCursorElements(const EditorSection& section, const EditorLine& line) = 0;
};

class VersewrightView : public QAbstractScrollArea {
public:
    // The page is painted this far below the view's top; every mapping between view and song
    // points takes it into account.
    static constexpr int kTopMargin = 6;
    // Mouse cursor kinds chosen on mouse moves.
    enum CursorKind { OverNothing = 0, OverCharacter = 1, OverChord = 2, OverChordRow = 4, LineEnd = 5, LineStart = 6 };

    // The chord dialog: edits the chord, true on OK; parented to the view so it stays in front.
    // The default is the song library's chord dialog; tests replace it.
    using ChordDialog = std::function<bool(cantica::SongChord& chord, QWidget* parent)>;

    // The song information sheet: edits the information in place, true on OK.
    using SongInfoDialog = std::function<bool(cantica::SongInfo& info, QWidget* parent)>;

    VersewrightView(EditorDocument& document, cantica::SongDisplayProfile* profile, QWidget* parent = nullptr);
    ~VersewrightView() override;

    EditController& controller() noexcept { return m_controller; }
    void setChordDialog(ChordDialog dialog) { m_chordDialog = std::move(dialog); }
    // Replaces the song information sheet (tests); the default is the real sheet.
    void setSongInfoDialog(SongInfoDialog dialog) { m_songInfoDialog = std::move(dialog); }
    // The Song Information command: the sheet over the song's information; on OK the document
    // is modified. The song is laid out again and repainted in every case.
    bool showSongInformation();
    void setCursorElementsSink(CursorElementsSink* sink) { m_sink = sink; }
    // The application's cursor for a cursor kind in a mode (0 normal, 1 sequence editing); a
    // null answer keeps the platform's shape.
    using CursorLookup = std::function<const QCursor*(int cursorKind, int mode)>;
    void setCursorLookup(CursorLookup lookup) { m_cursorLookup = std::move(lookup); }

    // Lays the song out (measures it and places every element), sets the scroll ranges and marks
    // the page image for drawing: the next paint draws the part in view, once however many
    // edits came before it.
    void renderSong();
    // Re-renders when asked, scrolls the cursor's line into view when asked, repaints and
    // updates the dialog bars.
    void refreshView(bool rerender, bool keepLineVisible);
    void updateDialogBars();
    // Commands of both id ranges and their update rules (Paste reads the clipboard).
    bool onCommand(int id);
    std::optional<CommandState> updateRule(int id);

    // What the viewport shows: white, with the part of the song's page in view standing at the
    // scroll position and the top margin (drawn now when an edit or a scroll left it stale).
    const QImage& pageImage();
    TextCursor& caret() noexcept { return *m_caret; }
    // The song point under a viewport point, and back.
    CPoint toSong(const QPoint& viewportPoint) const;
    QPoint toViewport(const CPoint& songPoint) const;
    // The vertical scroll step (a blank's height) and the horizontal one (four blanks' width).
    int lineHeight();
    int scrollStep();
    int cursorKind() const noexcept { return m_cursorKind; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    bool focusNextPrevChild(bool next) override;

private:
    // What lies under a song point: section, line, character, chord (-1 each) and area (0 none,
    // 1 chord row, 2 text row).
    struct Hit {
        int section = -1;
        int line = -1;
        int position = -1;
        int chord = -1;
        int area = 0;
    };
    Hit hitTest(const CPoint& songPoint) const;
    void placeCaret();
    void applyOutcome(const EditOutcome& outcome);
    // The section and line whose rows span the song point's height (-1 when none).
    std::pair<int, int> rowAt(const CPoint& songPoint) const;
    void setScrollRanges();
    // The laid-out song's page in song coordinates.
    CRect songPage() const;
    // Draws the part of the page in view into the page image when it is stale.
    void drawVisiblePage();
    void measureSteps();
    void paste();
    // The replaced chord dialog when there is one, else the song library's, over this view.
    EditController::ChordDialog chordDialog();

    EditorDocument& m_document;
    EditController m_controller;
    cantica::SongDisplayProfile* m_profile;
    QImage m_page;
    TextCursor* m_caret;
    CursorElementsSink* m_sink = nullptr;
    ChordDialog m_chordDialog;
    SongInfoDialog m_songInfoDialog;
    CursorLookup m_cursorLookup;
    int m_lineHeight = 0;
    int m_scrollStep = 0;
    int m_wheelRemainder = 0;
    int m_cursorKind = OverNothing;
    bool m_laidOut = false;
    bool m_pageStale = true;
};

} // namespace versewright

#endif
