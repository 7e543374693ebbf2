// Command dispatch of the button bars and context menus, the scope commands that edit formats,
// items and sections, and the live keys.
#include <Presenter/app/presenter.h>

#include <Presenter/app/leaderfollower.h>
#include <Presenter/app/livedisplay.h>
#include <Presenter/mainwnd/panes.h>
#include <Presenter/models/playlistitem.h>
#include <Presenter/models/textobjects.h>
#include <Presenter/presenterrules.h>
#include <Presenter/viewcontracts.h>
#include <Presenter/workers/localprojectors.h>
#include <Presenter/workers/remotedisplaymanager.h>

#include <Cantica/cantica.h>
#include <Trellis/cachedimage.h>

#include <cmath>
#include <string>

namespace presenter {

namespace {

enum Command {
    kCmdAddToPlaylist = 5,
    kCmdGoLiveSelection = 7,
    kCmdGoLivePlaylist = 8,
    kCmdAddPicture = 10,
    kCmdSelectLeader = 16,
    kCmdBlack = 17,
    kCmdClear = 18,
    kCmdLogo = 19,
    kCmdOnOff = 20,
    kCmdFreeze = 21,
    kCmdAlert = 22,
    kCmdStartLocalProjector = 23,
    kCmdSongs = 28,
    kCmdMedia = 31,
    kMenuSetEffect = 30012,
    kMenuSetImage = 30014,
    kMenuSetFont = 30016,
    kMenuSetBackground = 30017,
    kMenuResetToDefaults = 30019,
    kMenuAddToPlaylist = 30032,
    kMenuGoLive = 30046,
    kMenuConvertToText = 30050,
    kCmdAbout = 57664,
};

bool isPlaylistCommand(int id)
{
    switch (id) {
    case 1: case 2: case 3: case 4: case 6: case 11: case 12: case 13: case 14: case 15: return true;
    default: return false;
    }
}

bool isSelectionMenuCommand(int id)
{
    switch (id) {
    case 30028: case 30029: case 30030: case 30034: case 30042: case 30043: case 30044: case 30045:
    case 30047: case 30048: case 30053: case 30054: return true;
    default: return false;
    }
}

bool isItemScope(int scope) { return scope == kScopePlaylistItem || scope == kScopeSelectedItem; }

int formatOfScope(int scope)
{
    switch (scope) {
    case kScopeSongFormat: return kFormatSong;
    case kScopeBibleFormat: return kFormatBible;
    case kScopeTextFormat: return kFormatText;
    case kScopeImageFormat: return kFormatImage;
    case kScopeLogoFormat:
    case kScopeLogoButton: return kFormatLogo;
    default: return -1;
    }
}

// The transition a dialog starts from for an item without one of its own.
DisplayTransition itemFallbackTransition(const DisplayConfig& config, int itemKind)
{
    if (itemKind == kItemSong)
        return config.format(kFormatSong).transition;
    if (itemKind == kItemImage)
        return config.transition(kTransitionImages);
    return DisplayTransition();
}

} // namespace

int32_t Presenter::alertMilliseconds(const vell::VLString& seconds)
{
    const std::string text = seconds.trimmed().toUtf8();
    if (text.empty())
        return -1;
    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    if (end == text.c_str() || *end != '\0' || !std::isfinite(value) || value < 0 || value > 86400.0)
        return -1;
    return int32_t(value * 1000.0 + 1e-6);
}

void Presenter::onCommand(int id)
{
    PRESENTER_ASSERT_WINDOW_THREAD();
    if (isPlaylistCommand(id)) {
        if (m_playlistView)
            m_playlistView->runCommand(id);
        return;
    }
    if (isSelectionMenuCommand(id)) {
        if (m_activeSelectionView)
            m_activeSelectionView->onMenuCommand(id);
        return;
    }
    switch (id) {
    case kCmdAddToPlaylist:
    case kMenuAddToPlaylist:
        if (m_activeSelectionView && m_activeSelectionView->selectedIndex() >= 0)
            m_activeSelectionView->addSelectedToPlaylist(true);
        break;
    case kCmdGoLiveSelection:
    case kMenuGoLive:
        if (m_activeSelectionView && m_activeSelectionView->selectedIndex() >= 0)
            m_activeSelectionView->goLiveSelected();
        break;
    case kCmdGoLivePlaylist:
        if (m_playlistView && m_playlistView->selectedItem())
            m_playlistView->goLive(true);
        break;
    case kCmdAddPicture: {
        vell::VLString file;
        if (!m_dialogs->choosePicture(file, dialogParent()))
            break;
        auto item = PlaylistItem::create();
        if (item->buildFromImage(theImageMgr.findOrCreate(file)) && m_playlistView) {
            m_playlistView->addItem(item, false);
            m_playlistView->autosave();
        }
        break;
    }
    case kCmdSelectLeader: m_leaderFollower->selectLeader(dialogParent()); break;
    case kCmdBlack: m_liveDisplay->black(); break;
    case kCmdClear: m_liveDisplay->clearText(); break;
    case kCmdLogo: m_liveDisplay->showLogo(); break;
    case kCmdOnOff: m_liveDisplay->toggleActive(); break;
    case kCmdFreeze: m_liveDisplay->toggleFrozen(); break;
    case kCmdAlert: {
        AlertRequest request;
        if (!m_dialogs->alert(request, dialogParent()))
            break;
        const int32_t displayMs = alertMilliseconds(request.seconds);
        if (displayMs >= 0)
            m_liveDisplay->alert(request.text, displayMs);
        else
            m_dialogs->showMessage(vell::VLString("The alert's time is no number of seconds."), MB_ICONWARNING,
                                   dialogParent());
        break;
    }
    case kCmdStartLocalProjector:
        if (!m_localProjectors->startWindowed())
            m_dialogs->showMessage(vell::VLString("Projector software not installed on this computer"),
                                   MB_ICONEXCLAMATION, dialogParent());
        break;
    case kMenuSetEffect:
    case kMenuSetImage:
    case kMenuSetFont:
    case kMenuSetBackground:
    case kMenuResetToDefaults:
    case kMenuConvertToText: runScopeCommand(id); break;
    case kCmdAbout: cantica::theBaseApp.dlgAbout(nullptr, dialogParent()); break;
    default:
        if (id >= kCmdSongs && id <= kCmdMedia)
            selectView(id - kCmdSongs);
        break;
    }
}

void Presenter::selectView(int index)
{
    if (m_selectionPane)
        m_selectionPane->showView(index);
}

void Presenter::runScopeCommand(int id)
{
    switch (id) {
    case kMenuSetEffect: setEffect(); break;
    case kMenuSetFont: setFont(); break;
    case kMenuSetBackground: setBackground(); break;
    case kMenuResetToDefaults: resetToDefaults(); break;
    case kMenuSetImage:
        if (m_menuScope == kScopeLogoButton) {
            vell::VLString file = m_displayConfig.logo() ? m_displayConfig.logo()->filename() : vell::VLString();
            if (m_dialogs->selectImage(file, dialogParent()))
                m_displayConfig.setLogo(file);
        }
        break;
    case kMenuConvertToText:
        if (m_menuScope == kScopePlaylistItem && m_playlistView) {
            const PlaylistItemRef item = menuItem();
            if (item && item->convertToText(*this)) {
                m_playlistView->autosave();
                m_playlistView->repaint();
            }
        }
        break;
    default: break;
    }
}

PlaylistItemRef Presenter::menuItem() const
{
    if (m_menuScope == kScopePlaylistItem)
        return m_playlistView ? m_playlistView->contextItem() : nullptr;
    if (m_menuScope == kScopeSelectedItem)
        return m_selectedItemView ? m_selectedItemView->shownItem() : nullptr;
    return nullptr;
}

DisplayObject* Presenter::menuSection(const PlaylistItemRef& item) const
{
    DisplayObject* section = m_selectedItemView ? m_selectedItemView->contextObject() : nullptr;
    if (!section || m_menuScope == kScopeSection)
        return section;
    return item && section->owner().lock() == item ? section : nullptr;
}

void Presenter::setEffect()
{
    const int scope = m_menuScope;
    auto editAction = [this](int which) {
        DisplayTransition transition = m_displayConfig.transition(which);
        if (m_dialogs->editTransition(transition, dialogParent()))
            m_displayConfig.setTransition(which, transition);
    };
    switch (scope) {
    case kScopeBlackButton: editAction(kTransitionBlackout); return;
    case kScopeClearButton: editAction(kTransitionClearText); return;
    case kScopeLogoButton: editAction(kTransitionLogo); return;
    case kScopeImageFormat: editAction(kTransitionImages); return;
    case kScopeSongFormat:
    case kScopeBibleFormat:
    case kScopeTextFormat: {
        const int index = formatOfScope(scope);
        DisplayFormat format = m_displayConfig.format(index);
        if (m_dialogs->editTransition(format.transition, dialogParent()))
            m_displayConfig.setFormat(index, format);
        return;
    }
    default: break;
    }
    if (isItemScope(scope)) {
        const PlaylistItemRef item = menuItem();
        if (!item)
            return;
        DisplayTransition transition =
            item->hasTransition() ? item->transition() : itemFallbackTransition(m_displayConfig, item->kind());
        if (m_dialogs->editTransition(transition, dialogParent())) {
            item->setTransition(transition);
            if (m_playlistView) {
                m_playlistView->autosave();
                m_playlistView->repaint();
            }
        }
    } else if (scope == kScopeSection && m_selectedItemView) {
        DisplayObject* section = m_selectedItemView->contextObject();
        if (!section)
            return;
        DisplayTransition transition;
        if (section->hasOwnTransition()) {
            transition = section->ownTransition();
        } else if (const auto owner = section->owner().lock()) {
            transition = itemFallbackTransition(m_displayConfig, owner->kind());
        }
        if (m_dialogs->editTransition(transition, dialogParent())) {
            section->setOwnTransition(transition);
            if (m_playlistView) {
                m_playlistView->autosave();
                m_playlistView->repaint();
            }
        }
    }
}

void Presenter::setFont()
{
    const int scope = m_menuScope;
    if (scope >= kScopeSongFormat && scope <= kScopeTextFormat) {
        const int index = formatOfScope(scope);
        DisplayFormat format = m_displayConfig.format(index);
        if (m_dialogs->editFont(format.font, dialogParent())) {
            m_displayConfig.setFormat(index, format);
            repaintViews();
        }
        return;
    }
    if (!isItemScope(scope) && scope != kScopeSection)
        return;
    const PlaylistItemRef item = menuItem();
    auto* text = dynamic_cast<TextDisplayObject*>(menuSection(item));
    DisplayFont font = m_displayConfig.format(kFormatSong).font;
    if (isItemScope(scope)) {
        if (!item)
            return;
        if (item->hasFont())
            font = item->font();
    } else {
        if (!text)
            return;
        if (text->hasOwnFont())
            font = text->ownFont();
    }
    if (!m_dialogs->editFont(font, dialogParent()))
        return;
    if (isItemScope(scope))
        item->setFont(font);
    if (text)
        text->setOwnFont(font);
    if (m_playlistView)
        m_playlistView->autosave();
    repaintViews();
}

void Presenter::setBackground()
{
    const int scope = m_menuScope;
    BackgroundChoice choice;
    const int formatIndex = formatOfScope(scope);
    const PlaylistItemRef item = menuItem();
    DisplayObject* section = menuSection(item);
    if (formatIndex >= 0) {
        const DisplayFormat& format = m_displayConfig.format(formatIndex);
        choice.color = format.pageColor();
        choice.mode = format.backgroundImageMode;
        choice.imageFile = format.backgroundImage ? format.backgroundImage->filename() : vell::VLString();
        choice.choice = !choice.imageFile.isEmpty() ? 2 : choice.color != kNoColor ? 1 : 0;
    } else if (item) {
        choice.color = item->backgroundColor();
        choice.imageFile = item->backgroundImageFile();
        choice.mode = item->backgroundImageMode();
        choice.choice = item->backgroundKind();
        choice.allowDefault = true;
    } else if (scope == kScopeSection && section) {
        choice.color = section->backgroundColor();
        choice.mode = section->backgroundImageMode();
        choice.imageFile = section->backgroundImage() ? section->backgroundImage()->filename() : vell::VLString();
        choice.choice = !choice.imageFile.isEmpty() ? 2 : choice.color != kNoColor ? 1 : 0;
        choice.allowDefault = true;
    } else {
        return;
    }
    if (!m_dialogs->background(choice, dialogParent()))
        return;
    if (formatIndex >= 0) {
        DisplayFormat format = m_displayConfig.format(formatIndex);
        format.font.colorBackground(kNoColor);
        format.backgroundImage.reset();
        format.backgroundImageMode = choice.mode;
        if (choice.choice == 1)
            format.font.colorBackground(choice.color);
        else if (choice.choice == 2)
            format.backgroundImage = theImageMgr.findOrCreate(choice.imageFile);
        m_displayConfig.setFormat(formatIndex, format);
        repaintViews();
        return;
    }
    if (item) {
        if (choice.choice == 2) {
            item->setBackgroundImageFile(choice.imageFile, choice.mode);
        } else {
            item->clearBackgroundImage();
            item->setBackgroundColor(choice.choice == 1 ? choice.color : kNoColor);
        }
        if (m_playlistView) {
            m_playlistView->autosave();
            m_playlistView->repaint();
        }
    }
    if (section) {
        if (choice.choice == 2) {
            section->setBackgroundImage(choice.imageFile, choice.mode);
        } else {
            section->clearBackgroundImage();
            section->setBackgroundColor(choice.choice == 1 ? choice.color : kNoColor);
        }
        if (m_playlistView)
            m_playlistView->autosave();
        m_selectedItemView->repaint();
    }
}

void Presenter::resetToDefaults()
{
    const int scope = m_menuScope;
    if (isItemScope(scope)) {
        const PlaylistItemRef item = menuItem();
        if (!item)
            return;
        item->clearFont();
        item->clearTransition();
        item->clearBackgroundImage();
        item->setBackgroundColor(kNoColor);
        if (m_playlistView)
            m_playlistView->autosave();
        repaintViews();
    } else if (scope == kScopeSection && m_selectedItemView) {
        DisplayObject* section = m_selectedItemView->contextObject();
        const auto owner = section ? section->owner().lock() : nullptr;
        if (!owner)
            return;
        section->setOwnTransition(owner->transition());
        if (owner->backgroundImage())
            section->setBackgroundImage(owner->backgroundImage(), owner->backgroundImageMode());
        else
            section->clearBackgroundImage();
        section->setBackgroundColor(owner->backgroundColor());
        if (m_playlistView)
            m_playlistView->autosave();
        repaintViews();
    }
}

void Presenter::onKey(int key)
{
    PRESENTER_ASSERT_WINDOW_THREAD();
    if (key == int(VK_ESCAPE)) {
        m_liveDisplay->black();
        return;
    }
    if (key == int(VK_F1 + 8)) { // F9
        if (m_playlistView)
            m_playlistView->goLive(true);
        return;
    }
    if (!m_liveView)
        return;
    if (key == ' ' || key == int(VK_DOWN))
        m_liveView->nextSection(nullptr);
    else if (key == int(VK_UP))
        m_liveView->previousSection(nullptr);
    else if (key >= '1' && key <= '9')
        m_liveView->selectSection(key - '1', nullptr);
}

} // namespace presenter
