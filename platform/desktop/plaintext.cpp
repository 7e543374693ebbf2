// Plain-text tooltips and labels for text that comes from outside.
#include <desktop/plaintext.h>

#include <QLabel>
#include <QTextBoundaryFinder>

namespace desktop {

QString plainToolTip(const QString& text)
{
    if (text.isEmpty())
        return {};
    QString body;
    body.reserve(text.size() + text.size() / 8 + 48);
    // Whole characters as the user sees them (a surrogate pair, a letter with its marks), so a
    // break never falls inside one.
    QTextBoundaryFinder characters(QTextBoundaryFinder::Grapheme, text);
    qsizetype from = 0;
    int run = 0;
    for (qsizetype to = characters.toNextBoundary(); to != -1; to = characters.toNextBoundary()) {
        const QString character = text.mid(from, to - from);
        from = to;
        body += character.toHtmlEscaped();
        run = character.front().isSpace() ? 0 : run + 1;
        if (run == kLongestUnbrokenRun) {
            body += QChar(0x200B);
            run = 0;
        }
    }
    // Qt wraps a rich tooltip at about 80 characters' width; pre-wrap keeps runs of spaces and
    // the text's own line breaks.
    return QStringLiteral("<p style='white-space:pre-wrap'>") + body + QStringLiteral("</p>");
}

void setPlainText(QLabel& label, const QString& text)
{
    label.setTextFormat(Qt::PlainText);
    label.setText(text);
}

} // namespace desktop
