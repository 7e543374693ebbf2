/* TextCursor: the editor's caret, a one-pixel-wide child window of the view that blinks
 * (500 ms drawn, 500 ms not) and is drawn again at once after every move. Window thread. */
#ifndef VERSEWRIGHT_VIEWS_TEXTCURSOR_H
#define VERSEWRIGHT_VIEWS_TEXTCURSOR_H

#include <QTimer>
#include <QWidget>

namespace versewright {

class TextCursor : public QWidget {
public:
    static constexpr int kBlinkMs = 500;

    explicit TextCursor(QWidget* parent);

    // Moves the caret to x, y with width 1 and the height, shows or hides it, and starts its
    // drawn phase afresh.
    void moveTo(int x, int y, int height, bool show);
    // True while the caret is drawn black.
    bool visiblePhase() const noexcept { return m_visible; }
    bool isBlinking() const noexcept { return m_timer.isActive(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void blink();

    QTimer m_timer;
    bool m_visible = true;
};

} // namespace versewright

#endif
