/* MainFrame: the editor's main window: the MDI area of the song windows, the menus and
 * accelerators as actions keyed by command id, the five dialog bars and the status bar with
 * the lock indicators. Commands go to the active view and document; the update rules run
 * when a menu opens, after each command and after each cursor move. Window thread. */
#ifndef VERSEWRIGHT_APP_MAINFRAME_H
#define VERSEWRIGHT_APP_MAINFRAME_H

#include <Versewright/views/versewrightview.h>

#include <QMainWindow>

#include <functional>
#include <map>
#include <vector>

class QAction;
class QLabel;
class QMdiArea;
class QMenu;

namespace trellis {
class CMdiDocTemplate;
}

namespace versewright {

class DialogBar;
class VersewrightDoc;

// Standard command ids of the frame.
namespace cmd {
inline constexpr int kFileNew = 57600;
inline constexpr int kFileOpen = 57601;
inline constexpr int kFileClose = 57602;
inline constexpr int kFileSave = 57603;
inline constexpr int kFileSaveAs = 57604;
inline constexpr int kRecentFileFirst = 57616;
inline constexpr int kAppAbout = 57664;
inline constexpr int kAppExit = 57665;
inline constexpr int kHelpIndex = 57667;
inline constexpr int kViewToolbar = 59392;
inline constexpr int kViewStatusBar = 59393;
} // namespace cmd

class MainFrame : public QMainWindow, public CursorElementsSink {
public:
    // The services the frame asks for; each has a working default.
    struct Services {
        std::function<QString(QWidget* parent)> chooseSongFile; // empty: cancelled
        std::function<bool()> showHelp;                         // false: help did not show
        std::function<void(QWidget* parent, const QString& text)> showMessage;
        std::function<void(QWidget* parent)> showAbout;
    };

    MainFrame(trellis::CMdiDocTemplate& docTemplate, bool exclusive, QString resourceFolder, Services services);
    ~MainFrame() override;

    QMdiArea* mdiArea() const noexcept { return m_area; }
    VersewrightView* activeView() const;
    VersewrightDoc* activeDocument() const;
    // The action of a command id (null when no menu or accelerator has it).
    QAction* action(int id) const;
    DialogBar* dialogBar(const QString& name) const;
    // Runs a command as a menu item, button or accelerator would; true when something handled it.
    bool runCommand(int id);
    // Enables and checks every action and bar button by the update rules.
    void updateCommandStates();

    void showCursorElements(const EditorSection& section, const EditorLine& line) override;
    int getSectionSingers() const;
    int getSectionType() const;
    int getLineSingers() const;

    // The lock indicators' texts ("CAP", "NUM", "SCRL" or empty).
    QStringList lockIndicatorTexts() const;

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildMenus();
    void buildDialogBars();
    void buildStatusBar();
    QAction* addCommand(QMenu* menu, int id, const QString& text, const QList<QKeySequence>& keys = {});
    void comboChanged(int comboId);
    void fillRecentFiles();
    void documentMenusVisible(bool visible);
    void updateLockIndicators();

    trellis::CMdiDocTemplate& m_template;
    bool m_exclusive;
    QString m_resourceFolder;
    Services m_services;
    QMdiArea* m_area;
    std::map<int, QAction*> m_actions;
    std::vector<QMenu*> m_documentMenus;
    QMenu* m_recentMenu = nullptr;
    std::vector<DialogBar*> m_bars;
    std::vector<QLabel*> m_lockPanes;
};

} // namespace versewright

#endif
