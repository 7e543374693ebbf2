// The editor view offscreen: keys and input-method text reach the song, clicks land on the
// character under the pointer with the page's top margin counted, whole wheel notches scroll,
// and Paste reads the clipboard.
#include "editortesthelpers.h"

#include <Versewright/views/textcursor.h>
#include <Versewright/views/versewrightview.h>

#include <Cantica/ui/editchorddialog.h>

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QTimer>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QScrollBar>
#include <QWheelEvent>

#include <functional>

#include <gtest/gtest.h>

namespace editortest {
namespace {

using vell::VLString;

struct ViewFixture {
    EditorDocument document;
    cantica::SongDisplayProfile profile = editorProfile();
    std::unique_ptr<VersewrightView> view;

    explicit ViewFixture(int lines = 2)
    {
        desktop::ensureOffscreenApplication();
        auto* section = document.song.addSection(new EditorSection());
        for (int i = 0; i < lines; ++i)
            section->addLine(makeLine(i == 0 ? VLString(u"Amazing grace") : VLString(u"how sweet the sound"),
                                      {{"G", 0}, {"C", 8}}));
        document.modified = false;
        view = std::make_unique<VersewrightView>(document, &profile);
        view->resize(600, 300);
        view->show();
        view->renderSong();
        view->refreshView(false, false);
    }

    void key(int qtKey, Qt::KeyboardModifiers modifiers = Qt::NoModifier, const QString& text = QString())
    {
        QKeyEvent press(QEvent::KeyPress, qtKey, modifiers, text);
        QCoreApplication::sendEvent(view.get(), &press);
    }

