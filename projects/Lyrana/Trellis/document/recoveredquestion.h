/* The start-up's question whether to open the copies of unsaved work that an earlier end kept
 * (RecoveredWork::announce's ask), as a Yes/No message box over parent. Window thread. */
#ifndef TRELLIS_DOCUMENT_RECOVEREDQUESTION_H
#define TRELLIS_DOCUMENT_RECOVEREDQUESTION_H

#include <optional>

#include <QString>

class QWidget;

namespace trellis {

/* text: in the message box's HTML subset. Yes or No as answered (Escape is No, as in any Yes/No
 * box); none when the box was closed by the window manager (its close button, or the session
 * closing windows), which answers nothing. */
std::optional<bool> askToOpenRecoveredWork(const QString& text, QWidget* parent);

} // namespace trellis

#endif
