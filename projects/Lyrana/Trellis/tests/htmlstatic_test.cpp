// The HTML text control: link targets and their URLs, painting, hover cursor and click through
// the desktop's link opener (a stand-in `xdg-open` in PATH), vertical centring and measuring
// on a real context.
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>

#include <Trellis/htmlstatic.h>
#include <Trellis/qtext.h>
#include <desktop/testing/qtapptest.h>

#include "canvas.h"

#include <testmain/waituntil.h>

#include <chrono>
#include <cstdlib>
#include <string>

// Qt waits 5 s for a window by default; a loaded machine can take longer to map one.
static constexpr int kWindowWaitMs = 60000;

namespace {

using vell::VLString;

/* A stand-in for the desktop's link opener, first in PATH while it lives: each URL it is handed
 * is added as a line to a file. */
class OpenerStandIn {
public:
    // Once constructed, a program looked up by name as xdg-open resolves to the script here,
    // because its folder is put ahead of the old PATH, which stays behind it so that the shell and
    // other tools are still found.
    OpenerStandIn()
    {
        const QString script = m_folder.filePath(QStringLiteral("xdg-open"));
        QFile file(script);
        if (file.open(QIODevice::WriteOnly)) {
            // The script appends its first argument as one line. The double quotes keep a URL with
            // spaces or wildcard characters in one piece, and the single quotes do the same for
            // the folder's path.
            file.write("#!/bin/sh\necho \"$1\" >> '" + QFile::encodeName(urlsFile()) + "'\n");
            file.close();
            // Without the execute bit a PATH lookup would pass over the script and go on to a real
            // opener.
            file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        }
        const char* path = std::getenv("PATH");
        // Copied into a string before setenv runs, since the pointer from getenv may not survive a
        // change to the variable.
        m_oldPath = path ? path : "";
        ::setenv("PATH", (QFile::encodeName(m_folder.path()).toStdString() + ":" + m_oldPath).c_str(), 1);
    }
    // PATH is restored in the destructor's body, before the members go, so it does not name the
    // folder after QTemporaryDir has deleted it.
    ~OpenerStandIn() { ::setenv("PATH", m_oldPath.c_str(), 1); }

    // The URLs handed over so far, one a line.
    QStringList urls() const
    {
        QFile file(urlsFile());
        // The file first exists when the script has run, so failing to open it means that no URL
        // has arrived yet; this lets a caller poll.
        if (!file.open(QIODevice::ReadOnly))
            return {};
        // Each line ends in a newline, so a plain split of one URL would give two parts, the
        // second empty.
        return QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
    }

private:
    QString urlsFile() const { return m_folder.filePath(QStringLiteral("urls.txt")); }

    QTemporaryDir m_folder;
    std::string m_oldPath;
};

class HtmlStaticTest : public desktop::testing::QtAppTest {};

// Builds the expected URL from separate parts, because fromLocalFile treats '?' and '#' as
// characters of the file name. A null query or fragment, passed as {}, is left out.
QUrl localFile(const QString& path, const QString& query, const QString& fragment)
{
    QUrl url = QUrl::fromLocalFile(path);
    if (!query.isNull())
        url.setQuery(query);
    if (!fragment.isNull())
        url.setFragment(fragment);
    return url;
}

TEST_F(HtmlStaticTest, TargetsBecomeDesktopUrls)
{
    // Relative targets are expected below the current folder, so it is read at run time. "#top"
    // has no path before its mark and is expected as a file of that name, not as a fragment.
    const QString here = QDir::currentPath();
    const struct {
        QString target;
        QUrl url;
    } cases[] = {
        {QStringLiteral("https://example.org/Songs/Amazing.html?Key=G#Verse"),
         QUrl(QStringLiteral("https://example.org/Songs/Amazing.html?Key=G#Verse"))},
        {QStringLiteral("http://example.org/"), QUrl(QStringLiteral("http://example.org/"))},
        {QStringLiteral("mailto:team@example.org"), QUrl(QStringLiteral("mailto:team@example.org"))},
        {QStringLiteral("file:///tmp/Song.xml"), QUrl(QStringLiteral("file:///tmp/Song.xml"))},
        {QStringLiteral("/tmp/Guide Book.html#Part2"), localFile(QStringLiteral("/tmp/Guide Book.html"), {}, QStringLiteral("Part2"))},
        {QStringLiteral("/tmp/a.pdf?page=2#x"), localFile(QStringLiteral("/tmp/a.pdf"), QStringLiteral("page=2"), QStringLiteral("x"))},
        {QStringLiteral("/tmp/a.pdf?page=2"), localFile(QStringLiteral("/tmp/a.pdf"), QStringLiteral("page=2"), {})},
        {QStringLiteral("docs/Read Me.TXT"), localFile(here + QStringLiteral("/docs/Read Me.TXT"), {}, {})},
        {QStringLiteral("#top"), localFile(here + QStringLiteral("/#top"), {}, {})},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CHtmlStatic::linkUrl(c.target).toString().toStdString(), c.url.toString().toStdString());
    EXPECT_FALSE(CHtmlStatic::linkUrl(QString()).isValid());
}

TEST_F(HtmlStaticTest, PaintsLinksAndOpensTheClickedOne)
{
    // Declared outside the block so that it outlives the control and its URLs can still be read
    // after the control is gone.
    const OpenerStandIn opener;
    {
        CHtmlStatic control(RGB(200, 0, 0), RGB(255, 255, 255), CHtmlStatic::BorderNone);
        control.resize(400, 60);
        control.SetWindowText(VLString("Go <a href=\"https://example.org/Up/Here\">there</a> <a name=x>nowhere</a>"));
        control.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&control, kWindowWaitMs));
        // Grabbing paints the control at once, so the layout read next belongs to this text and
        // size.
        const QImage image = control.grab().toImage();

