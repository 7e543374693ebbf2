// What a click on a display's row does. The window thread reads the display's published row
// and the rectangles it painted; the dialogs run with no lock held and edit copies taken from
// that row; each request is then queued to the display's own thread, with the message filter
// at 0 while it runs so that a request made for this one display is never filtered. The list
// of displays is a copy holding a reference to each, so removing a display from its row never
// pulls the list from under the walk. Window thread.
#ifndef PRESENTER_DISPLAYLIST_DISPLAYROWACTIONS_H
#define PRESENTER_DISPLAYLIST_DISPLAYROWACTIONS_H

#include <Presenter/workers/remotedisplaymanager.h>

#include <functional>

class QWidget;

namespace presenter {

class IPresenter;
class LocalProjectors;

// The dialogs of the row buttons; each edits the value passed in and answers true on OK.
struct DisplayRowDialogs {
    std::function<bool(DisplayFont&, QWidget*)> editFont;
    std::function<bool(DisplayTransition&, QWidget*)> editTransition;
    std::function<bool(uint32_t&, QWidget*)> selectColour;
    // An existing picture file; empty on cancel.
    std::function<vell::VLString(QWidget*)> chooseImage;
    std::function<bool(int32_t&, QWidget*)> editFilter;

    // The platform's: the projection library's font and transition dialogs, the colour
    // chooser, an open-file dialog for pictures and the message filtering dialog.
    static DisplayRowDialogs platform();
};

enum class RowClickResult {
    None,       // the point hit no button of the row, or the display is not connected (then only
                // a local projector's remove button acts)
    FilterOnly, // only the filter dialog ran (the row is not repainted for it)
    Handled,    // a request was queued or the display removed
};

struct RowClickContext {
    IPresenter& app;
    // A local projector's row goes through them: they know which kind it is and count it.
    LocalProjectors& localProjectors;
    DisplayRowDialogs& dialogs;
    QWidget* dialogParent = nullptr;
};

// A left-button release at point on display's row (point in the window's coordinates).
RowClickResult clickDisplayRow(const RemoteDisplayRef& display, const CPoint& point, RowClickContext& context);

} // namespace presenter

#endif
