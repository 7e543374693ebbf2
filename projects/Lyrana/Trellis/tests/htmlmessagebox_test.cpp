// The HTML message box: buttons, ids, default button and Escape for each style, Help, the size
// around the text, and the modal box the application base shows its messages in.
#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QTest>

#include <Hearth/appconfig.h>
#include <Hearth/productvalues.h>
#include <Trellis/htmlescape.h>
#include <Trellis/htmlmessagebox.h>
#include <Trellis/htmlstatic.h>
#include <Trellis/internal/messageboxlayout.h>
#include <Trellis/qtext.h>
#include <Trellis/vellapp.h>
#include <desktop/testing/modaldriver.h>
#include <desktop/testing/qtapptest.h>

#include "fakemeasurer.h"
#include "imagefiles.h"

// Qt waits 5 s for a window by default; a loaded machine can take longer to map one.
static constexpr int kWindowWaitMs = 60000;

namespace {

using trellis::internal::layoutMessageBox;
using trellis::internal::MessageBoxGeometry;
using trellis::internal::MessageBoxMetrics;
using vell::VLString;

// Fixture for the tests that build real widgets. The layout tests below use plain TEST, since they
// only compare numbers worked out with a fake measurer.
class MessageBoxTest : public desktop::testing::QtAppTest {};

/* Shows the box and presses a key on it; returns the box's answer. */
int answerWithKey(CHtmlMessageBox& box, Qt::Key key)
{
    // Start from a value no case expects, so that an answer left over from an earlier showing
    // cannot pass for a new one.
    box.setResult(-1);
    box.show();
    // EXPECT rather than ASSERT: a fatal assertion returns without a value, which a function
    // returning int does not allow.
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&box, kWindowWaitMs));
    QTest::keyClick(&box, key);
    EXPECT_FALSE(box.isVisible());
    return box.result();
}

TEST_F(MessageBoxTest, ButtonsIdsDefaultAndEscapeFollowTheStyle)
{
    // One row per style: the button ids in order, the default button's id and the answer to
    // Escape. A default number beyond the last button falls back to the first: MB_OK with
    // MB_DEFBUTTON2 gives IDOK, and MB_RETRYCANCEL with MB_DEFBUTTON4 gives IDRETRY. Escape
    // answers IDCANCEL even where there is no Cancel button; the exception is MB_YESNO, which
    // answers IDNO. Style 7 gives no buttons at all.
    const struct {
        UINT style;
        std::vector<UINT> ids;
        UINT defaultId;
        int escape;
    } cases[] = {
        {MB_OK, {IDOK}, IDOK, IDCANCEL},
        {MB_OK | MB_DEFBUTTON2, {IDOK}, IDOK, IDCANCEL},
        {MB_OKCANCEL | MB_ICONERROR, {IDOK, IDCANCEL}, IDOK, IDCANCEL},
        {MB_ABORTRETRYIGNORE | MB_DEFBUTTON3, {IDABORT, IDRETRY, IDIGNORE}, IDIGNORE, IDCANCEL},
        {MB_YESNOCANCEL | MB_ICONQUESTION, {IDYES, IDNO, IDCANCEL}, IDYES, IDCANCEL},
        {MB_YESNO | MB_DEFBUTTON2, {IDYES, IDNO}, IDNO, IDNO},
        {MB_RETRYCANCEL | MB_DEFBUTTON4, {IDRETRY, IDCANCEL}, IDRETRY, IDCANCEL},
        {MB_CANCELTRYCONTINUE | MB_DEFBUTTON2, {IDCANCEL, IDTRYAGAIN, IDCONTINUE}, IDTRYAGAIN, IDCANCEL},
        {MB_OK | MB_HELP, {IDOK}, IDOK, IDCANCEL}, // no help id: no Help button
        {7, {}, 0, IDCANCEL},
    };
    for (const auto& c : cases) {
        CHtmlMessageBox box(VLString("<b>Really</b> go on?"), c.style, 0, 10.0);
        ASSERT_TRUE(box.Create());
        std::vector<UINT> ids;
        for (const auto& button : box.buttons()) {
            ids.push_back(button->id());
            ASSERT_NE(button->getCButton(), nullptr);
            // Checked on every button, so exactly the expected one is the default and no second
            // one is marked too.
            EXPECT_EQ(button->getCButton()->isDefault(), button->id() == c.defaultId) << c.style;
        }
        EXPECT_EQ(ids, c.ids) << "style " << c.style;
        EXPECT_EQ(answerWithKey(box, Qt::Key_Escape), c.escape) << "style " << c.style;
        // Escape has just left the same answer that close() is expected to give; without this
        // reset the check below could pass on the old value.
        box.setResult(-1);
        box.show();
        box.close(); // the close box answers as Escape does
        EXPECT_EQ(box.result(), c.escape) << "style " << c.style;
        // Without buttons there is no default for Return to press and nothing to click.
        if (c.ids.empty())
            continue;
        // The same box is shown again after each answer, so an answered box must stay usable.
        EXPECT_EQ(answerWithKey(box, Qt::Key_Return), int(c.defaultId)) << "style " << c.style;
        for (const auto& button : box.buttons()) {
            // Reset before each click, so that every button has to deliver its own id.
            box.setResult(-1);
            box.show();
            QTest::mouseClick(button->getCButton(), Qt::LeftButton);
            EXPECT_EQ(box.result(), int(button->id())) << "style " << c.style;
        }
    }
}

