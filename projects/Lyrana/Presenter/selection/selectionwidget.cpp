// The selection views' shared window behaviour: scrolling, keys, wheel, buttons and menus.
#include <Presenter/selection/selectionwidget.h>

#include <Presenter/ipresenter.h>
#include <Presenter/models/displayconfig.h>

#include <Panekit/pkcomponent.h>
#include <Trellis/qtext.h>
#include <desktop/wintypes.h>

#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>

#include <algorithm>
#include <map>

namespace presenter {

// Gives the selection views their common input handling, scroll state and context menus. Key
// presses are sorted in keyPressEvent: live keys go to the Presenter, while list keys, typed
// characters and Escape go to the view's own virtual methods first. The wheel, the scroll bar and
// the page steps all end in scrollTo, which clamps against the rows and page last given to
// setScrollRange, so a view stays at position 0 until it has reported them. For menus,
// selectionMenuLines supplies the lines, popupMenu turns them into a QMenu, and a chosen line
// comes back through runMenuCommand.
std::vector<MenuLine> selectionMenuLines(int menu, bool playlistRowSelected, bool sectionHighlighted)
{
    switch (menu) {
    case kMenuSongItem:
        return {{kCmdAddToPlaylist, "Add to &Playlist"},
                {kCmdGoLive, "&Go Live"},
                {0, ""},
                {kCmdCreateSong, "&Create Song in Database"},
                {kCmdImportSongs, "&Add Song to Database"},
                {kCmdEditSong, "&Edit Song in Database"},
                {kCmdRemoveSong, "&Remove Song from Database"}};
    case kMenuSongList:
        return {{kCmdCreateSong, "&Create Song in Database"}, {kCmdImportSongs, "&Add Song to Database"}};
    case kMenuBibles:
        return {{kCmdImportBibleFiles, "Import Bible from &XML File..."},
                {kCmdImportBibleFolder, "Import Bible from .bbl &Folder..."}};
    case kMenuPicture: {
        const char* item = "Set as background for playlist item";
        const char* verse = "Set as background for selected verse";
        const char* song = "Set as default song background";
        const char* bible = "Set as default bible background";
        // The same two labels stand under four submenus, so only the id tells a chosen line apart.
        // The song and bible defaults need no selection and keep MenuLine's enabled default of
        // true.
        return {{kCmdAddToPlaylist, "Add to &Playlist"},
                {kCmdGoLive, "&Go Live"},
                {kCmdItemBgStretch, "&Stretch", item, playlistRowSelected},
                {kCmdItemBgTile, "&Tile", item, playlistRowSelected},
                {kCmdVerseBgStretch, "&Stretch", verse, sectionHighlighted},
                {kCmdVerseBgTile, "&Tile", verse, sectionHighlighted},
                {kCmdSongBgStretch, "&Stretch", song},
                {kCmdSongBgTile, "&Tile", song},
                {kCmdBibleBgStretch, "&Stretch", bible},
                {kCmdBibleBgTile, "&Tile", bible}};
    }
    default:
        return {};
    }
}

QColor toQColor(uint32_t color)
{
    // Red is the lowest byte: 0x00FF8000 gives red 0, green 128, blue 255. The top byte is
    // dropped, so the colour is always opaque.
    return QColor(int(color & 0xFF), int((color >> 8) & 0xFF), int((color >> 16) & 0xFF));
}

QFont toQFont(const vell::VLString& face, double points, int32_t style)
{
    QFont font;
    // An empty face keeps the family of Qt's default font.
    if (!face.isEmpty())
        font.setFamily(trellis::toQString(face));
    // Qt refuses a point size of zero or less, so such a size becomes 8.
    font.setPointSizeF(points > 0 ? points : 8.0);
    // The bits combine: style 5 is bold and underlined.
    font.setBold((style & 1) != 0);
    font.setItalic((style & 2) != 0);
    font.setUnderline((style & 4) != 0);
    return font;
}

SelectionWidget::SelectionWidget(IPresenter& app, QWidget* parent)
    : QWidget(parent), m_app(app), m_registration(this), m_bar(new QScrollBar(Qt::Vertical, this))
{
    setFocusPolicy(Qt::StrongFocus);
    // Qt no longer clears the background before a paint, so a view's paintEvent has to fill its
    // whole area itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    m_bar->hide();
    // Reached when the operator moves the bar; scrollTo and setScrollRange set the bar with its
    // signals blocked, so they do not come back through here.
    connect(m_bar, &QScrollBar::valueChanged, this, [this](int value) {
        if (value != m_position)
            scrollTo(value);
    });
}

SelectionWidget::~SelectionWidget()
{
    m_registration.reset();
    // The Presenter must not keep a pointer to a view that is going away; another view that is
    // active by now is left alone.
    if (m_app.activeSelectionView() == this)
        m_app.setActiveSelectionView(nullptr);
}

void SelectionWidget::onChar(int) {}

void SelectionWidget::popupMenu(int menu, QPoint point)
{
    IPlaylistView* playlist = m_app.playlistView();
    ISelectedItemView* selected = m_app.selectedItemView();
    // Without a playlist view or a selected-item view the flag is false, which greys the entries
    // that depend on it.
    const bool row = playlist && playlist->selectedItem();
    const bool section = selected && selected->contextObject();
    QMenu popup(this);
    std::map<std::string, QMenu*> submenus;
    for (const MenuLine& line : selectionMenuLines(menu, row, section)) {
        QMenu* target = &popup;
        if (*line.submenu) {
            // Looking up a new title inserts a null pointer, and the reference lets the menu made
            // below be stored in that place. Later lines with the same title then join the same
            // submenu.
            QMenu*& sub = submenus[line.submenu];
            if (!sub)
                sub = popup.addMenu(QString::fromUtf8(line.submenu));
            target = sub;
        }
        if (line.id == 0) {
            target->addSeparator();
            continue;
        }
        QAction* action = target->addAction(QString::fromUtf8(line.text));
        action->setEnabled(line.enabled);
        // The id is copied because the vector of lines is gone by the time popup.exec delivers a
        // choice.
        const int id = line.id;
        connect(action, &QAction::triggered, this, [this, id] { runMenuCommand(id); });
    }
    // exec runs its own event loop until the menu closes, so popup, a local, outlives the choice.
    popup.exec(mapToGlobal(point));
}

void SelectionWidget::runMenuCommand(int id)
{
    // Both commands do nothing without a selection; any other id is the view's own business.
    if (id == kCmdAddToPlaylist) {
        if (selectedIndex() >= 0)
            addSelectedToPlaylist(AddedRow::Selected);
    } else if (id == kCmdGoLive) {
        if (selectedIndex() >= 0)
            goLiveSelected();
    } else {
        onMenuCommand(id);
    }
}

void SelectionWidget::setScrollRange(int rows, int page)
{
    m_rows = std::max(rows, 0);
    m_page = std::max(page, 1);
    // A list that shrank pulls the position back: with 15 rows and a page of 10, position 20
    // becomes 5, the last one that still fills the page.
    m_position = std::clamp(m_position, 0, std::max(m_rows - m_page, 0));
    // setRange and setValue can each emit valueChanged, which would call scrollTo in the middle of
    // this update.
    const QSignalBlocker block(m_bar);
    m_bar->setRange(0, std::max(m_rows - m_page, 0));
    m_bar->setPageStep(m_page);
    m_bar->setValue(m_position);
    const bool needed = m_rows > m_page;
    // Showing or hiding the bar changes contentWidth, so the view must be drawn again. The repaint
    // is asked for only on a change: the song view calls this from its paintEvent, and an
    // unconditional update would repaint without end.
    if (needed != m_bar->isVisible()) {
        m_bar->setVisible(needed);
        update();
    }
}

int SelectionWidget::contentWidth() const
{
    return m_bar->isVisible() ? width() - m_bar->width() : width();
}

void SelectionWidget::drawEmptyViewText(QPainter& painter, const QString& text) const
{
    // Lightness runs from 0 to 255, so a background in the darker half gets white text.
    painter.setPen(toQColor(m_app.displayConfig().mainBgColor).lightness() < 128 ? Qt::white : Qt::black);
    painter.drawText(QRect(8, 8, std::max(contentWidth() - 16, 1), std::max(height() - 16, 1)),
                     Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, text);
}

void SelectionWidget::scrollTo(int position)
{
    // Callers may pass any position: scrollUp at the top asks for -1 and gets 0, and a page step
    // past the end stops at the last full page.
    const int clamped = std::clamp(position, 0, std::max(m_rows - m_page, 0));
    m_position = clamped;
    const QSignalBlocker block(m_bar);
    m_bar->setValue(clamped);
    update();
}

void SelectionWidget::scrollDown()
{
    if (m_position + m_page < m_rows)
        scrollTo(m_position + 1);
}

void SelectionWidget::enableSelectionButtons(bool enable)
{
    PKComponent::enableAllWithID(kButtonGoLive, enable, true);
    PKComponent::enableAllWithID(kButtonAddToPlaylist, enable, true);
}

void SelectionWidget::clearPlaylistSelection()
{
    if (IPlaylistView* playlist = m_app.playlistView())
        playlist->clearSelection();
}

void SelectionWidget::onAppMessage(UINT, WPARAM, LPARAM) {}

bool SelectionWidget::event(QEvent* event)
{
    // Application messages end in onAppMessage. Everything else must reach QWidget::event, which
    // calls the key, wheel and resize handlers below.
    if (desktop::dispatchAppMessage(event, *this))
        return true;
    return QWidget::event(event);
}

void SelectionWidget::keyPressEvent(QKeyEvent* event)
{
    const bool keypad = (event->modifiers() & Qt::KeypadModifier) != 0;
    const int key = int(desktop::virtualKeyFromQtKey(event->key(), keypad));
    // The old state is kept for the Space test and the flag cleared at once, so only the branches
    // that send a live key set it again. After F9 a Space steps; after F9 and a typed letter, a
    // Space is a blank of the filter.
    const bool wasStepping = m_stepping;
    m_stepping = false;
    if (key >= int(VK_F1) && key <= int(VK_F24)) {
        m_app.onKey(key);
        m_stepping = true;
    } else if (event->key() == Qt::Key_Space && (wasStepping || !typesText())) {
        m_app.onKey(' ');
        m_stepping = true;
    } else if (key == int(VK_DOWN) || key == int(VK_UP) || key == int(VK_NEXT) || key == int(VK_PRIOR) ||
               key == int(VK_HOME) || key == int(VK_END) || key == int(VK_INSERT)) {
        // This is the view's own onKey, not the Presenter's.
        onKey(key);
    } else if (event->key() == Qt::Key_Backspace) {
        // Backspace needs its own branch, since its character 8 would be dropped by the test for
        // 32 and above in the last one.
        onChar(8);
    } else if (event->key() == Qt::Key_Escape) {
        // The operator's quick way to black, wherever the focus is; a filter that holds text
        // is emptied first, so the next Escape blacks.
        if (!onEscape()) {
            m_app.onKey(int(VK_ESCAPE));
            m_stepping = true;
        }
    } else {
        // Every typed character, the two halves of one beyond the basic plane too; control
        // characters other than the two above are no typing.
        for (const QChar c : event->text())
            if (c.unicode() >= 32)
                onChar(c.unicode());
    }
    // Taken here whatever it was: passed up, a typed character would reach the main window's
    // character handling, which takes some characters for live keys.
    event->accept();
}

void SelectionWidget::wheelEvent(QWheelEvent* event)
{
    // Wheels with fine steps send less than 120 at a time, so the remainder is kept between
    // events: three turns of 50 make 150, which scrolls one row up and leaves 30.
    m_wheelDelta += event->angleDelta().y();
    while (m_wheelDelta >= 120) {
        m_wheelDelta -= 120;
        scrollUp();
    }
    while (m_wheelDelta <= -120) {
        m_wheelDelta += 120;
        scrollDown();
    }
}

void SelectionWidget::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The bar is placed even while hidden, so it is in the right spot when setScrollRange shows
    // it.
    const int barWidth = m_bar->sizeHint().width();
    m_bar->setGeometry(width() - barWidth, 0, barWidth, height());
}

} // namespace presenter