    void click(const QPoint& at, QEvent::Type type = QEvent::MouseButtonPress)
    {
        QMouseEvent event(type, QPointF(at), QPointF(view->viewport()->mapToGlobal(at)), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(view->viewport(), &event);
    }

    EditorLine& line(int i) { return *document.song.getSection(0)->getLine(i); }
};

TEST(VersewrightView, KeysAndTextEditAtTheCaret)
{
    ViewFixture f;
    f.view->controller().cursor = {0, 0, 8};
    f.key(Qt::Key_X, Qt::NoModifier, QStringLiteral("x"));
    EXPECT_EQ(f.line(0).text.toUtf8(), "Amazing xgrace");
    EXPECT_EQ(chordDump(f.line(0)), "0:G 9:C");
    EXPECT_TRUE(f.document.modified);

    // An input method's commit string (dead keys, compose).
    QInputMethodEvent commit;
    commit.setCommitString(QStringLiteral("\u00e9"));
    QCoreApplication::sendEvent(f.view.get(), &commit);
    EXPECT_EQ(f.line(0).text.toUtf8(), VLString(u"Amazing x\u00e9grace").toUtf8());

    f.key(Qt::Key_Backspace);
    f.key(Qt::Key_Backspace);
    EXPECT_EQ(f.line(0).text.toUtf8(), "Amazing grace");
    f.key(Qt::Key_Tab);
    EXPECT_EQ(f.line(0).indent, 1);
    f.key(Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(f.line(0).indent, 0);

    // A control character typed through a key's text is ignored; the caret stays on its text.
    f.document.modified = false;
    f.key(Qt::Key_K, Qt::ControlModifier, QStringLiteral("\u000b"));
    EXPECT_FALSE(f.document.modified);
    f.key(Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    EXPECT_EQ(f.view->controller().cursor, (EditorCursor{0, 1, 0}));
    EXPECT_EQ(f.line(1).text.toUtf8(), "grace");
    const CRect caret = f.line(1).getCursorRect(0);
    EXPECT_EQ(f.view->caret().geometry().topLeft(), f.view->toViewport(CPoint(caret.left, caret.top)));
    EXPECT_EQ(f.view->caret().geometry().height(), caret.Height());
}

TEST(VersewrightView, ClicksHitTheCharacterUnderThePointer)
{
    ViewFixture f;
    EditorLine& second = f.line(1);
    // Just inside the left half of character 4 of the second line, one pixel below its text
    // row's top: with the page's margin counted this lands on that line, not the one above.
    const CRect at4 = second.getCursorRect(4);
    const QPoint point = f.view->toViewport(CPoint(at4.left, at4.top + 1));
    EXPECT_EQ(point.y(), at4.top + 1 + VersewrightView::kTopMargin);
    f.click(point);
    EXPECT_EQ(f.view->controller().cursor, (EditorCursor{0, 1, 4}));

    // Left of a line's text: its start; right of it: its end.
    f.click(f.view->toViewport(CPoint(second.rect.left + second.indentWidth - 1, at4.top + 1)));
    EXPECT_EQ(f.view->controller().cursor, (EditorCursor{0, 1, 0}));
    f.click(f.view->toViewport(CPoint(second.rect.right - 2, at4.top + 1)));
    EXPECT_EQ(f.view->controller().cursor, (EditorCursor{0, 1, second.text.length()}));

    // The pointer's kind over a character, a chord and nothing.
    f.click(point, QEvent::MouseMove);
    EXPECT_EQ(f.view->cursorKind(), VersewrightView::OverCharacter);
    const CRect chordAt = second.getChord(0)->rect;
    f.click(f.view->toViewport(CPoint(chordAt.left + 1, chordAt.top + 1)), QEvent::MouseMove);
    EXPECT_EQ(f.view->cursorKind(), VersewrightView::OverChord);
    f.click(QPoint(5, 290), QEvent::MouseMove);
    EXPECT_EQ(f.view->cursorKind(), VersewrightView::OverNothing);

    // Double click on a chord edits it through the replaced dialog; Cancel changes nothing.
    bool answer = false;
    f.view->setChordDialog([&answer](cantica::SongChord& chord, QWidget* parent) {
        EXPECT_NE(parent, nullptr);
        chord = VLString(u"Dm");
        return answer;
    });
    const CRect chordRect = second.getChord(1)->rect;
    const QPoint onChord = f.view->toViewport(CPoint(chordRect.left + 1, chordRect.top + 1));
    f.click(onChord, QEvent::MouseButtonDblClick);
    EXPECT_EQ(chordDump(second), "0:G 8:C");
    answer = true;
    f.click(onChord, QEvent::MouseButtonDblClick);
    EXPECT_EQ(chordDump(f.line(1)), "0:G 8:Dm");

    // In sequence editing mode a click appends the section and leaves the cursor.
    f.view->onCommand(cmd::kSequenceEdit);
    const EditorCursor before = f.view->controller().cursor;
    f.click(point);
    EXPECT_EQ(f.document.song.sequence.toUtf8(), "V1");
    EXPECT_EQ(f.view->controller().cursor, before);
}

// Answers the song library's chord dialog once it is shown: types the text, then OK.
void answerChordDialog(const QString& text)
{
    QTimer::singleShot(0, [text] {
        auto* dialog = dynamic_cast<cantica::EditChordDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        dialog->chordEdit()->setText(text);
        dialog->accept();
    });
}

TEST(VersewrightView, ChordCommandAndDoubleClickUseTheLibraryDialog)
{
    ViewFixture f;
    EditorLine& second = f.line(1);
    // The command is always there, with or without a chord at the cursor.
    ASSERT_TRUE(f.view->updateRule(cmd::kEditChord));
    EXPECT_TRUE(f.view->updateRule(cmd::kEditChord)->enabled);

    f.view->controller().cursor = {0, 1, 4};
    answerChordDialog(QStringLiteral("Am7"));
    EXPECT_TRUE(f.view->onCommand(cmd::kEditChord));
    EXPECT_EQ(chordDump(second), "0:G 4:Am7 8:C");
    EXPECT_TRUE(f.document.modified);

    // A double click in the chord row over a character without a chord adds one there.
    const CRect at13 = second.getCursorRect(13);
    const CRect chordRow = second.getChord(0)->rect;
    answerChordDialog(QStringLiteral("D/F#"));
    f.click(f.view->toViewport(CPoint(at13.left + 1, chordRow.top + 1)), QEvent::MouseButtonDblClick);
    EXPECT_EQ(chordDump(f.line(1)), "0:G 4:Am7 8:C 13:D/F#");
}

TEST(VersewrightView, WheelScrollsByWholeNotches)
{
    struct Step {
        int delta;
        int lines; // scrolled up
    };
    const std::vector<std::vector<Step>> cases = {{{240, 2}}, {{100, 0}}, {{100, 0}, {20, 1}}, {{-120, -1}}};
    for (const auto& steps : cases) {
        ViewFixture f(40);
        QScrollBar* bar = f.view->verticalScrollBar();
        ASSERT_GT(bar->maximum(), 10 * f.view->lineHeight());
        for (const Step& step : steps) {
            bar->setValue(bar->maximum() / 2);
            const int start = bar->value();
            QWheelEvent wheel(QPointF(10, 10), QPointF(10, 10), QPoint(), QPoint(0, step.delta), Qt::NoButton,
                              Qt::NoModifier, Qt::NoScrollPhase, false);
            QCoreApplication::sendEvent(f.view->viewport(), &wheel);
            EXPECT_EQ(start - bar->value(), step.lines * f.view->lineHeight()) << step.delta;
        }
    }
}

TEST(VersewrightView, PasteReadsTheClipboard)
{
    ViewFixture f;
    f.view->controller().cursor = {0, 1, 0};
    QApplication::clipboard()->setText(QStringLiteral("D       A\r\nwas blind\r\n"));
    EXPECT_TRUE(f.view->updateRule(cmd::kPaste)->enabled);
    f.key(Qt::Key_V, Qt::ControlModifier, QStringLiteral("\u0016"));
    EXPECT_EQ(f.line(1).text.toUtf8(), "was blind");
    EXPECT_EQ(chordDump(f.line(1)), "0:D 8:A");
    EXPECT_EQ(f.line(2).text.toUtf8(), "how sweet the sound");
    EXPECT_TRUE(f.document.modified);
    QApplication::clipboard()->clear();
    EXPECT_FALSE(f.view->updateRule(cmd::kPaste)->enabled);
}

// What the view showed when it drew the whole song into one page image and copied it in at
// the scroll position and the top margin: the reference for the view's drawing of the part in
// view only. Every line is measured afresh, so measurements the lines kept are checked too.
QImage wholePageInView(VersewrightView& view, EditorSong& song, cantica::SongDisplayProfile& profile)
{
    for (auto& section : song.sections)
        for (auto& line : section->lines)
            line->setModified(true);
    CSize size;
    {
        Page probe(1, 1);
        profile.infoWidth(0);
        size = song.measure(probe.dc(), probe.rect(), &profile);
    }
    Page page(std::max<int>(1, size.cx), std::max<int>(1, size.cy));
    page.render(song, profile);
    QImage shown = desktop::newImage(view.viewport()->size(), 96);
    shown.fill(Qt::white);
    QPainter painter(&shown);
    painter.drawImage(view.toViewport(CPoint(0, 0)), page.finish());
    return shown;
}

TEST(VersewrightView, DrawingThePartInViewMatchesTheWholePage)
{
    ViewFixture f(40);
    f.view->setChordDialog([](cantica::SongChord& chord, QWidget*) {
        chord = VLString(u"F#m7");
        return true;
    });
    f.view->verticalScrollBar()->setValue(f.line(20).rect.top - 120);
    f.view->controller().cursor = {0, 20, 5};
    f.view->refreshView(false, true);
    struct Step {
        const char* name;
        std::function<void()> act;
    };
    const std::vector<Step> steps = {
        {"type", [&] { f.key(Qt::Key_X, Qt::NoModifier, QStringLiteral("x")); }},
        {"back", [&] { f.key(Qt::Key_Backspace); }},
        {"delete over a chord", [&] { f.key(Qt::Key_Delete); }},
        {"line break pushing lines down", [&] { f.key(Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r")); }},
        {"chord change", [&] { f.view->onCommand(cmd::kEditChord); }},
        {"lines joined again", [&] { f.key(Qt::Key_Backspace); }},
        {"paste",
         [&] {
             QApplication::clipboard()->setText(QStringLiteral("Am      E7\r\nnew words here\r\n\r\nD\r\nend"));
             f.key(Qt::Key_V, Qt::ControlModifier);
         }},
        {"section type", [&] { f.view->onCommand(cmd::kChorus); }},
        {"transpose", [&] { f.view->onCommand(cmd::kTransposeUp); }},

        {"wheel", [&] {
             QWheelEvent wheel(QPointF(10, 10), QPointF(10, 10), QPoint(), QPoint(0, -240), Qt::NoButton,
                               Qt::NoModifier, Qt::NoScrollPhase, false);
             QCoreApplication::sendEvent(f.view->viewport(), &wheel);
         }},
        {"chords hidden by the profile (spelled anew, lines not rebuilt)",
         [&] {
             f.profile.showChords(false);
             f.view->refreshView(true, false);
         }},
    };
    auto state = [&f] {
        return treeDump(f.document.song) + " scroll=" + std::to_string(f.view->verticalScrollBar()->value())
            + " chords=" + std::to_string(f.profile.showChords());
    };
    for (const Step& step : steps) {
        // Drawn before each step, so a step that leaves the drawing stale shows old pixels.
        (void)f.view->pageImage();
        const std::string before = state();
        step.act();
        EXPECT_NE(state(), before) << step.name << " changed nothing";
        const QImage shown = f.view->pageImage().copy();
        EXPECT_TRUE(shown == wholePageInView(*f.view, f.document.song, f.profile)) << step.name;
    }
    QApplication::clipboard()->clear();
}

} // namespace
} // namespace editortest