TEST_F(MessageBoxTest, CaptionsAndIconsComeFromTheStyle)
{
    CHtmlMessageBox box(VLString("Go on?"), MB_CANCELTRYCONTINUE | MB_ICONWARNING, 0, 10.0);
    box.Create();
    QStringList captions;
    // The "&" that marks a button's shortcut letter is removed, so the check does not depend on
    // which letter is marked.
    for (const auto& button : box.buttons())
        captions << button->getCButton()->text().remove(u'&');
    EXPECT_EQ(captions, (QStringList{QStringLiteral("Cancel"), QStringLiteral("Try Again"), QStringLiteral("Continue")}));
    ASSERT_NE(box.iconControl(), nullptr);
    EXPECT_FALSE(box.iconControl()->pixmap().isNull());
    EXPECT_EQ(box.textControl()->GetWindowText(), VLString("Go on?"));

    // Each style is an icon flag alone, with no button flag added; the icon must appear all the
    // same.
    for (const UINT icon : {UINT(MB_ICONERROR), UINT(MB_ICONQUESTION), UINT(MB_ICONINFORMATION)}) {
        CHtmlMessageBox withIcon(VLString("x"), icon, 0, 10.0);
        withIcon.Create();
        EXPECT_NE(withIcon.iconControl(), nullptr) << icon;
    }
    // An icon value that is none of those above must leave iconControl() null rather than make an
    // empty control.
    CHtmlMessageBox plain(VLString("x"), 0x50, 0, 10.0);
    plain.Create();
    EXPECT_EQ(plain.iconControl(), nullptr);
}

/* A configuration whose help viewer is a record. */
class HelpRecordingConfig : public util::VLAppConfig {
public:
    // The program information is set here, so the configuration is filled in before the
    // application gets its pointer.
    explicit HelpRecordingConfig(const VLString& programDir) : VLAppConfig(VLString(), programDir)
    {
        setProgramInfo(util::VLAppInfo(1, 2, VLString("Prog"), 3, 4));
    }
    bool showHelp(const VLString& name) override
    {
        shown.push_back(name);
        return true;
    }
    // One entry per request in the order they came, so the size tells how often help was asked
    // for.
    std::vector<VLString> shown;
};

TEST_F(MessageBoxTest, HelpOpensTheProgramsHelpAndLeavesTheBoxOpen)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // Declared before the application, and so destroyed after it: the application is given a
    // pointer to it.
    HelpRecordingConfig config{trellis::toVLString(folder.path())};
    CVellApp app(&config, true);

    // A help id with all bits set counts as no help id, just as 0 does, so OK stays the only
    // button.
    CHtmlMessageBox none(VLString("x"), MB_OK | MB_HELP, 0xFFFFFFFFu, 10.0);
    none.Create();
    EXPECT_EQ(none.buttons().size(), 1u);

    CHtmlMessageBox box(VLString("x"), MB_OKCANCEL | MB_HELP, 77, 10.0);
    box.Create();
    // OK, Cancel and Help: the Help button is added after the style's own buttons.
    ASSERT_EQ(box.buttons().size(), 3u);
    EXPECT_EQ(box.buttons().back()->id(), UINT(IDHELP));
    EXPECT_EQ(box.buttons().back()->getCButton()->text(), QStringLiteral("Help"));
    box.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&box, kWindowWaitMs));
    QTest::mouseClick(box.buttons().back()->getCButton(), Qt::LeftButton);
    EXPECT_EQ(config.shown.size(), 1u);
    EXPECT_TRUE(box.isVisible());
    // F1 must ask for help as the Help button does, adding a second entry to the record and
    // leaving the box open.
    QTest::keyClick(&box, Qt::Key_F1);
    EXPECT_EQ(config.shown.size(), 2u);
    EXPECT_TRUE(box.isVisible());
    box.close();
}

