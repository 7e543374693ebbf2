// The context menus' scope commands: the formats, the buttons' transitions and the logo, a
// playlist item's or a section's transition, font and background, and their reset.
#include <Presenter/app/scopecommands.h>

#include <Presenter/app/presenterdialogs.h>
#include <Presenter/models/displayconfig.h>
#include <Presenter/models/picturesfordisplays.h>
#include <Presenter/models/playlistitem.h>
#include <Presenter/models/textobjects.h>
#include <Presenter/presenterrules.h>

#include <Trellis/cachedimage.h>

namespace presenter {

namespace {

// Carries out the context menu commands whose meaning depends on where the menu was opened, which
// m_menuScope records. run picks the command, and the handler uses the scope to find its target: a
// format or button transition in the configuration, a playlist item, or a section. Each edit
// follows one path: take a copy of the present value, let a dialog change it, and store it only on
// acceptance. Changes to items and sections end in saveAndRepaint, while those to formats are
// stored through m_config. Sections are looked up again after a dialog, because they are held by
// plain pointers.
enum Command {
    kMenuSetEffect = 30012,
    kMenuSetImage = 30014,
    kMenuSetFont = 30016,
    kMenuSetBackground = 30017,
    kMenuResetToDefaults = 30019,
    kMenuConvertToText = 30050,
};

bool isItemScope(int scope) { return scope == kScopePlaylistItem || scope == kScopeSelectedItem; }

// Returns -1 for a scope without a format, which setBackground uses to tell formats from items and
// sections. The logo button shares the logo's format, so a background set from either menu changes
// the same one.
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
    // Image items start from the configuration's images transition, the one setEffect edits for
    // the image format scope, and not from the transition inside the image format.
    if (itemKind == kItemImage)
        return config.transition(kTransitionImages);
    return DisplayTransition();
}

} // namespace

ScopeCommands::ScopeCommands(IPresenter& app, DisplayConfig& config, PresenterDialogs& dialogs,
                             std::function<void()> repaintViews)
    : m_app(app)
    , m_config(config)
    , m_dialogs(dialogs)
    , m_repaintViews(std::move(repaintViews))
{
}

// Must list the same ids as run: Presenter::onCommand returns after calling run, so an id accepted
// here but missing there would be swallowed.
bool ScopeCommands::handles(int id)
{
    switch (id) {
    case kMenuSetEffect:
    case kMenuSetImage:
    case kMenuSetFont:
    case kMenuSetBackground:
    case kMenuResetToDefaults:
    case kMenuConvertToText: return true;
    default: return false;
    }
}

void ScopeCommands::run(int id, QWidget* parent)
{
    PRESENTER_ASSERT_WINDOW_THREAD();
    switch (id) {
    case kMenuSetEffect: setEffect(parent); break;
    case kMenuSetFont: setFont(parent); break;
    case kMenuSetBackground: setBackground(parent); break;
    case kMenuResetToDefaults: resetToDefaults(); break;
    case kMenuSetImage:
        // Only the logo button has an image of its own to set; under other scopes the command does
        // nothing. The chooser starts from the current logo's file, or an empty name without a
        // logo.
        if (m_menuScope == kScopeLogoButton) {
            vell::VLString file = m_config.logo() ? m_config.logo()->filename() : vell::VLString();
            if (m_dialogs.selectImage(file, parent))
                m_config.setLogo(file);
        }
        break;
    case kMenuConvertToText:
        if (m_menuScope == kScopePlaylistItem && m_app.playlistView()) {
            const PlaylistItemRef item = menuItem();
            // Nothing is saved or repainted when the conversion reports false.
            if (item && item->convertToText(m_app))
                saveAndRepaint();
        }
        break;
    default: break;
    }
}

// Null for section, format and button scopes as well as for a missing view. setFont and
// setBackground rely on this: a non-null item means the menu was opened on an item.
PlaylistItemRef ScopeCommands::menuItem() const
{
    if (m_menuScope == kScopePlaylistItem)
        return m_app.playlistView() ? m_app.playlistView()->contextItem() : nullptr;
    if (m_menuScope == kScopeSelectedItem)
        return m_app.selectedItemView() ? m_app.selectedItemView()->shownItem() : nullptr;
    return nullptr;
}

