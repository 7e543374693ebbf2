// The button bars: their buttons, the single row of the creation, the wrapping rows and the
// Black, Clear and Logo menus.
#include <Presenter/mainwnd/controlwnds.h>

#include <Presenter/app/presenter.h>
#include <Presenter/mainwnd/contextmenu.h>
#include <Presenter/workers/localprojectors.h>

#include <Cantica/songconfig.h>
#include <Panekit/pksplitterwnd.h>
#include <Panekit/pktextbutton.h>
#include <Trellis/colors.h>

#include <QMetaObject>
#include <QWidget>

#include <algorithm>

namespace presenter {

namespace {

Color named(const char* color)
{
    return GetColorByName(vell::VLString(color), 0);
}

} // namespace

// The constructor and onClose of DisplayControlWnd both build their group here, so the size that
// is stored is the size read back.
vell::VLString windowsGroup()
{
    return vell::VLString("windows/") + vell::VLString(Presenter::kProgramName);
}

// Places buttons left to right and wraps before one that would pass clientWidth; one that ends
// exactly there still fits. Three buttons of 60 by 20 in a width of 150 with gaps 4 and 2 land at
// (4, 2), (68, 2) and, as 132 + 60 is over 150, (4, 24); the height is 24 + 20 + 2 = 46. Without
// buttons the height is kMinHeight.
ControlFlow controlFlow(const std::vector<CSize>& sizes, int clientWidth, int horizontalGap, int verticalGap)
{
    ControlFlow flow;
    int x = horizontalGap;
    int y = verticalGap;
    int tallest = 0;
    bool firstOfRow = true;
    for (const CSize& size : sizes) {
        // firstOfRow holds only for the very first button: without it, one wider than the bar
        // would leave an empty row above itself. Later rows need no such test, since a button is
        // placed right after its wrap.
        if (!firstOfRow && x + size.cx > clientWidth) {
            y += tallest + verticalGap;
            x = horizontalGap;
            tallest = 0;
        }
        flow.positions.emplace_back(x, y);
        x += size.cx + horizontalGap;
        tallest = std::max<int>(tallest, size.cy);
        firstOfRow = false;
    }
    flow.neededHeight = std::max(ControlWnd::kMinHeight, y + tallest + verticalGap);
    return flow;
}

ControlWnd::ControlWnd(Presenter& app, int horizontalGap, int verticalGap)
    : PKComponentWnd(app.displayConfig().mainBgColor)
    , m_app(app)
    , m_horizontalGap(horizontalGap)
    , m_verticalGap(verticalGap)
{
}

void ControlWnd::addButton(int id, const char* caption, Color text, Color fill, ButtonState state)
{
    const GFont& font = m_app.displayConfig().buttonFont;
    auto* button = new PKTextButton(UINT(id), vell::VLString(caption), font, 0, 0, this);
    PKTextButtonStyle style;
    style.font = font;
    style.textColor = text;
    style.fillColor = fill;
    style.borderColor = 0; // black
    style.borderWidth = 0;
    button->setAllStyles(style, true);
    PKTextButtonStyle disabled = style;
    disabled.textColor = 0xA0A0A0;
    disabled.fillColor = 0x646464;
    // Must follow setAllStyles, which would overwrite the grey look again.
    button->setStyle(0, disabled);
    button->setPadding(GPadding(4, 4, 2, 2));
    button->enable(state == ButtonState::Enabled, false);
    addComponent(button, false, false);
}

// rowEnd includes the gap after the last button. Half of it lets the bar become narrower than its
// single row, which then wraps: a row ending at 132 gives a minimum width of 66.
CSize ControlWnd::createdMinSize(int rowEnd, int tallest) const
{
    return CSize(rowEnd / 2, std::max(kMinHeight, tallest + 2 * m_verticalGap));
}

void ControlWnd::onCreate()
{
    PKComponentWnd::onCreate();
    // A second creation would otherwise add every button twice.
    clearComponents();
    // Called here and not in the constructor, where the override of the derived bar cannot be
    // reached yet.
    addButtons();
    int x = m_horizontalGap;
    int tallest = 0;
    for (int i = 0; i < getComponentCount(); ++i) {
        PKComponent* button = getComponent(i);
        button->setPosition(x, m_verticalGap, false);
        x += button->size().cx + m_horizontalGap;
        tallest = std::max<int>(tallest, button->size().cy);
    }
    setMinSize(createdMinSize(x, tallest));
}

void ControlWnd::onLayoutComponents()
{
    std::vector<CSize> sizes;
    for (int i = 0; i < getComponentCount(); ++i)
        sizes.push_back(getComponent(i)->size());
    CRect client;
    getClientRect(client);
    const ControlFlow flow = controlFlow(sizes, client.Width(), m_horizontalGap, m_verticalGap);
    for (size_t i = 0; i < flow.positions.size(); ++i)
        getComponent(int(i))->setPosition(flow.positions[i].x, flow.positions[i].y, false);
    // Only the height follows the rows; layoutMinWidth() hands back the width already set, or the
    // playlist bar's fixed one.
    setMinSize(CSize(layoutMinWidth(), flow.neededHeight));
    m_neededHeight = flow.neededHeight;
    // The pane follows the rows, but not from inside the splitter's own placing of its panes
    // (which called this through onSize): the resize is queued to the window thread.
    auto* splitter = dynamic_cast<PKSplitterWnd*>(parentWindow());
    // One queued fit is enough for several layouts, because fitPane reads the m_neededHeight of
    // the latest. Without a widget there is nothing to queue the call on.
    if (!splitter || m_fitQueued || !widget())
        return;
    const int index = splitter->getPaneIndex(this);
    // A pane that already has the height queues nothing, so a layout that follows a fit does not
    // start another one for the same height.
    if (index < 0 || splitter->getPane(index)->currentSize() == flow.neededHeight)
        return;
    m_fitQueued = true;
    // The lambda holds a bare this. m_alive goes with the bar, so an expired pointer tells a late
    // call that the bar is gone.
    std::weak_ptr<bool> alive = m_alive;
    QMetaObject::invokeMethod(
        widget(),
        [this, alive] {
            if (alive.expired())
                return;
            // Cleared before the fit, so that a layout during it can queue another if the rows
            // change again.
            m_fitQueued = false;
            fitPane();
        },
        Qt::QueuedConnection);
}

// Looks the pane up afresh, because between the queueing and this call the bar may have left the
// splitter or its pane may have got the height.
void ControlWnd::fitPane()
{
    auto* splitter = dynamic_cast<PKSplitterWnd*>(parentWindow());
    const int index = splitter ? splitter->getPaneIndex(this) : -1;
    if (index < 0 || splitter->getPane(index)->currentSize() == m_neededHeight)
        return;
    // The bar's pane keeps exactly the rows' height: its own limits follow them.
    PKSplitterPane* pane = splitter->getPane(index);
    // Both limits move before the size, so the new height already lies within them when it is set.
    pane->minSize(m_neededHeight);
    pane->maxSize(m_neededHeight);
    splitter->setPaneSize(index, m_neededHeight, true);
}

DisplayControlWnd::DisplayControlWnd(Presenter& app) : ControlWnd(app, 4, 2)
{
    const vell::VLString group = windowsGroup();
    // Takes up the size that onClose stored, with 100 by 32 as the defaults.
    setInitialSize(app.songConfig().getRegistryInteger(group, vell::VLString(kWidthValue), 100),
                   app.songConfig().getRegistryInteger(group, vell::VLString(kHeightValue), 32));
}

void DisplayControlWnd::addButtons()
{
    struct Row {
        int id;
        const char* caption;
        const char* text;
        const char* fill;
    };
    // The ids 17 to 19 must stay equal to kScopeBlackButton, kScopeClearButton and
    // kScopeLogoButton: onRightMouseButton compares the button's id with them and uses it as the
    // menu scope.
    static constexpr Row rows[] = {
        {17, "Black", "#ffffff", "#000000"}, {18, "Clear", "#ffffff", "#2000c0"},
        {19, "Logo", "#ffffff", "#800080"},  {20, "On/Off", "#ffffff", "#804000"},
        {21, "Freeze", "#ffffff", "#008080"}, {22, "Alert", "#ffffff", "#c00000"},
    };
    for (const Row& row : rows)
        addButton(row.id, row.caption, named(row.text), named(row.fill), ButtonState::Enabled);
    // Asked only while the buttons are made, so a projector program that appears later adds no
    // button before the next creation.
    if (m_app.localProjectors().findProjectorProgram())
        addButton(23, "Start Local Projector", named("#000000"), named("#e0e000"), ButtonState::Enabled);
}

void DisplayControlWnd::onRightMouseButton(int action, CPoint point)
{
    if (action != 1)
        return;
    PKComponent* hit = getComponentAt(point);
    // A press beside the buttons gives 0, which is none of the three scopes, and ends below.
    const int id = hit ? int(hit->id()) : 0;
    if (id != kScopeBlackButton && id != kScopeClearButton && id != kScopeLogoButton)
        return;
    // Set before the command runs: the three menus share command 30012, and only the scope tells
    // which button it is for. It stays set when the menu is dismissed.
    m_app.setMenuScope(id);
    std::vector<MenuEntry> entries{{30012, "&Set Effect"}};
    if (id == kScopeLogoButton)
        entries = {{30012, "Set &Effect"}, {30014, "Set &Image"}, {30017, "Set &Background"}};
    const int chosen = runContextMenu(widget(), entries, widget()->mapToGlobal(QPoint(point.x, point.y)));
    if (chosen)
        m_app.onCommand(chosen);
}

void DisplayControlWnd::onClose()
{
    const vell::VLString group = windowsGroup();
    // Read before the base class closes the window.
    const CSize own = size();
    m_app.songConfig().setRegistryInteger(group, vell::VLString(kWidthValue), own.cx);
    m_app.songConfig().setRegistryInteger(group, vell::VLString(kHeightValue), own.cy);
    ControlWnd::onClose();
}

PlaylistControlWnd::PlaylistControlWnd(Presenter& app) : ControlWnd(app, 8, 2) {}

// Ignores the row's end. The height holds only until the first layout, which sets the wrapped
// rows' height in its place.
CSize PlaylistControlWnd::createdMinSize(int, int tallest) const
{
    return CSize(kMinWidth, tallest);
}

void PlaylistControlWnd::addButtons()
{
    struct Row {
        int id;
        const char* caption;
        const char* fill;
        ButtonState state;
    };
    constexpr ButtonState on = ButtonState::Enabled;
    constexpr ButtonState off = ButtonState::Disabled;
    // The last field is only the state at creation, which addButton passes on to the button.
    static constexpr Row rows[] = {
        {1, "New", "#40c0c0", on},      {2, "Open", "#00c0c0", on},     {3, "Save", "#804000", off},
        {4, "Save As", "#800000", off}, {11, "Add Text", "#800080", on}, {13, "Add URL", "#008080", on},
        {6, "Remove", "#800000", off},  {8, "Go Live", "#00b000", off},  {14, " Up ", "#0000b0", off},
        {15, "Down", "#0000b0", off},   {16, "Select Leader", "#c08000", off},
    };
    for (const Row& row : rows)
        addButton(row.id, row.caption, named("#ffffff"), named(row.fill), row.state);
}

SelectionControlWnd::SelectionControlWnd(Presenter& app) : ControlWnd(app, 8, 3) {}

void SelectionControlWnd::addButtons()
{
    struct Row {
        int id;
        const char* caption;
        Color fill;
        ButtonState state;
    };
    constexpr ButtonState on = ButtonState::Enabled;
    constexpr ButtonState off = ButtonState::Disabled;
    // "Go Live" is command 7 here and 8 in the playlist bar: the same caption stands for two
    // commands, so the ids must not be merged. The fills are colour numbers, which need no lookup
    // by name.
    static constexpr Row rows[] = {
        {28, "Songs", 0x00C800, on},  {29, "Images", 0xC8C800, on},          {30, "Bibles", 0x00C8C8, on},
        {31, "Media", 0xC800C8, on}, {5, "Add to playlist", 0xC80000, off}, {7, "Go Live", 0x00C800, off},
    };
    for (const Row& row : rows)
        addButton(row.id, row.caption, Color(0xFFFFFF), row.fill, row.state);
}

} // namespace presenter