// Keys go where the keyboard focus is: a box's focused button takes a Space as a press.
TEST_F(MessageBoxTest, ABoxWhoseButtonsTakeNoFocusStaysOpenThroughSpaceArrowsAndDigits)
{
    // The second style makes Cancel the default, so Return at the end must give IDOK for the first
    // and IDCANCEL for the second.
    for (const UINT style : {UINT(MB_OK), UINT(MB_OKCANCEL | MB_DEFBUTTON2)}) {
        SCOPED_TRACE(style);
        CHtmlMessageBox box(VLString("Nothing was sent."), style | MB_ICONWARNING | MB_NOFOCUS, 0, 10.0);
        box.Create();
        box.setResult(-1);
        box.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&box, kWindowWaitMs));
        for (const Qt::Key key : {Qt::Key_Space, Qt::Key_Down, Qt::Key_Up, Qt::Key_Right, Qt::Key_1}) {
            // The key goes to the focused widget, as from a real keyboard, or to the box itself
            // when nothing in it has the focus.
            QTest::keyClick(box.focusWidget() ? box.focusWidget() : &box, key);
            ASSERT_TRUE(box.isVisible()) << "closed by key " << key;
        }
        // Return must still answer with the default button although no button takes the focus.
        QTest::keyClick(box.focusWidget() ? box.focusWidget() : &box, Qt::Key_Return);
        EXPECT_FALSE(box.isVisible());
        EXPECT_EQ(box.result(), int(box.defaultButton()->id()));
    }
}

MessageBoxGeometry layoutWithFakeText(const QString& text, const MessageBoxMetrics& metrics)
{
    FixedWidthMeasurer measurer;
    const GFont font(VLString("Arial"), 10, 0, 0);
    // The layout asks for the text's size through this callback, naming a measuring mode and a
    // width. It gets back the widest line and the bottom of the last one. The fake measurer makes
    // these the same whichever fonts the machine has.
    return layoutMessageBox(metrics, [&](trellis::HtmlMeasureMode mode, int width) {
        const trellis::HtmlLayout layout = trellis::layoutHtml(text, font, CRect(0, 0, width, 0), mode, measurer);
        return CSize(layout.widest, layout.bottom);
    });
}

TEST(MessageBoxLayout, WrapsALongTextToTheRatioWithinTheScreen)
{
    const QString text = QStringLiteral("word ").repeated(300);
    MessageBoxMetrics metrics;
    metrics.captionWidth = 90;
    metrics.captionHeight = 16;
    metrics.buttonCount = 2;
    metrics.icon = CSize(32, 32);
    // The first pair bounds the width by a ratio of 10. In the second the ratio of 1000 is too
    // large to matter, so the 600 pixel screen is the limit.
    for (const auto& [screen, ratio] : {std::pair{1024, 10.0}, std::pair{600, 1000.0}}) {
        metrics.screenWidth = screen;
        metrics.ratio = ratio;
        const MessageBoxGeometry geometry = layoutWithFakeText(text, metrics);
        const int width = geometry.text.Width();
        // The text rectangle is 4 pixels taller than the measured text, and the ratio applies to
        // the text without them.
        const int height = geometry.text.Height() - 4;
        EXPECT_LE(double(width) / height, ratio) << screen;
        // For the 600 pixel screen this allows a text width of at most 600 - 36 - 32 - 10 = 522.
        EXPECT_LE(width, screen - 36 - 32 - 10) << screen;
        // A margin of 10, the icon's 32 and a gap of 10 put the text at 52.
        EXPECT_EQ(geometry.text.left, 10 + 32 + 10);
        EXPECT_EQ(geometry.client.cx, 10 + 32 + 10 + width + 10);
        EXPECT_EQ(geometry.icon, CRect(10, 10, 42, 42));
        const int leftGap = geometry.buttons.front().left;
        const int rightGap = geometry.client.cx - geometry.buttons.back().right;
        // An odd remainder cannot be halved evenly, so the two gaps may differ by one pixel.
        EXPECT_LE(std::abs(leftGap - rightGap), 1);
    }
}

TEST(MessageBoxLayout, AShortTextIsAsWideAsTheCentredButtonRow)
{
    MessageBoxMetrics metrics;
    metrics.captionWidth = 90;
    metrics.captionHeight = 16;
    metrics.buttonCount = 3;
    metrics.screenWidth = 1024;
    const MessageBoxGeometry geometry = layoutWithFakeText(QStringLiteral("Sure?"), metrics);
    const int buttonWidth = 90 + 24;
    // Three buttons of 114, two gaps of 5 and 20 more give 372. The short text is narrower than
    // that, so its rectangle is widened to 372.
    const int row = 3 * buttonWidth + 2 * 5 + 20;
    EXPECT_EQ(geometry.text, CRect(10, 10, 10 + row, 10 + 16 + 1 + 4));
    // The width is 20 + 372 = 392. The height is 79: 10 above the text, 21 of text, 10 between, 28
    // for the buttons and 10 below.
    EXPECT_EQ(geometry.client, CSize(20 + row, 10 + 20 + 28 + 21));
    ASSERT_EQ(geometry.buttons.size(), 3u);
    // With these numbers the first button is at left 20, top 41, right 134, bottom 69.
    EXPECT_EQ(geometry.buttons[0], CRect(20, geometry.client.cy - 10 - 28, 20 + buttonWidth, geometry.client.cy - 10));
    EXPECT_EQ(geometry.buttons[2].right, geometry.client.cx - 20);
}

