// The recovered-work question: a Yes/No box whose close by the window manager answers nothing.
#include "recoveredquestion.h"

#include <Trellis/htmlmessagebox.h>
#include <Trellis/qtext.h>

#include <QCloseEvent>

namespace trellis {
namespace {

// Notes a close that came from outside the program: the toolkit delivers the window manager's
// close as a spontaneous event, the dialog's own closing (a button, Escape) as a sent one.
class CloseFromOutside : public QObject {
public:
    bool seen = false;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Close && event->spontaneous())
            seen = true;
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

std::optional<bool> askToOpenRecoveredWork(const QString& text, QWidget* parent)
{
    CHtmlMessageBox box(toVLString(text), MB_YESNO | MB_ICONQUESTION, 0, 10.0, parent);
    box.Create();
    CloseFromOutside close;
    box.installEventFilter(&close);
    // The box answers No to its close button, as a Yes/No box without Cancel must answer
    // something; here that is no answer, and the copies are offered again at the next start.
    const int answer = box.exec();
    if (close.seen)
        return std::nullopt;
    return answer == IDYES;
}

} // namespace trellis