// Under the section scope this is the view's context section, whatever item is passed. Under other
// scopes the section counts only if it belongs to the given item, so a command on one item cannot
// alter a section of another that is still the view's context; a null item gives null.
DisplayObject* ScopeCommands::menuSection(const PlaylistItemRef& item) const
{
    ISelectedItemView* const view = m_app.selectedItemView();
    DisplayObject* section = view ? view->contextObject() : nullptr;
    if (!section || m_menuScope == kScopeSection)
        return section;
    return item && section->owner().lock() == item ? section : nullptr;
}

void ScopeCommands::setEffect(QWidget* parent)
{
    const int scope = m_menuScope;
    // Edits one of the configuration's own transitions, chosen by index, on a copy, so cancelling
    // leaves the stored one untouched.
    auto editAction = [this, parent](int which) {
        DisplayTransition transition = m_config.transition(which);
        if (m_dialogs.editTransition(transition, parent))
            m_config.setTransition(which, transition);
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
        // The whole format is copied because setFormat replaces it as a whole; only the transition
        // differs when it goes back.
        DisplayFormat format = m_config.format(index);
        if (m_dialogs.editTransition(format.transition, parent))
            m_config.setFormat(index, format);
        return;
    }
    default: break;
    }
    if (isItemScope(scope)) {
        const PlaylistItemRef item = menuItem();
        if (!item)
            return;
        DisplayTransition transition =
            item->hasTransition() ? item->transition() : itemFallbackTransition(m_config, item->kind());
        if (m_dialogs.editTransition(transition, parent)) {
            item->setTransition(transition);
            saveAndRepaint();
        }
    } else if (scope == kScopeSection) {
        // A null item will do here, since menuSection does not look at it under the section scope.
        DisplayObject* section = menuSection(nullptr);
        if (!section)
            return;
        // The dialog opens on the section's own transition, else on the fallback for its owner's
        // kind, and on a default one if the owner is gone.
        DisplayTransition transition;
        if (section->hasOwnTransition()) {
            transition = section->ownTransition();
        } else if (const auto owner = section->owner().lock()) {
            transition = itemFallbackTransition(m_config, owner->kind());
        }
        if (!m_dialogs.editTransition(transition, parent))
            return;
        // The section may have gone while the dialog was open, so the earlier pointer must not be
        // used again. The edit is dropped if the view no longer has a context section.
        if ((section = menuSection(nullptr))) {
            section->setOwnTransition(transition);
            saveAndRepaint();
        }
    }
}

void ScopeCommands::setFont(QWidget* parent)
{
    const int scope = m_menuScope;
    // Relies on the song, Bible and text scopes being neighbours in the scope numbering. A scope
    // placed between them would get -1 from formatOfScope and use it as a format index.
    if (scope >= kScopeSongFormat && scope <= kScopeTextFormat) {
        const int index = formatOfScope(scope);
        DisplayFormat format = m_config.format(index);
        if (m_dialogs.editFont(format.font, parent)) {
            m_config.setFormat(index, format);
            m_repaintViews();
        }
        return;
    }
    if (!isItemScope(scope) && scope != kScopeSection)
        return;
    const PlaylistItemRef item = menuItem();
    // Null when there is no section or when it is not a text one; the cast accepts a null pointer.
    auto* text = dynamic_cast<TextDisplayObject*>(menuSection(item));
    // The song format's font is the starting point for an item or section of any kind that has no
    // font of its own.
    DisplayFont font = m_config.format(kFormatSong).font;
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
    if (!m_dialogs.editFont(font, parent))
        return;
    // Looked up again, since the section may have changed during the dialog. An item command goes
    // on without a text section, but a section command then has nothing left to change.
    text = dynamic_cast<TextDisplayObject*>(menuSection(item));
    if (!isItemScope(scope) && !text)
        return;
    // An item command sets the font on the item and also on its context section if that is a text
    // one. A section command changes the section alone.
    if (isItemScope(scope))
        item->setFont(font);
    if (text)
        text->setOwnFont(font);
    saveAndRepaint();
}

