// The context menus' commands that edit what the menu was opened on: a display format, the
// Black, Clear and Logo buttons' transitions and the logo picture, a playlist item, or one
// section of the selected item. The window that opens a menu sets its scope here first.
// Threads: the window thread.
#ifndef PRESENTER_APP_SCOPECOMMANDS_H
#define PRESENTER_APP_SCOPECOMMANDS_H

#include <Presenter/ipresenter.h>
#include <Presenter/viewcontracts.h>

#include <functional>

class QWidget;

namespace presenter {

class DisplayConfig;
class PresenterDialogs;

class ScopeCommands {
public:
    // app: the views whose items and sections the commands edit; config: the formats and
    // transitions they edit; dialogs: the editors; repaintViews: redraws every view that shows
    // formats or items.
    ScopeCommands(IPresenter& app, DisplayConfig& config, PresenterDialogs& dialogs,
                  std::function<void()> repaintViews);
    ScopeCommands(const ScopeCommands&) = delete;
    ScopeCommands& operator=(const ScopeCommands&) = delete;

    // What the next command applies to (MenuScope).
    int menuScope() const noexcept { return m_menuScope; }
    void setMenuScope(int scope) noexcept { m_menuScope = scope; }

    // Whether id is one of the commands run here: Set Effect, Set Image, Set Font, Set
    // Background, Reset to Defaults and Convert to Text.
    static bool handles(int id);
    // Runs command id on the menu scope, its dialogs over parent.
    void run(int id, QWidget* parent);

private:
    // The item a scope command acts on: the playlist row the menu was opened on (37) or the
    // item the selected-item view shows (38); null for other scopes.
    PlaylistItemRef menuItem() const;
    // The selected-item view's menu section when a scope command may change it too: scope 39,
    // or an item scope whose item owns the section (a section of another item stays as it is).
    // Asked again after a dialog: its event loop may let a leader's update replace the shown
    // item, and the change then goes to the section in the row now, or nowhere.
    DisplayObject* menuSection(const PlaylistItemRef& item) const;
    void setEffect(QWidget* parent);
    void setFont(QWidget* parent);
    void setBackground(QWidget* parent);
    void resetToDefaults();
    // The playlist keeps the items' changes (autosave), and every view that shows an item
    // redraws it: the playlist's row, the selected-item view's sections, the live view.
    void saveAndRepaint() const;

    IPresenter& m_app;
    DisplayConfig& m_config;
    PresenterDialogs& m_dialogs;
    std::function<void()> m_repaintViews;
    int m_menuScope = kScopeNone;
};

} // namespace presenter

#endif
