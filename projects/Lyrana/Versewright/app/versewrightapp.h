/* Versewright: the song editor's application object. Start-up reads the command line
 * (exclusive mode and the files), runs the common application start-up and the song
 * configuration, loads the editing cursors and the recent-file list, builds the main frame and
 * opens the files. In exclusive mode it edits one file, ends when that window closes and
 * answers with its exit status whether the file was written. Window thread. */
#ifndef VERSEWRIGHT_APP_VERSEWRIGHTAPP_H
#define VERSEWRIGHT_APP_VERSEWRIGHTAPP_H

#include <Versewright/app/commandline.h>
#include <Versewright/app/editcursors.h>
#include <Versewright/app/mainframe.h>

#include <Trellis/document/displayloss.h>
#include <Trellis/document/mdidocument.h>
#include <Trellis/document/recoveredwork.h>
#include <Trellis/vellapp.h>

#include <functional>
#include <memory>
#include <optional>

namespace cantica {
class SongConfig;
}

namespace versewright {

class Versewright : public CVellApp {
public:
    explicit Versewright(cantica::SongConfig& config);
    ~Versewright() override;

    bool InitInstance() override;
    int ExitInstance() override;
    bool CreateDocTemplates() override;
    /* A stop signal: each song with unsaved changes is written to a recovery copy in the user's
     * data folder ("Versewright/Recovered"; when that cannot be written, "Versewright Recovered"
     * in the temporary folder), and once every copy is kept they are named on standard error,
     * since no one is there to answer the save question; then the frame closes as on Exit.
     * The song's own file is left as it was; a recovered copy that was opened and changed is
     * replaced by its new copy (one copy of the work, offered again at the next start).
     * A change that could be kept nowhere makes the exit status kExitWorkLost. An X server that
     * goes away under the program keeps the same copies (DisplayLoss) and ends it with status 1
     * (the toolkit's), or kExitWorkLost. */
    void OnStopSignal() override;
    /* Where the copies of a stop signal or a lost display lie, and which the user has been told
     * of. */
    trellis::RecoveredWork recoveredWork() const;

    bool exclusive() const noexcept { return m_commandLine.exclusive; }
    const CommandLine& parsedCommandLine() const noexcept { return m_commandLine; }
    MainFrame* mainFrame() const noexcept { return m_frame.get(); }
    trellis::CMdiDocTemplate* docTemplate() const noexcept { return m_template; }
    const EditCursors& cursors() const noexcept { return m_cursors; }
    // In exclusive mode: whether the file was written before its window closed.
    bool exclusiveFileSaved() const noexcept { return m_exclusiveSaved; }

    // Replaceable before InitInstance: the frame's services and the documents' prompts.
    MainFrame::Services services;
    std::unique_ptr<trellis::DocumentPrompts> prompts;
    // The chord dialog every new view gets (empty: the views keep their own).
    VersewrightView::ChordDialog chordDialog;
    // Asks whether to open the recovered copies the text (in the message box's HTML subset) names;
    // none: not answered (empty: trellis::askToOpenRecoveredWork).
    std::function<std::optional<bool>(QWidget* parent, const QString& text)> askOpenRecovered;
    // In exclusive mode, where this window edits its one song only: opens the recovered copies
    // in a song editor of their own; false when it could not start (empty: this program again,
    // started without --exclusive on the copies).
    std::function<bool(const QStringList& copies)> openRecoveredElsewhere;

private:
    MainFrame::Services defaultServices();
    // Keeps each changed song in a recovery copy; false when one could be kept nowhere.
    bool keepUnsavedSongs();
    // Whether path is a copy in a recovery folder (one opened from there after a start).
    bool isRecoveredCopy(const QString& path) const;
    // At every start: tells of copies an earlier stop kept and opens them when asked to (in
    // exclusive mode in an editor of their own).
    void offerRecoveredWork();
    // Starts this program without --exclusive on the copies; false when it could not start.
    static bool startEditorOn(const QStringList& copies);

    cantica::SongConfig& m_songConfig;
    CommandLine m_commandLine;
    trellis::CMdiDocTemplate* m_template = nullptr; // owned by the application base
    EditCursors m_cursors;
    std::unique_ptr<MainFrame> m_frame;
    bool m_exclusiveSaved = false;
    bool m_workLost = false; // a stop signal's copy could be written nowhere
    std::unique_ptr<trellis::DisplayLoss> m_displayLoss;
};

} // namespace versewright

#endif
