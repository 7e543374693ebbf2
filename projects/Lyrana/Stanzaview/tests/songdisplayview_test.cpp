// The printable song view: the print rectangle, scrolling by keys and wheel, profile choice,
// and a three-page song printed to PDF and read back.
#include <gtest/gtest.h>

#include <Stanzaview/songdisplayview.h>

#include <desktop/testing/qtapptest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QPageLayout>
#include <QPdfDocument>
#include <QPdfSelection>
#include <QPrinter>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QWheelEvent>

#include "songfixtures.h"

namespace {

using cantica::SongDisplayProfile;
using stanzaview::SongDisplayView;

// A song of eight verses is laid out in a 300 by 200 view, which the tests drive with key and
// wheel events, direct calls and a PDF printer. SetUp hands the view the addresses of the
// fixture's document and profile, so a test that changes the song calls OnUpdate before it looks
// at the image again. Expected scroll positions are worked out from the view's own step and image
// sizes, not written as pixel counts.
class Document : public stanzaview::SongViewDocument {
public:
    // Gives the address of the member, so a test can assign a new song to it and the pointer
    // handed out earlier stays good.
    const cantica::Song* getSong() const override { return &song; }
    cantica::Song song;
};

class SongView : public desktop::testing::QtAppTest {
protected:
    void SetUp() override
    {
        // Eight sections of eight lines make 64 lines of text, far more than a view 200 pixels
        // high can show, so there is something to scroll.
        document.song = fixtures::makeUniformSong(8, 8);
        // Size and minimum are both 20 points, which leaves the text no smaller size to fall to;
        // the scroll tests and the count of three printed pages count on a long layout.
        profile = fixtures::makeProfile(SongDisplayProfile::kShowHeader | SongDisplayProfile::kShowKey |
                                            SongDisplayProfile::kSeveralPagesWhenPrinting,
                                        20, 20);
        // One named face for each style keeps text widths, and with them the page breaks, from
        // depending on the platform's default font.
        for (int i = 0; i < cantica::kStyleCount; ++i)
            profile.style(i).face(vell::VLString("Liberation Sans"));
        view.resize(300, 200);
        view.setDocument(&document);
        view.setProfile(&profile);
        view.OnInitialUpdate();
    }