TEST(MessageBoxLayout, ATextTallerThanTheScreenScrollsAndKeepsTheButtonsOnIt)
{
    MessageBoxMetrics metrics;
    metrics.captionWidth = 90;
    metrics.captionHeight = 16;
    metrics.buttonCount = 1;
    metrics.screenWidth = 1920;
    metrics.scrollBarWidth = 15;
    struct Case {
        int words;
        int screenHeight;
        bool scrolls;
    };
    // The same 1200 words fit a height of 1080 but not one of 300, so the screen decides and not
    // the length alone; 4000 words are too many even for 1080.
    for (const Case& c : {Case{1200, 1080, false}, Case{1200, 300, true}, Case{4000, 1080, true}}) {
        metrics.screenHeight = c.screenHeight;
        const MessageBoxGeometry geometry = layoutWithFakeText(QStringLiteral("word ").repeated(c.words), metrics);
        SCOPED_TRACE(testing::Message() << c.words << " words, screen height " << c.screenHeight);
        EXPECT_EQ(geometry.textScrolls, c.scrolls);
        EXPECT_LE(geometry.client.cy, c.screenHeight);
        EXPECT_LE(geometry.client.cx, metrics.screenWidth);
        EXPECT_GE(geometry.buttons.front().top, geometry.text.bottom);
        // text is the visible rectangle and textContent the full size of the text. They have the
        // same height unless the text scrolls, when the content must be taller.
        if (c.scrolls)
            EXPECT_GT(geometry.textContent.cy, geometry.text.Height());
        else
            EXPECT_EQ(geometry.textContent.cy, geometry.text.Height());
    }
}

TEST_F(MessageBoxTest, ALongMessageFitsTheScreenWithItsTextScrolled)
{
    const QString words = QStringLiteral("A message far too long for one screen. ").repeated(160); // about 6,000 characters
    CHtmlMessageBox box(trellis::toVLString(words), MB_OK | MB_ICONWARNING, 0, 10.0);
    box.Create();
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_LE(box.height(), screen.height());
    EXPECT_LE(box.width(), screen.width());
    QPushButton* ok = box.buttons().front()->getCButton();
    // The OK button must not be pushed below the lower edge of the box by the long text.
    EXPECT_LE(ok->geometry().bottom(), box.height());
    // The text's whole height is reachable by scrolling.
    auto* scroller = qobject_cast<QScrollArea*>(box.textControl()->parentWidget()->parentWidget());
    // QScrollArea puts its widget inside a viewport, so the text's grandparent is the scroll area.
    // The cast gives null if the text was not placed in one.
    ASSERT_NE(scroller, nullptr);
    EXPECT_GT(box.textControl()->height(), scroller->viewport()->height());
}

TEST_F(MessageBoxTest, ModalBoxAnswersAndTheApplicationShowsItsMessagesInIt)
{
    VLString shownText;
    // Starts as true, so the final check fails if the handler never runs.
    bool linkShown = true;
    // Must be called before each modal box: the call that opens the box does not return until it
    // is answered, so the key has to be arranged beforehand.
    const auto escapeNextBox = [&] {
        desktop::testing::onNextModal<CHtmlMessageBox>([&](CHtmlMessageBox* box) {
            shownText = box->textControl()->GetWindowText();
            // grab() paints the text control, so the links are read from a layout that has been
            // through a paint.
            box->textControl()->grab();
            linkShown = !box->textControl()->lastLayout().links.empty();
            QTest::keyClick(box, Qt::Key_Escape);
        });
    };

    escapeNextBox();
    EXPECT_EQ(HtmlMessageBox(VLString("Delete <b>this</b>?"), MB_YESNO | MB_ICONQUESTION), IDNO);
    escapeNextBox();
    EXPECT_EQ(HtmlMessageBox(VLString("Save?"), MB_YESNOCANCEL), IDCANCEL);

    // A song title from outside is escaped: shown as written, never a link.
    CVellApp app(nullptr, false);
    escapeNextBox();
    app.ShowMessage(VLString("Cannot open ") + htmlEscape(VLString("<a href=\"https://x.example/\">Song</a>")), MB_ICONWARNING);
    // GetWindowText() returns the markup as it was set, so the entities are still visible here;
    // that no link was laid out is checked separately.
    EXPECT_EQ(shownText, VLString("Cannot open &lt;a href=&quot;https://x.example/&quot;&gt;Song&lt;/a&gt;"));
    EXPECT_FALSE(linkShown);
}

} // namespace
