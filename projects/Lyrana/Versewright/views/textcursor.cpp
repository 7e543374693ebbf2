// The blinking caret.
#include "textcursor.h"

#include <QCloseEvent>
#include <QPainter>

namespace versewright {

TextCursor::TextCursor(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setGeometry(1, 1, 1, 10);
    m_timer.setInterval(kBlinkMs);
    QObject::connect(&m_timer, &QTimer::timeout, this, [this] { blink(); });
    hide();
}

void TextCursor::moveTo(int x, int y, int height, bool show)
{
    setGeometry(x, y, 1, std::max(height, 1));
    setVisible(show);
    m_visible = true;
    // A full drawn phase after each move, so the caret never vanishes while the user types.
    if (show)
        m_timer.start();
    update();
}

void TextCursor::blink()
{
    m_visible = !m_visible;
    update();
}

void TextCursor::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), m_visible ? Qt::black : Qt::white);
    if (!m_timer.isActive())
        m_timer.start();
}

void TextCursor::closeEvent(QCloseEvent* event)
{
    m_timer.stop();
    event->ignore(); // the caret stays, only its blinking ends
}

} // namespace versewright
