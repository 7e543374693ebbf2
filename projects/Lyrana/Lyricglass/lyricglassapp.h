/* CLyricglassApp: the viewer's application object: its identity, the document template of its
 * song windows, the one viewer per user and display (a second start hands its song files to
 * the running one over the single-instance socket), opening files, and the application's
 * commands (open, new, print setup, about, help, exit). Main thread. */
#ifndef LYRICGLASS_LYRICGLASSAPP_H
#define LYRICGLASS_LYRICGLASSAPP_H

#include <functional>
#include <memory>

#include <QStringList>

#include <Trellis/vellapp.h>

class QPrinter;

namespace cantica {
class SongConfig;
}
namespace trellis {
class CMdiDocTemplate;
class SingleInstance;
} // namespace trellis

namespace lyricglass {

class CMainFrame;

inline constexpr int kRecentFileCount = 10;

class CLyricglassApp : public CVellApp {
public:
    enum class Instance {
        First,         // this process is the viewer
        HandedOver,    // the running viewer took the files: end with status 0
        NotHandedOver, // a viewer runs but did not take them: end with status 1
    };

    /* Registers the product and program identities with config. */
    explicit CLyricglassApp(cantica::SongConfig& config);
    ~CLyricglassApp() override;

    /* Claims the viewer for this user and display, listening at once, or hands the song files
     * of the command line to the running one (it may still be starting: tried for a few
     * seconds). Files handed over before the main window exists wait for it. */
    Instance claimInstance(int timeoutMs = 5000);
    /* The base start-up (templates), ten recent files, the configuration, the main window; then
     * the files of the command line and those handed over so far are opened. */
    bool InitInstance() override;
    int ExitInstance() override;
    bool CreateDocTemplates() override;
    /* A handed-over command line: the window comes to the front and each file is opened. */
    void OnHandOver(const QString& workingDir, const QStringList& arguments) override;

    /* Opens path as a song window when it names a file; nothing otherwise. Before the main
     * window exists the path waits. */
    void openIfFile(const QString& path);
    /* The application's commands; true when handled. */
    bool onCommand(int id);

    CMainFrame* mainFrame() const noexcept { return m_frame.get(); }
    trellis::CMdiDocTemplate* docTemplate() const noexcept { return m_template; }
    QPrinter& printer();

    /* Replaces the open dialog (tests). */
    std::function<QString()> chooseSongFile;
    /* Replaces the notice shown when help cannot be shown (tests). */
    std::function<void(const QString&)> showMessage;

private:
    void onFileOpen();
    void onAppAbout();
    void onHelp();
    void onPrintSetup();

    cantica::SongConfig& m_config;
    trellis::CMdiDocTemplate* m_template = nullptr; // owned by the application base
    std::unique_ptr<CMainFrame> m_frame;
    std::unique_ptr<trellis::SingleInstance> m_instance;
    std::unique_ptr<QPrinter> m_printer;
    QStringList m_waiting;
};

/* "--help" prints the usage; otherwise the viewer runs (on X11) or hands over. */
int lyricglassMain(int argc, char** argv);

} // namespace lyricglass

#endif