    void key(int code, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QKeyEvent press(QEvent::KeyPress, code, modifiers);
        // sendEvent delivers before it returns, so the caller can read the new scroll position at
        // once, and the event may live on the stack.
        QApplication::sendEvent(&view, &press);
    }
    void wheel(int delta)
    {
        // Only the angle delta is filled in, in eighths of a degree: 120 is one notch of a common
        // wheel. The pixel delta stays null.
        QWheelEvent event(QPointF(10, 10), QPointF(10, 10), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        // Wheel events go to the viewport, where a scroll area receives them, while keys go to the
        // view itself.
        QApplication::sendEvent(view.viewport(), &event);
    }

    Document document;
    cantica::SongDisplayProfile profile;
    // Declared last and so destroyed first, while the document and profile it points to still
    // exist.
    SongDisplayView view;
};

TEST_F(SongView, PrintRectTakesTheUnprintableStripsFromTheMargins)
{
    // At 72 DPI a point is a pixel; 15 mm are 42 and 20 mm 56 pixels.
    const struct {
        const char* name;
        QMarginsF unprintable;
        // Measured from the corner of the printable area, not of the paper. With strips of 10 the
        // left edge is 56 - 10 = 46 and the right edge 600 - 56 - 10 = 534. With a left strip of
        // 70 the left edge would be -14 and is held at 0, while the right edge still moves by the
        // full strip: 544 - 70 = 474.
        CRect rect;
    } cases[] = {
        {"all of the paper printable", QMarginsF(0, 0, 0, 0), CRect(56, 42, 544, 758)},
        {"a strip of 10 all round", QMarginsF(10, 10, 10, 10), CRect(46, 32, 534, 748)},
        {"a left strip wider than the margin", QMarginsF(70, 0, 10, 0), CRect(0, 42, 474, 758)},
    };
    for (const auto& c : cases) {
        const QPageLayout layout(QPageSize(QSize(600, 800), QPageSize::Point), QPageLayout::Portrait, c.unprintable,
                                 QPageLayout::Point);
        EXPECT_EQ(view.GetPrintRect(layout, 72), c.rect) << c.name;
    }
}

TEST_F(SongView, ScrollsByStepsAndPagesWithinTheImage)
{
    ASSERT_GT(view.image().height(), view.viewport()->height());
    const int step = view.lineStepY();
    ASSERT_GT(step, 0);
    const int bottom = view.image().height() - view.viewport()->height();
    // An image narrower than the viewport would give a negative range, hence the lower bound of 0.
    const int right = std::max(0, view.image().width() - view.viewport()->width());
    const struct {
        const char* name;
        std::function<void()> action;
        QPoint position;
    } cases[] = {
        {"down", [&] { key(Qt::Key_Down); }, QPoint(0, step)},
        {"up past the top", [&] { key(Qt::Key_Up); key(Qt::Key_Up); }, QPoint(0, 0)},
        {"page down", [&] { key(Qt::Key_PageDown); }, QPoint(0, view.pageStepY())},
        {"ctrl end", [&] { key(Qt::Key_End, Qt::ControlModifier); }, QPoint(right, bottom)},
        {"page down at the end", [&] { key(Qt::Key_PageDown); }, QPoint(right, bottom)},
        {"home keeps y", [&] { key(Qt::Key_Home); }, QPoint(0, bottom)},
        {"wheel 360 is three steps up", [&] { wheel(360); }, QPoint(0, bottom - 3 * step)},
        {"wheel -119 is nothing", [&] { wheel(-119); }, QPoint(0, bottom - 3 * step)},
        {"wheel -120 is one step down", [&] { wheel(-120); }, QPoint(0, bottom - 2 * step)},
        {"ctrl home", [&] { key(Qt::Key_Home, Qt::ControlModifier); }, QPoint(0, 0)},
    };
    for (const auto& c : cases) {
        // The rows run in order on one view, each starting where the last one stopped: "home keeps
        // y" needs the bottom reached by "ctrl end", and the wheel rows count their steps up from
        // there. Moving a row changes what the later ones expect.
        c.action();
        EXPECT_EQ(view.scrollPosition(), c.position) << c.name;
    }
}

TEST_F(SongView, ASongThatFitsShowsNoScrollRange)
{
    document.song = fixtures::makeUniformSong(1, 1);
    view.OnUpdate();
    // The image is filled out to the viewport instead of shrinking to the one short line, which
    // leaves the scroll bar a range of 0.
    EXPECT_EQ(view.image().size(), view.viewport()->size());
    EXPECT_EQ(view.verticalScrollBar()->maximum(), 0);
    key(Qt::Key_End);
    EXPECT_EQ(view.scrollPosition(), QPoint(0, 0));
}

TEST_F(SongView, AnUnknownProfileNameKeepsTheProfileAndLayout)
{
    cantica::SongDisplayProfile other = fixtures::makeProfile(0, 12, 12);
    other.name(vell::VLString("StanzaviewTestScreen"));
    other.type(SongDisplayProfile::kTargetScreen);
    // The profile list is shared by the whole process and nothing here takes the profile out
    // again, so its name should stay unlike that of other profiles.
    SongDisplayProfile::addProfile(other);
    const QSize before = view.image().size();
    EXPECT_FALSE(view.selectProfile(vell::VLString("No such profile"), 0));
    EXPECT_EQ(view.getProfile(), &profile);
    EXPECT_EQ(view.image().size(), before);
    EXPECT_TRUE(view.selectProfile(vell::VLString("StanzaviewTestScreen"), SongDisplayProfile::kTargetScreen));
    EXPECT_NE(view.getProfile(), &profile);
}

TEST_F(SongView, PrintsEveryPageWithItsNumber)
{
    // Declared before the printer and the reader, so the folder is deleted only after both are
    // gone.
    QTemporaryDir folder;
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    // A fixed resolution in place of the one HighResolution picks, so that the layout does not
    // vary with the platform.
    printer.setResolution(300);
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setOutputFileName(folder.filePath(QStringLiteral("song.pdf")));
    // The file is read back right after this call, so printSong must have finished the document
    // when it returns.
    ASSERT_EQ(view.printSong(printer), 3);
    // The screen layout is left alone.
    EXPECT_EQ(view.screenDisplay().getPageCount(), 1);

    QPdfDocument pdf;
    ASSERT_EQ(pdf.load(printer.outputFileName()), QPdfDocument::Error::None);
    ASSERT_EQ(pdf.pageCount(), 3);
    for (int page = 0; page < 3; ++page) {
        // The text comes back in pieces with breaks of the reader's own: compare without blanks.
        QString text = pdf.getAllText(page).text();
        text.remove(QRegularExpression(QStringLiteral("\\s")));
        // Pages count from 0 here and from 1 in print: page 0 must hold "1of3", which is "1 of 3"
        // without its blanks.
        EXPECT_TRUE(text.contains(QStringLiteral("%1of3").arg(page + 1))) << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("wordword"))) << page;
    }
}

} // namespace
