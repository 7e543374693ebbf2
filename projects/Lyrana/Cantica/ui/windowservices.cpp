// The song library's GUI hooks on Qt widgets.
#include <Cantica/ui/windowservices.h>

#include <Cantica/bibledatabase.h>
#include <Cantica/guihooks.h>
#include <Cantica/songdatabase.h>
#include <Cantica/ui/filedialogs.h>

#include <Trellis/htmlmessagebox.h>

#include <QApplication>
#include <QCursor>

namespace cantica {

namespace {

// The library's notices carry no help topic; 10.0 is the message box's usual shape.
constexpr double kNoticeRatio = 10.0;

void showNoticeBox(const vell::VLString& html, unsigned style)
{
    HtmlMessageBox(html, style, 0, kNoticeRatio, QApplication::activeWindow());
}

// Nested operations stack their cursors and take them off again in turn.
void setWaitCursor(bool on)
{
    if (on)
        QApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    else
        QApplication::restoreOverrideCursor();
}

} // namespace

void installWindowServices()
{
    setNoticeHook(showNoticeBox);
    setWaitCursorHook(setWaitCursor);
    theSongDB.setImportDialogs(chooseImportFiles, chooseImportFolder);
    theBibleDB.setImportDialogs(chooseImportFiles, chooseImportFolder);
}

void removeWindowServices()
{
    setNoticeHook({});
    setWaitCursorHook({});
    theSongDB.setImportDialogs({}, {});
    theBibleDB.setImportDialogs({}, {});
}

} // namespace cantica
