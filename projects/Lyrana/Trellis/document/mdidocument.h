/* The document layer of the multiple-document programs: CVellDoc (a file-backed document with
 * its path, title, modified flag, save and the save-modified prompt), CMdiDocTemplate (makes a
 * document, its maximised child frame and its view in a QMdiArea, reuses an open document of a
 * path, opens further windows on one document, keeps the recent-file list) and ChildFrame.
 * A document lives as long as one of its windows: closing any but the last window asks
 * nothing. The questions a document asks the user go
 * through DocumentPrompts so that tests can answer them. Window thread only. */
#ifndef TRELLIS_DOCUMENT_MDIDOCUMENT_H
#define TRELLIS_DOCUMENT_MDIDOCUMENT_H

#include <Trellis/vellapp.h>

#include <QMdiSubWindow>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QMdiArea;

namespace trellis {

class CMdiDocTemplate;
class ChildFrame;

/* The answers a document needs from the user. Every member has a working default (message
 * boxes and the file dialog); tests replace them. */
struct DocumentPrompts {
    enum Answer { Yes, No, Cancel };
    struct SaveChoice {
        QString path;
        int filterIndex = 1; // 1-based, as the filter list gives them
    };
    // "Save changes to ...?" with Yes, No and Cancel.
    std::function<Answer(QWidget* parent, const QString& text)> askSaveChanges;
    // A question with OK and Cancel; true on OK.
    std::function<bool(QWidget* parent, const QString& text)> confirm;
    // An error the user must read.
    std::function<void(QWidget* parent, const QString& text)> showError;
    // The save dialog: the starting name, the filters ("Name (*.ext)") and the one chosen first.
    std::function<std::optional<SaveChoice>(QWidget* parent, const QString& startName, const QStringList& filters,
                                            int filterIndex)>
        chooseSavePath;

    static DocumentPrompts interactive();
};

class CVellDoc : public CVellDocument {
public:
    CVellDoc() = default;
    ~CVellDoc() override = default;
    CVellDoc(const CVellDoc&) = delete;
    CVellDoc& operator=(const CVellDoc&) = delete;

    // A new, empty document: no path, the title "Untitled"; true.
    virtual bool OnNewDocument();
    // Loads path; false (after telling the user why) leaves no document.
    virtual bool OnOpenDocument(const QString& path) = 0;
    // Writes path; false (after telling the user why) keeps the document modified.
    virtual bool OnSaveDocument(const QString& path) = 0;
    // The document's window is closing; it is destroyed after its view.
    virtual void OnCloseDocument() {}
    virtual bool IsModified() const = 0;
    virtual void SetModifiedFlag(bool modified) = 0;

    // The Save command: in place under the path, else through DoSaveAs. True when saved.
    virtual bool DoFileSave();
    // The Save As command: the save dialog, then DoSave. The base offers every file.
    virtual bool DoSaveAs();
    // OnSaveDocument(path); on success the path, title and recent-file list follow it.
    bool DoSave(const QString& path);
    // When modified, asks whether to save: true when the document may close (saved, or the
    // user chose No), false on Cancel or a failed save.
    bool SaveModified();

    const QString& GetPathName() const noexcept { return m_path; }
    void SetPathName(const QString& path, bool addToRecentFiles = true);
    const QString& GetTitle() const noexcept { return m_title; }
    void SetTitle(const QString& title);

    // Tells onUpdateView (unless skipView is the first window's view) and every window's
    // own onUpdate whose view is not skipView.
    void UpdateAllViews(void* skipView, LPARAM hint, void* hintObject) override;
    // The view's reaction to UpdateAllViews (set by the template); may be empty.
    std::function<void(LPARAM hint, void* hintObject)> onUpdateView;