        const trellis::HtmlLayout& layout = control.lastLayout();
        ASSERT_EQ(layout.links.size(), 2u);
        ASSERT_EQ(layout.links[0].rects.size(), 1u);
        const CRect linkRect = layout.links[0].rects[0];
        // The strip left of the first link, which holds the plain word before it.
        const CRect plainRect(0, 0, linkRect.left, linkRect.bottom);
        EXPECT_GT(countNear(image.copy(linkRect.toQRect()), QColor(0, 0, 255), 90), 0);
        // No pixel in the text colour may remain inside the link: its blue replaces that colour.
        EXPECT_EQ(countNear(image.copy(linkRect.toQRect()), QColor(200, 0, 0), 60), 0);
        EXPECT_GT(countNear(image.copy(plainRect.toQRect()), QColor(200, 0, 0), 90), 0);

        const QPoint onLink = linkRect.toQRect().center();
        // The second anchor has a name but no href, yet it is still laid out as a link with its
        // own rectangle.
        const QPoint onEmpty = layout.links[1].rects.at(0).toQRect().center();
        QTest::mouseMove(&control, onLink);
        EXPECT_EQ(control.cursor().shape(), Qt::PointingHandCursor);
        QTest::mouseMove(&control, onEmpty);
        EXPECT_EQ(control.cursor().shape(), Qt::ForbiddenCursor);
        // A point near the bottom, below the single line of text, shows that the cursor changes
        // back after leaving a link.
        QTest::mouseMove(&control, QPoint(2, 50));
        EXPECT_EQ(control.cursor().shape(), Qt::ArrowCursor);

        QTest::mouseClick(&control, Qt::LeftButton, {}, QPoint(2, 2)); // plain text
        QTest::mouseClick(&control, Qt::LeftButton, {}, onEmpty);     // a link without a target
        QTest::mouseClick(&control, Qt::LeftButton, {}, onLink);
        // The opener is a separate process, so the click can return before the URL is written.
        // Waiting here also keeps the first URL apart from whatever the disabled click might add.
        ASSERT_TRUE(suite_testing::waitUntil([&] { return !opener.urls().isEmpty(); }, std::chrono::seconds(60)));

        control.setEnabled(false);
        QTest::mouseClick(&control, Qt::LeftButton, {}, onLink);
    }
    // The opener runs on its own: once the first click's URL arrived, a second opener would have
    // had the time to add its own too.
    QTest::qWait(500);
    // Comparing the whole list also catches URLs from the plain text, the empty link or the
    // disabled control, and a link opened twice.
    EXPECT_EQ(opener.urls(), QStringList{QStringLiteral("https://example.org/Up/Here")});
}

TEST_F(HtmlStaticTest, CentreImageStyleCentresTheTextBlock)
{
    // One height leaves room around two lines, the other is meant to be too small for them.
    for (const int height : {100, 10}) {
        CHtmlStatic control(CLR_DEFAULT, CLR_DEFAULT, CHtmlStatic::BorderNone);
        control.ModifyStyle(0, SS_CENTERIMAGE);
        control.resize(200, height);
        control.SetWindowText(VLString("first<br>second"));
        // The control is not shown, so this grab is what makes it paint and fill the layout.
        control.grab();
        const auto& runs = control.lastLayout().runs;
        ASSERT_EQ(runs.size(), 2u);
        // From the top of the first run to the bottom of the second, plus one. With origins 0 and
        // 15 and a run height of 15 this gives 31, so a height of 100 puts the first run at 34 and
        // a height of 10 puts it at -10.
        const int blockHeight = runs[1].origin.y - runs[0].origin.y + runs[1].size.cy + 1;
        EXPECT_EQ(runs[0].origin.y, (height - blockHeight) / 2) << height;
        if (height < blockHeight) {
            EXPECT_LT(runs[0].origin.y, 0); // a text taller than the control starts above it
        }
    }
}

TEST_F(HtmlStaticTest, MeasuresOnARealContext)
{
    Canvas canvas;
    const GFont font(VLString("Arial"), 12, 0, 0);
    const VLString text("one <b>two</b><br>three four five<p>six");
    CSize oneLine;
    int lines = 0;
    CHtmlStatic::measureText(*canvas.dc, font, text, oneLine, lines, CHtmlStatic::MeasureOneLine);
    // The text has three lines with words; the fourth comes from the paragraph break.
    EXPECT_EQ(lines, 4);
    // The same font must be selected before GetTextExtent, or the widths could not be compared.
    // The widest line sets the measured width.
    GFont(font).select(*canvas.dc);
    EXPECT_EQ(oneLine.cx, canvas.dc->GetTextExtent(QStringLiteral("three four five")).cx);

    // The width goes in as the limit and comes back as the measured result. Half the widest line
    // forces a wrap, so the height must grow.
    CSize wrapped(oneLine.cx / 2, 0);
    CHtmlStatic::measureText(*canvas.dc, font, text, wrapped, lines, CHtmlStatic::MeasureWrapped);
    EXPECT_LE(wrapped.cx, oneLine.cx / 2);
    EXPECT_GT(wrapped.cy, oneLine.cy);

    // Arbitrary starting values show that this mode writes neither the size nor the line count.
    CSize untouched(7, 8);
    lines = 9;
    CHtmlStatic::measureText(*canvas.dc, font, text, untouched, lines, CHtmlStatic::MeasurePaint);
    EXPECT_EQ(untouched, CSize(7, 8));
    EXPECT_EQ(lines, 9);
}

} // namespace

