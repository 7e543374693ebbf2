// The row buttons' actions, queued to the display threads.
#include <Presenter/displaylist/displayrowactions.h>

#include <Presenter/dialogs/projectorfilterdialog.h>
#include <Presenter/displaylist/displayrowlayout.h>
#include <Presenter/ipresenter.h>
#include <Presenter/presenterrules.h>
#include <Presenter/workers/localprojectors.h>

#include <Beamcore/displayregion.h>

#include <BeamcoreUi/beamcore.h>
#include <Trellis/cachedimage.h>
#include <Trellis/colors.h>
#include <Trellis/qtext.h>

#include <QFileDialog>

#include <array>

namespace presenter {

DisplayRowDialogs DisplayRowDialogs::platform()
{
    DisplayRowDialogs dialogs;
    dialogs.editFont = [](DisplayFont& font, QWidget* parent) {
        return theBeamcore.dlgEditFont(font, 0, parent) == BEAMCORE_IDOK;
    };
    dialogs.editTransition = [](DisplayTransition& transition, QWidget* parent) {
        return theBeamcore.dlgEditTransition(transition, parent) == BEAMCORE_IDOK;
    };
    dialogs.selectColour = [](uint32_t& colour, QWidget* parent) {
        DWORD chosen = colour;
        if (!SelectColor(chosen, parent))
            return false;
        colour = chosen;
        return true;
    };
    dialogs.chooseImage = [](QWidget* parent) {
        return trellis::toVLString(QFileDialog::getOpenFileName(
            parent, QString(), QString(), QStringLiteral("Picture Files (*.png *.jpg *.gif *.bmp)")));
    };
    dialogs.editFilter = [](int32_t& filter, QWidget* parent) { return runProjectorFilterDialog(parent, filter); };
    return dialogs;
}

namespace {

bool hit(const RemoteDisplay& display, int button, const CPoint& point)
{
    const CRect& rect = display.buttonRects[size_t(button)];
    return !rect.IsRectEmpty() && rect.PtInRect(point);
}

} // namespace

RowClickResult clickDisplayRow(const RemoteDisplayRef& display, const CPoint& point, RowClickContext& context)
{
    PRESENTER_ASSERT_WINDOW_THREAD();
    const std::shared_ptr<const DisplayRowSnapshot> row = display->rowSnapshot();
    // A local projector is removed in any state: one that no longer answers is the one the
    // operator most wants out of the list.
    if (row->closeOnExit && hit(*display, kButtonRemove, point)) {
        context.localProjectors.remove(row->address);
        context.app.notifyDisplayList(kDisplayContentChanged);
        return RowClickResult::Handled;
    }
    if (!row->connected)
        return RowClickResult::None;
    const DisplayStatus& status = row->status;
    DisplayRowDialogs& dialogs = context.dialogs;
    QWidget* parent = context.dialogParent;
    bool ran = false;
    bool filterRan = false;

    if (hit(*display, kButtonOnOff, point)) {
        display->applyDisplayCode(status.isFlagSet(DS_INACTIVE) ? kCodeActive : kCodeInactive);
        ran = true;
    }
    if (hit(*display, kButtonFreeze, point)) {
        display->applyDisplayCode(status.isFlagSet(DS_FROZEN) ? kCodeUnfreeze : kCodeFreeze);
        ran = true;
    }
    if (hit(*display, kButtonFont, point)) {
        DisplayFont font = status.displayFont(REGION_BODY);
        if (dialogs.editFont && dialogs.editFont(font, parent))
            display->queueAction([font](cantica::DisplayConnection& connection, ProjectorDisplay&) {
                connection.setDisplayFont(REGION_BODY, font);
            }, true);
        ran = true;
    }
    if (hit(*display, kButtonTransition, point)) {
        DisplayTransition transition;
        status.getDisplayTransition(transition);
        if (dialogs.editTransition && dialogs.editTransition(transition, parent))
            display->queueAction([transition](cantica::DisplayConnection& connection, ProjectorDisplay&) {
                connection.setDisplayTransition(transition);
            }, true);
        ran = true;
    }
    if (hit(*display, kButtonBackgroundColour, point)) {
        uint32_t colour = status.colorPageBackground();
        if (dialogs.selectColour && dialogs.selectColour(colour, parent))
            display->queueAction([colour](cantica::DisplayConnection& connection, ProjectorDisplay& preview) {
                connection.setBackgroundColor(colour);
                connection.setBackgroundImage(CachedImageRef(), 0);
                preview.clearBackgroundImage();
            }, true);
        ran = true;
    }
    if (hit(*display, kButtonBackgroundImage, point)) {
        const vell::VLString path = dialogs.chooseImage ? dialogs.chooseImage(parent) : vell::VLString();
        if (!path.isEmpty())
            display->queueAction([path](cantica::DisplayConnection& connection, ProjectorDisplay& preview) {
                const CachedImageRef image = theImageMgr.findOrCreate(path);
                connection.setBackgroundImage(image, 0);
                preview.setBackgroundImage(image, 0);
            }, true);
        ran = true;
    }
    if (hit(*display, kButtonFilter, point)) {
        int32_t filter = row->filter;
        // Queued as it is: the request sets the filter itself.
        if (dialogs.editFilter && dialogs.editFilter(filter, parent))
            display->queueAction([filter](cantica::DisplayConnection& connection, ProjectorDisplay&) {
                connection.setFilter(filter);
            });
        filterRan = true;
    }
    if (!ran) {
        static constexpr std::array<std::pair<int, int>, 6> alignments{{{kButtonLeft, 0}, {kButtonCentre, 1},
                                                                        {kButtonRight, 2}, {kButtonTop, 0},
                                                                        {kButtonMiddle, 1}, {kButtonBottom, 2}}};
        for (size_t i = 0; i < alignments.size() && !ran; ++i) {
            if (!hit(*display, alignments[i].first, point))
                continue;
            const bool horizontal = i < 3;
            const int value = alignments[i].second;
            display->queueAction([horizontal, value](cantica::DisplayConnection& connection, ProjectorDisplay&) {
                if (horizontal)
                    connection.setHAlign(REGION_BODY, value);
                else
                    connection.setVAlign(REGION_BODY, value);
            }, true);
            ran = true;
        }
    }
    if (ran) {
        context.app.notifyDisplayList(kDisplayContentChanged);
        return RowClickResult::Handled;
    }
    return filterRan ? RowClickResult::FilterOnly : RowClickResult::None;
}

} // namespace presenter