// The target is tried in the order format, item, section, and the same order is kept when the
// result is stored.
void ScopeCommands::setBackground(QWidget* parent)
{
    const int scope = m_menuScope;
    BackgroundChoice choice;
    const int formatIndex = formatOfScope(scope);
    const PlaylistItemRef item = menuItem();
    DisplayObject* section = menuSection(item);
    if (formatIndex >= 0) {
        const DisplayFormat& format = m_config.format(formatIndex);
        choice.color = format.pageColor();
        choice.mode = format.backgroundImageMode;
        choice.imageFile = format.backgroundImage ? format.backgroundImage->filename() : vell::VLString();
        // An image outranks a colour: a format with both a file and a page colour opens as 2, one
        // with only a colour as 1, and one with neither as 0.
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
        choice.imageFile = section->backgroundImageFile();
        choice.choice = section->backgroundImage() ? 2 : choice.color != kNoColor ? 1 : 0;
        choice.allowDefault = true;
    } else {
        // Reached by scopes that have no background, and also by an item or section scope whose
        // target is missing.
        return;
    }
    if (!m_dialogs.background(choice, parent))
        return;
    // For an item command this may be null, and then only the item changes.
    section = menuSection(item);
    if (formatIndex >= 0) {
        DisplayFormat format = m_config.format(formatIndex);
        // Both kinds of background are cleared before one is set, so colour and image are not left
        // side by side. Choice 0 sets neither, which leaves the format without a background.
        format.font.colorBackground(kNoColor);
        format.backgroundImage.reset();
        format.backgroundImageMode = choice.mode;
        if (choice.choice == 1)
            format.font.colorBackground(choice.color);
        else if (choice.choice == 2)
            format.backgroundImage = PicturesForDisplays::pictureSoon(choice.imageFile);
        m_config.setFormat(formatIndex, format);
        m_repaintViews();
        return;
    }
    if (item) {
        if (choice.choice == 2) {
            item->setBackgroundImageFile(choice.imageFile, choice.mode);
        } else {
            item->clearBackgroundImage();
            // Choice 0 stores kNoColor, so whatever colour the dialog returned with it is ignored.
            item->setBackgroundColor(choice.choice == 1 ? choice.color : kNoColor);
        }
    }
    // Under an item scope this runs as well as the block above, giving the item's context section
    // the same background. Under the section scope item is null and only this block runs.
    if (section) {
        if (choice.choice == 2) {
            section->setBackgroundImage(choice.imageFile, choice.mode);
        } else {
            section->clearBackgroundImage();
            section->setBackgroundColor(choice.choice == 1 ? choice.color : kNoColor);
        }
    }
    // Both are null if the section disappeared during the dialog; nothing has changed then, so
    // nothing is saved.
    if (item || section)
        saveAndRepaint();
}

// An item is reset by clearing its own settings, a section by copying its owner's present ones.
// Other scopes are left alone.
void ScopeCommands::resetToDefaults()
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
        saveAndRepaint();
    } else if (scope == kScopeSection) {
        DisplayObject* section = menuSection(nullptr);
        // The owner is held only weakly by the section, so it is locked for the length of the
        // copy. Without an owner there is nothing to copy and the section stays as it is.
        const auto owner = section ? section->owner().lock() : nullptr;
        if (!owner)
            return;
        section->setOwnTransition(owner->transition());
        // By its file: a picture that does not load has no name of its own to take.
        if (owner->backgroundImage())
            section->setBackgroundImage(owner->backgroundImageFile(), owner->backgroundImageMode());
        else
            section->clearBackgroundImage();
        section->setBackgroundColor(owner->backgroundColor());
        saveAndRepaint();
    }
}

// Views are repainted even when there is no playlist view to save. It must follow the change, so
// that the saved playlist includes it.
void ScopeCommands::saveAndRepaint() const
{
    if (IPlaylistView* const playlist = m_app.playlistView())
        playlist->autosave();
    m_repaintViews();
}

} // namespace presenter
