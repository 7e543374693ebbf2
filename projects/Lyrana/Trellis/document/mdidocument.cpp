// The document layer: documents with their path and save rules, their maximised child frames,
// the template that opens them by path, and the recent-file list in the settings store.
#include "mdidocument.h"

#include <Trellis/qtext.h>

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLockFile>
#include <QMdiArea>
#include <QMessageBox>
#include <QSettings>

#include <algorithm>
#include <cstdio>

namespace trellis {

namespace {

// Manages documents from opening to closing. A CMdiDocTemplate owns the documents and gives them
// their ChildFrames, while a document keeps plain pointers to its frames and asks the user through
// the template's prompts. Closing a document's only frame asks SaveModified and then marks the
// document as closing; the document is freed later, when the destroyed signal of its last frame
// reaches frameDestroyed. The recent-file list is read again and rewritten in the settings for
// each addition, under a lock file.
QString untitled()
{
    return QStringLiteral("Untitled");
}

// Two paths name the same file when their canonical forms match (links and ".." resolved).
QString canonical(const QString& path)
{
    // canonicalFilePath is empty for a file that does not exist, so such a path is compared in its
    // absolute form.
    const QString resolved = QFileInfo(path).canonicalFilePath();
    return resolved.isEmpty() ? QFileInfo(path).absoluteFilePath() : resolved;
}

} // namespace

DocumentPrompts DocumentPrompts::interactive()
{
    DocumentPrompts prompts;
    prompts.askSaveChanges = [](QWidget* parent, const QString& text) {
        const auto button = QMessageBox::question(parent, QString(), text,
                                                  QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        // Whatever is not Yes or No counts as Cancel, which makes SaveModified return false and
        // stops the close.
        return button == QMessageBox::Yes ? Yes : button == QMessageBox::No ? No : Cancel;
    };
    prompts.confirm = [](QWidget* parent, const QString& text) {
        return QMessageBox::warning(parent, QString(), text, QMessageBox::Ok | QMessageBox::Cancel) == QMessageBox::Ok;
    };
    prompts.showError = [](QWidget* parent, const QString& text) {
        QMessageBox::warning(parent, QString(), text);
    };
    prompts.chooseSavePath = [](QWidget* parent, const QString& startName, const QStringList& filters,
                                int filterIndex) -> std::optional<SaveChoice> {
        QFileDialog dialog(parent);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
        dialog.setNameFilters(filters);
        // Filter numbers count from 1, so 2 selects filters[1]; a number outside the list leaves
        // the dialog's own choice.
        if (filterIndex >= 1 && filterIndex <= filters.size())
            dialog.selectNameFilter(filters[filterIndex - 1]);
        dialog.selectFile(startName);
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return std::nullopt;
        // indexOf gives -1 for a filter that is not in the list, which makes the number 0.
        return SaveChoice{dialog.selectedFiles().front(), int(filters.indexOf(dialog.selectedNameFilter())) + 1};
    };
    return prompts;
}

bool CVellDoc::OnNewDocument()
{
    // The empty path marks a document that has no file yet: DoFileSave then asks for a name, and
    // findByPath passes it over.
    m_path.clear();
    SetTitle(untitled());
    SetModifiedFlag(false);
    return true;
}

bool CVellDoc::DoFileSave()
{
    return m_path.isEmpty() ? DoSaveAs() : DoSave(m_path);
}

bool CVellDoc::DoSaveAs()
{
    const QString start = m_path.isEmpty() ? m_title : m_path;
    const auto choice = prompts().chooseSavePath(dialogParent(), start, {QStringLiteral("All Files (*)")}, 1);
    // Cancelling the file dialog gives false, and SaveModified hands that on, so it also cancels a
    // close.
    return choice && DoSave(choice->path);
}

bool CVellDoc::DoSave(const QString& path)
{
    // The path is taken over after the save succeeded, so a failed one leaves the old path and
    // title in place.
    if (!OnSaveDocument(path))
        return false;
    SetPathName(path);
    return true;
}

// True means the caller may go on: there was nothing to save, it was saved, or the user gave the
// changes up. After No the modified flag is still set, so another call asks again.
bool CVellDoc::SaveModified()
{
    if (!IsModified())
        return true;
    const QString name = m_path.isEmpty() ? m_title : m_path;
    switch (prompts().askSaveChanges(dialogParent(), QStringLiteral("Save changes to %1?").arg(name))) {
    case DocumentPrompts::Yes:
        return DoFileSave();
    case DocumentPrompts::No:
        return true;
    case DocumentPrompts::Cancel:
        break;
    }
    return false;
}

void CVellDoc::SetPathName(const QString& path, bool addToRecentFiles)
{
    m_path = QFileInfo(path).absoluteFilePath();
    SetTitle(QFileInfo(path).fileName());
    if (addToRecentFiles && CVellApp::m_pMainApp)
        CVellApp::m_pMainApp->AddToRecentFileList(toVLString(m_path));
}

void CVellDoc::SetTitle(const QString& title)
{
    m_title = title;
    updateFrameTitles();
}

void CVellDoc::updateFrameTitles()
{
    // Two frames on "a.txt" become "a.txt:1" and "a.txt:2". The numbers follow the order in
    // m_frames, so they close up when a frame goes.
    const bool numbered = m_frames.size() > 1;
    for (size_t i = 0; i < m_frames.size(); ++i)
        m_frames[i]->setWindowTitle(numbered ? QStringLiteral("%1:%2").arg(m_title).arg(i + 1) : m_title);
}

void CVellDoc::UpdateAllViews(void* skipView, LPARAM hint, void* hintObject)
{
    if (onUpdateView && !(frame() && skipView == frame()->view()))
        onUpdateView(hint, hintObject);
    // A copy: a reaction may open or close windows.
    const std::vector<ChildFrame*> frames = m_frames;
    for (ChildFrame* each : frames)
        if (each->onUpdate && skipView != each->view())
            each->onUpdate(hint, hintObject);
}

// Before the first frame exists, for instance while OnOpenDocument runs, dialogs go over the
// window that holds the MDI area, or get no parent without one.
QWidget* CVellDoc::dialogParent() const
{
    if (frame())
        return frame();
    return m_template && m_template->mdiArea() ? m_template->mdiArea()->window() : nullptr;
}

DocumentPrompts& CVellDoc::prompts() const
{
    static DocumentPrompts fallback = DocumentPrompts::interactive();
    return m_template ? m_template->prompts() : fallback;
}

ChildFrame::ChildFrame(CVellDoc& document, QWidget* parent)
    : QMdiSubWindow(parent)
    , m_document(document)
{
    // A closed frame has to be deleted and not just hidden, because its destroyed signal makes the
    // template drop the frame and, with the last one, the document.
    setAttribute(Qt::WA_DeleteOnClose);
}

void ChildFrame::closeEvent(QCloseEvent* event)
{
    // The save question was settled before the document was marked as closing, so it is not asked
    // again.
    if (m_document.isClosing()) {
        event->accept();
        return;
    }
    if (m_document.frames().size() > 1) {
        // Another window still shows the document: only this one goes.
        QMdiSubWindow::closeEvent(event);
        return;
    }
    if (!m_document.SaveModified()) {
        event->ignore();
        return;
    }
    QMdiSubWindow::closeEvent(event);
    // The base class closes the view as well, and the view may refuse, so the event is tested once
    // more before the document counts as closed.
    if (event->isAccepted() && m_document.GetDocTemplate())
        m_document.GetDocTemplate()->documentFrameClosed(m_document);
}

CMdiDocTemplate::CMdiDocTemplate(DocumentFactory makeDocument, ViewFactory makeView)
    : m_makeDocument(std::move(makeDocument))
    , m_makeView(std::move(makeView))
    , m_receiver(std::make_unique<QObject>())
{
}

CMdiDocTemplate::~CMdiDocTemplate()
{
    // Cuts the destroyed connections first, so that frames going away from here on do not call
    // frameDestroyed on a template that is being torn down.
    m_receiver.reset();
    for (auto& document : m_owned) {
        RemoveDocument(document.get());
        for (ChildFrame* frame : document->m_frames)
            delete frame->widget(); // the views go before their document
    }
}

CVellDoc* CMdiDocTemplate::findByPath(const QString& path) const
{
    const QString wanted = canonical(path);
    for (const auto& document : m_owned)
        if (!document->GetPathName().isEmpty() && canonical(document->GetPathName()) == wanted)
            return document.get();
    return nullptr;
}

CVellDoc* CMdiDocTemplate::OpenDocumentFile(const QString& path)
{
    if (!path.isEmpty()) {
        // A file that is open already gets its window activated; a second copy in memory could
        // overwrite the changes of the first.
        if (CVellDoc* open = findByPath(path)) {
            if (open->frame() && m_area)
                m_area->setActiveSubWindow(open->frame());
            return open;
        }
    }
    std::unique_ptr<CVellDoc> document = m_makeDocument();
    // Set before loading, so that prompts() and dialogParent() reach this template during it.
    // Until the document moves into m_owned, the local unique_ptr frees it when opening fails.
    document->m_template = this;
    if (path.isEmpty()) {
        if (!document->OnNewDocument())
            return nullptr;
    } else {
        if (!document->OnOpenDocument(path))
            return nullptr;
        document->SetPathName(path);
        document->SetModifiedFlag(false);
    }
    // Stays valid while the vector grows, since that moves the unique_ptrs and not the documents.
    CVellDoc* raw = document.get();
    m_owned.push_back(std::move(document));
    AddDocument(raw);

    addFrame(*raw);
    return raw;
}

ChildFrame* CMdiDocTemplate::addFrame(CVellDoc& document)
{
    auto* frame = new ChildFrame(document);
    // Entered before the view is made, so that m_makeView already finds the frame in its document.
    document.m_frames.push_back(frame);
    frame->setWidget(m_makeView(document, *frame));
    document.updateFrameTitles();
    CVellDoc* raw = &document;
    // With m_receiver as context the connection ends with the template, whose this the lambda
    // captures. The signal comes from the QObject destructor, so frame is good only as an address
    // to compare there, not as a ChildFrame.
    QObject::connect(frame, &QObject::destroyed, m_receiver.get(), [this, raw, frame] { frameDestroyed(raw, frame); });
    if (m_area)
        m_area->addSubWindow(frame);
    frame->showMaximized();
    if (frame->widget())
        frame->widget()->setFocus();
    return frame;
}

void CMdiDocTemplate::frameDestroyed(CVellDoc* document, ChildFrame* frame)
{
    std::erase(document->m_frames, frame);
    if (!document->m_frames.empty()) {
        document->updateFrameTitles();
        return;
    }
    // The last frame is gone. RemoveDocument comes first because the next line frees the document.
    RemoveDocument(document);
    std::erase_if(m_owned, [document](const auto& owned) { return owned.get() == document; });
}

ChildFrame* CMdiDocTemplate::OpenNewWindow(CVellDoc& document)
{
    const bool open = std::any_of(m_owned.begin(), m_owned.end(), [&](const auto& owned) { return owned.get() == &document; });
    // A closing document waits only for its last frame to be deleted; a new frame would keep it
    // alive after OnCloseDocument has run.
    if (!open || document.m_closing)
        return nullptr;
    return addFrame(document);
}

CVellDoc* CMdiDocTemplate::activeDocument() const
{
    // Without an MDI area there is no active window to ask, so a document is named only when it is
    // the single one.
    if (!m_area)
        return m_owned.size() == 1 ? m_owned.front().get() : nullptr;
    auto* frame = dynamic_cast<ChildFrame*>(m_area->activeSubWindow());
    // The area may have windows and yet no active one. The list is in order of creation, so the
    // newest window stands in.
    if (!frame && !m_area->subWindowList().isEmpty())
        frame = dynamic_cast<ChildFrame*>(m_area->subWindowList().back());
    return frame && !frame->document().isClosing() ? &frame->document() : nullptr;
}

bool CMdiDocTemplate::SaveAllModified()
{
    // Stops at the first refusal: later documents are not asked, while earlier ones may have been
    // saved already.
    return std::all_of(m_owned.begin(), m_owned.end(),
                       [](const auto& document) { return document->m_closing || document->SaveModified(); });
}

bool CMdiDocTemplate::CloseAllDocuments()
{
    if (!SaveAllModified())
        return false;
    // The frames are collected first, so that the closing loop does not walk m_owned while close
    // handlers run.
    std::vector<ChildFrame*> frames;
    for (const auto& document : m_owned)
        if (!document->m_closing)
            frames.insert(frames.end(), document->m_frames.begin(), document->m_frames.end());
    // Every document was asked above; its answer stands while the windows close.
    bool allClosed = true;
    for (ChildFrame* frame : frames) {
        frame->document().SetModifiedFlag(false);
        // close() stands before the && so that it runs for every frame, even after one has
        // refused.
        allClosed = frame->close() && allClosed;
    }
    return allClosed;
}

void CMdiDocTemplate::documentFrameClosed(CVellDoc& document)
{
    // Set before the two calls, so that activeDocument no longer offers the document while they
    // run. The document is still alive here; it goes with its last frame.
    document.m_closing = true;
    document.OnCloseDocument();
    if (onDocumentClosed)
        onDocumentClosed(document);
}

namespace {

const QString kRecentGroup = QStringLiteral("Recent File List");
// How long an addition waits for another program's one to finish before it goes ahead alone.
constexpr int kRecentLockWaitMs = 5000;

QStringList readRecentFiles(QSettings& settings)
{
    settings.beginGroup(kRecentGroup);
    QStringList files;
    // The entries end at the first missing or empty one: with File1 and File3 stored, only File1
    // is read.
    for (int i = 1;; ++i) {
        const QString file = settings.value(QStringLiteral("File%1").arg(i)).toString();
        if (file.isEmpty())
            break;
        files.append(file);
    }
    settings.endGroup();
    files.removeDuplicates(); // a list edited by hand names each file once all the same
    return files;
}

void reportUnwritten(const QSettings& settings)
{
    std::fprintf(stderr, "%s: the recent-file list could not be written to %s\n",
                 QCoreApplication::applicationName().toUtf8().constData(), settings.fileName().toUtf8().constData());
}

/* Programs of the suite that run at the same time share the list, so an addition is made to the
 * list as stored now, not to this program's copy of it: what another program added stays, and
 * what fell off the end stays gone. The lock (beside the settings file, apart from the one QSettings
 * takes while it writes) keeps two additions from reading the same list; QSettings writes its file
 * to a temporary one that it renames into place. */
QStringList storeRecentFile(const QString& added, int maximum)
{
    const QString settingsFile = QSettings().fileName();
    // The lock file cannot be created in a directory that does not exist yet.
    QDir().mkpath(QFileInfo(settingsFile).absolutePath());
    QLockFile lock(settingsFile + QStringLiteral(".recent-files.lock"));
    lock.tryLock(kRecentLockWaitMs);

    QSettings settings; // reads the file again when it changed since this process last did
    const QStringList files = CVellApp::withRecentFile(readRecentFiles(settings), added, maximum);
    if (settings.status() != QSettings::NoError) {
        reportUnwritten(settings); // a file that could not be read is left as it is
        return files;
    }
    // The whole group goes first, so that a shorter list leaves nothing behind: with five entries
    // stored and three written, File4 and File5 would otherwise be read back.
    settings.remove(kRecentGroup);
    settings.beginGroup(kRecentGroup);
    for (int i = 0; i < files.size(); ++i)
        settings.setValue(QStringLiteral("File%1").arg(i + 1), files[i]);
    settings.endGroup();
    // Writes the file while the lock is still held, and only then does status() tell whether the
    // writing worked.
    settings.sync();
    if (settings.status() != QSettings::NoError)
        reportUnwritten(settings);
    return files;
}

} // namespace

void useStoredRecentFiles(CVellApp& app)
{
    QSettings settings;
    // Reads without the lock, as nothing is written back from here; later additions go through
    // storeRecentFile, which takes it.
    app.setRecentFiles(readRecentFiles(settings));
    app.setRecentFileStore(storeRecentFile);
}

} // namespace trellis