    CMdiDocTemplate* GetDocTemplate() const noexcept { return m_template; }
    // The document's first window (null once none is left).
    ChildFrame* frame() const noexcept { return m_frames.empty() ? nullptr : m_frames.front(); }
    // Every window of the document, in the order they were opened.
    const std::vector<ChildFrame*>& frames() const noexcept { return m_frames; }
    // True once the document's window accepted its close (the document goes with it).
    bool isClosing() const noexcept { return m_closing; }
    // The window questions are parented to (the document's frame, else none).
    QWidget* dialogParent() const;
    DocumentPrompts& prompts() const;

private:
    friend class CMdiDocTemplate;
    friend class ChildFrame;
    // The windows' captions: the title, with ":1", ":2" ... while there are several.
    void updateFrameTitles();

    CMdiDocTemplate* m_template = nullptr;
    std::vector<ChildFrame*> m_frames;
    bool m_closing = false;
    QString m_path;
    QString m_title;
};

/* A child frame of one document: maximised in the frame's MDI area; closing the document's
 * last window asks the document's SaveModified first. */
class ChildFrame : public QMdiSubWindow {
public:
    ChildFrame(CVellDoc& document, QWidget* parent = nullptr);
    CVellDoc& document() const noexcept { return m_document; }
    QWidget* view() const { return widget(); }
    // This window's view's reaction to UpdateAllViews; may be empty.
    std::function<void(LPARAM hint, void* hintObject)> onUpdate;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    CVellDoc& m_document;
};

class CMdiDocTemplate : public CVellDocTemplate {
public:
    using DocumentFactory = std::function<std::unique_ptr<CVellDoc>()>;
    // Makes the view of a document inside its frame (the frame takes it).
    using ViewFactory = std::function<QWidget*(CVellDoc& document, ChildFrame& frame)>;

    CMdiDocTemplate(DocumentFactory makeDocument, ViewFactory makeView);
    ~CMdiDocTemplate() override;

    void setMdiArea(QMdiArea* area) noexcept { m_area = area; }
    QMdiArea* mdiArea() const noexcept { return m_area; }
    DocumentPrompts& prompts() noexcept { return m_prompts; }

    // An empty path makes a new document. An open document of the same file is activated and
    // returned; a file that does not open gives null and no window.
    CVellDoc* OpenDocumentFile(const QString& path);
    // Another window on an open document (New Window): a view of its own in a maximised
    // child frame; the captions number the windows. Null when the document is not open here.
    ChildFrame* OpenNewWindow(CVellDoc& document);
    // The document of the active child frame, or null.
    CVellDoc* activeDocument() const;
    int documentCount() const noexcept { return int(m_owned.size()); }
    CVellDoc& document(int index) const { return *m_owned.at(size_t(index)); }
    // Asks SaveModified of every document; false as soon as one refuses.
    bool SaveAllModified();
    // Closes every document window (after SaveAllModified); false when one stayed open.
    bool CloseAllDocuments();

    // Called after a document's window closed (its document is about to go).
    std::function<void(CVellDoc&)> onDocumentClosed;

private:
    friend class ChildFrame;
    void documentFrameClosed(CVellDoc& document);
    CVellDoc* findByPath(const QString& path) const;
    // A window with a new view on the document, shown maximised.
    ChildFrame* addFrame(CVellDoc& document);
    // A window of the document is gone; the document goes with its last one.
    void frameDestroyed(CVellDoc* document, ChildFrame* frame);

    DocumentFactory m_makeDocument;
    ViewFactory m_makeView;
    QMdiArea* m_area = nullptr;
    DocumentPrompts m_prompts = DocumentPrompts::interactive();
    std::vector<std::unique_ptr<CVellDoc>> m_owned;
    // Receives the frames' destroyed signals; goes first so no call reaches a dead template.
    std::unique_ptr<QObject> m_receiver;
};

/* Gives the application the recent-file list of the settings store (organisation and application
 * names of the QCoreApplication), at most the application's maximum, and from then on writes each
 * added file into the stored list at once: a program that ends without its exit path (killed, or
 * its X server gone) keeps the files it opened or saved. Programs that share the store and run at
 * the same time each add to the list as stored, so none overwrites what another added. A failed
 * write is reported on standard error. Call after the maximum is set. */
void useStoredRecentFiles(CVellApp& app);

} // namespace trellis

#endif
