// The document layer's windows: a second window on one document (New Window), numbered
// captions, updates that reach every other view, and the save question asked only when the
// document's last window closes.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTemporaryDir>
#include <QWidget>

#include <Trellis/document/mdidocument.h>
#include <desktop/testing/qtapptest.h>

namespace {

// Drives a document template through opening, second windows and closing, using a document that
// reads and writes no file and just keeps its modified flag. The fixture's template builds such a
// document and a plain widget as the view of a frame. Updates are recorded in a list of views, and
// save questions are counted and answered with Cancel, so a test can read back what happened.
// Closed windows are deleted later, so deleteClosed must run after a successful close before
// frames or documents are counted.
class NoteDoc : public trellis::CVellDoc {
public:
    bool OnOpenDocument(const QString&) override { return true; }
    bool OnSaveDocument(const QString&) override { return true; }
    bool IsModified() const override { return m_modified; }
    void SetModifiedFlag(bool modified) override { m_modified = modified; }

private:
    bool m_modified = false;
};

class DocumentWindows : public desktop::testing::QtAppTest {
protected:
    // The area, the counter and the list are declared before docTemplate, whose callbacks and area
    // pointer refer to them, so they outlive it on destruction.
    QMdiArea area;
    int questions = 0;
    std::vector<QWidget*> updated;
    trellis::CMdiDocTemplate docTemplate{[] { return std::make_unique<NoteDoc>(); },
                                         [this](trellis::CVellDoc&, trellis::ChildFrame& frame) {
                                             auto* view = new QWidget(&frame);
                                             frame.onUpdate = [this, view](LPARAM, void*) { updated.push_back(view); };
                                             return view;
                                         }};

    /* Lets the closed windows go (they are deleted later). */
    static void deleteClosed()
    {
        desktop::processEventsUntil([] { return false; }, 0);
        // Processing events by hand does not deliver deletions posted at this loop level, so they
        // are sent by type; nullptr means for any receiver.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    void SetUp() override
    {
        docTemplate.setMdiArea(&area);
        docTemplate.prompts().askSaveChanges = [this](QWidget*, const QString&) {
            ++questions;
            // Cancel makes a close that asks fail, which shows in close()'s result as well as in
            // the counter.
            return trellis::DocumentPrompts::Cancel;
        };
    }
};

TEST_F(DocumentWindows, ASecondWindowShowsTheSameDocument)
{
    QTemporaryDir folder;
    trellis::CVellDoc* document = docTemplate.OpenDocumentFile(folder.filePath(QStringLiteral("hymn.song")));
    ASSERT_NE(document, nullptr);
    trellis::ChildFrame* second = docTemplate.OpenNewWindow(*document);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(docTemplate.documentCount(), 1);
    ASSERT_EQ(document->frames().size(), 2u);
    EXPECT_EQ(document->frames()[0]->windowTitle(), QStringLiteral("hymn.song:1"));
    EXPECT_EQ(second->windowTitle(), QStringLiteral("hymn.song:2"));
    EXPECT_TRUE(second->isMaximized());

    // The sender is the second window's view, so the first view alone is recorded; with nullptr as
    // sender, both are.
    document->UpdateAllViews(second->view(), 0, nullptr);
    EXPECT_EQ(updated, (std::vector<QWidget*>{document->frames()[0]->view()})) << "the sender's view is skipped";
    updated.clear();
    document->UpdateAllViews(nullptr, 0, nullptr);
    EXPECT_EQ(updated.size(), 2u);

    // A modified document: the first window closes without a question, the last asks.
    document->SetModifiedFlag(true);
    EXPECT_TRUE(document->frames()[0]->close());
    EXPECT_EQ(questions, 0);
    deleteClosed();
    EXPECT_EQ(document->frames().size(), 1u);
    EXPECT_EQ(document->frame(), second);
    // With one window left the caption loses its number: "hymn.song:2" becomes "hymn.song".
    EXPECT_EQ(second->windowTitle(), QStringLiteral("hymn.song"));
    EXPECT_FALSE(second->close()) << "Cancel keeps the last window";
    EXPECT_EQ(questions, 1);
    EXPECT_EQ(docTemplate.documentCount(), 1);

    // With the flag cleared the close asks nothing; a question would be answered Cancel and keep
    // the window open.
    document->SetModifiedFlag(false);
    EXPECT_TRUE(second->close());
    deleteClosed();
    EXPECT_EQ(docTemplate.documentCount(), 0);
}

TEST_F(DocumentWindows, NewWindowNeedsAnOpenDocument)
{
    // This document was not opened through the template, so it gets no window and nullptr comes
    // back.
    NoteDoc stranger;
    EXPECT_EQ(docTemplate.OpenNewWindow(stranger), nullptr);
    trellis::CVellDoc* document = docTemplate.OpenDocumentFile(QString());
    ASSERT_NE(document, nullptr);
    ASSERT_NE(docTemplate.OpenNewWindow(*document), nullptr);
    EXPECT_TRUE(docTemplate.CloseAllDocuments());
    deleteClosed();
    EXPECT_EQ(docTemplate.documentCount(), 0);
}

} // namespace
