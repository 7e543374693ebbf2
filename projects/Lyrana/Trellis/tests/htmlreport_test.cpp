// HTML reports: the writers' exact text, escaping, links, the report files' life, and the
// view on the offscreen platform: shown, clicked, printed to PDF.
#include <cstdlib>
#include <functional>
#include <map>
#include <optional>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPdfDocument>
#include <QPrinter>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextDocumentFragment>

#include <Trellis/qtext.h>
#include <Trellis/reports/htmlreportdoc.h>
#include <Trellis/reports/htmlreportview.h>
#include <desktop/testing/qtapptest.h>

namespace {

using trellis::toQString;
using trellis::toVLString;
using vell::VLString;

// A report whose body the test gives; records what handleProgramLink receives.
class TestReport : public HtmlReportDoc {
public:
    TestReport() = default;

    // What generate() runs between the head and the end of the body. A body that writes anything
    // calls bodyBegin() itself, since generate() does not. The default writes nothing and
    // succeeds.
    std::function<vl_status(TestReport&)> body = [](TestReport&) { return VL_STATUS_SUCCESS; };
    int outputFlags = HTMLREPORT_TO_FILE;
    VLString reportTitle{"Songs"};
    // One map per program link received, in the order of the calls.
    std::vector<std::map<std::string, std::string>> programLinks;

    // Order matters: reportBegin() sets the title and writes the head, the body follows, and
    // bodyEnd() and reportEnd() close the document. When the body fails, its status is returned as
    // it is and the last two steps are skipped.
    vl_status generate() override
    {
        reportBegin(reportTitle, outputFlags);
        if (const vl_status status = body(*this); status != VL_STATUS_SUCCESS)
            return status; // unfinished: the file is still open
        bodyEnd();
        return reportEnd();
    }
    // Gives the head a small known style rule, which the exact comparison of the writers' text
    // expects after the title. cssPut() adds the semicolon.
    void generateStyles() override
    {
        cssBegin(VLString("td"));
        cssPut(VLString("padding: 2px"));
        cssEnd();
    }
    // Records the parameters and then passes the call on, so the base class still decides the
    // result and the url.
    int handleProgramLink(vell::VLStringAssocArray& parameters, VLString& url) override
    {
        // A sorted map, so comparisons do not depend on the order in which the parameters are
        // handed over.
        std::map<std::string, std::string> got;
        for (const auto& [key, value] : parameters)
            got[key.toUtf8()] = value.toUtf8();
        programLinks.push_back(got);
        return HtmlReportDoc::handleProgramLink(parameters, url);
    }
};

// Report files go to a private temporary folder, so that the test sees every file made.
class HtmlReportTest : public desktop::testing::QtAppTest {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_folder.isValid());
        // The old value is kept only if there was one; an empty optional later means that the
        // variable was not set.
        if (const char* old = std::getenv("TMPDIR"))
            m_oldTmp = old;
        ::setenv("TMPDIR", m_folder.path().toUtf8().constData(), 1);
    }
    // The environment belongs to the whole process. Without this, later tests would be sent to a
    // folder that is deleted along with this fixture.
    void TearDown() override
    {
        if (m_oldTmp)
            ::setenv("TMPDIR", m_oldTmp->c_str(), 1);
        else
            ::unsetenv("TMPDIR");
    }
    // Hidden files are listed too, so that a leftover whose name begins with a dot is also
    // noticed.
    QStringList filesInFolder() const { return QDir(m_folder.path()).entryList(QDir::Files | QDir::Hidden); }

    QTemporaryDir m_folder;
    std::optional<std::string> m_oldTmp;
};

TEST(HtmlReportWriters, HeadInTheBufferAndNothingForFlagsZero)
{
    TestReport report;
    report.setReportTitle(VLString("Before"), VLString());
    // With flags 0 the call has no effect: nothing reaches the buffer, and even the title stays
    // "Before".
    report.reportBegin(VLString("New"), 0);
    EXPECT_TRUE(report.getTextOutput(false).isEmpty());
    EXPECT_EQ(report.getReportTitle(), VLString("Before"));

    report.reportBegin(VLString("Tom & Jerry's"), HTMLREPORT_TO_BUFFER);
    report.bodyBegin();
    report.td(VLString("x"), VLString("c"));
    // The last argument leaves out the line end, so "</body>" follows this cell directly, whereas
    // the td() before it ends its line.
    report.tdSpanCols(3, VLString("x"), {}, {}, {}, false);
    report.bodyEnd();
    report.reportEnd();
    // Compared byte for byte, including the two spaces after "<td" when there is a class. The
    // title is escaped in the head, though getReportTitle() returns it as it was given.
    const char* expected =
        "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\" \"http://www.w3.org/TR/html4/loose.dtd\">\n"
        "<html>\n<head>\n"
        "<meta http-equiv=\"content-type\" content=\"text/html; charset=UTF-8\" />\n"
        "<title>Tom &amp; Jerry&#39;s</title>\n"
        "td\n\t{\n\tpadding: 2px;\n\t}\n"
        "</head>\n"
        "<body>\n"
        "<td  class=\"c\">x</td>\n"
        "<td colspan=\"3\">x</td>"
        "</body>\n</html>\n";
    // Passing true also empties the buffer, which is why the next call finds nothing.
    EXPECT_EQ(report.getTextOutput(true).toUtf8(), expected);
    EXPECT_TRUE(report.getTextOutput(false).isEmpty());
    EXPECT_EQ(report.getReportTitle(), VLString("Tom & Jerry's"));
}

TEST(HtmlReportWriters, ElementsAttributesAndSpans)
{
    TestReport report;
    // Collects the writers' output without reportBegin(), so no head comes before the elements.
    report.saveOutput(true);
    // With both flags false the text is escaped and no line end is written; the p() below passes
    // true for both, so its markup is kept and its line is ended. Empty class, id and style
    // arguments produce no attribute.
    report.h2(VLString("a<b"), VLString(), VLString("i"), VLString("s"), false, false, VLString("title=\"t\""));
    report.p(VLString("<i>raw</i>"), {}, {}, {}, true, true);
    report.thSpanCols(2, VLString("h"), {}, {}, {}, false, false, VLString("align=\"left\""));
    report.tableCellBegin(VLString("c"));
    report.tableCellEnd();
    report.htmlSection(VLString("a"), VLString("href=\"#top\""), VLString("Top"), false);
    // Attribute values are escaped, so a value cannot close its quotes.
    report.htmlBegin(VLString("div"), VLString("x\" onclick=\"y"), VLString(), VLString(), false);
    // Switching collecting off also hands back what was collected so far.
    EXPECT_EQ(report.saveOutput(false).toUtf8(),
              "<h2  id=\"i\" style=\"s\" title=\"t\">a&lt;b</h2>"
              "<p><i>raw</i></p>\n"
              "<th colspan=\"2\" align=\"left\">h</th>"
              "<td  class=\"c\"></td>\n"
              "<a href=\"#top\">Top</a>"
              "<div  class=\"x&quot; onclick=&quot;y\">");
    report.putString(VLString("lost"));
    EXPECT_TRUE(report.getTextOutput(false).isEmpty()); // collecting was switched off

    struct Case {
        VLString got;
        const char* expected;
    };
    // The span functions are static and return their text, so they need no report. The Raw forms
    // keep the text as markup, the others escape it. Colours are written red first: RGB(255, 0,
    // 16) holds the number 0x1000ff but must come out as #ff0010.
    const Case spans[] = {
        {HtmlReportDoc::span(VLString("\"><a href=\"program:x=1\">"), VLString("c")),
         "<span class=\"c\">&quot;&gt;&lt;a href=&quot;program:x=1&quot;&gt;</span>"},
        {HtmlReportDoc::span(VLString("t"), VLString("a\"b"), VLString("i"), VLString("s")),
         "<span class=\"a&quot;b\" id=\"i\" style=\"s\">t</span>"},
        {HtmlReportDoc::spanRaw(VLString("<b>t</b>")), "<span><b>t</b></span>"},
        {HtmlReportDoc::spanColor(VLString("R&B"), RGB(255, 0, 16)), "<span style=\"color: #ff0010\">R&amp;B</span>"},
        {HtmlReportDoc::spanColorRaw(VLString("<b>x</b>"), RGB(0, 0, 255)),
         "<span style=\"color: #0000ff\"><b>x</b></span>"},
    };
    for (const Case& c : spans)
        EXPECT_EQ(c.got.toUtf8(), c.expected);
}

TEST(HtmlReportWriters, FixStringReplacesInItsOrder)
{
    struct Case {
        const char16_t* text;
        const char* expected;
    };
    // The ampersand has to be replaced first, or the "&" of a fresh "&lt;" would itself be turned
    // into "&amp;". A carriage return with line feed makes one "<br>", not two, and a carriage
    // return alone is kept. The en dash becomes a plain hyphen.
    const Case cases[] = {
        {u"a<b & c", "a&lt;b &amp; c"},
        {u"&pound; \u00A3", "&amp;pound; &pound;"},   // "&" first: an entity in the text stays text
        {u"\"q\" 'a'", "&quot;q&quot; &#39;a&#39;"},
        {u"\u2018x\u2019 1\u20132", "&#8216;x&#8217; 1-2"},
        {u"\u00E9\u00C2\u00C5\u00F0\u00FF\u00A1", "&eacute;&Acirc;&Aring;&eth;&yuml;&iexcl;"},
        {u"x\r\ny\nz\rw", "x<br>y<br>z\rw"},
        {u"soft\u00ADhyphen\u00A0nbsp", "soft\u00ADhyphen\u00A0nbsp"},
        {u"\u03A9 \u20AC", "\u03A9 \u20AC"},            // beyond Latin-1 and the listed few: unchanged
    };
    for (const Case& c : cases)
        EXPECT_EQ(HtmlReportDoc::fixString(VLString(c.text)).toUtf8(), VLString(c.expected).toUtf8());

    // Every named entity reads back as its character in an independent HTML parser.
    for (char16_t c = 0xA1; c <= 0xFF; ++c) {
        const QString html = toQString(HtmlReportDoc::fixString(VLString(c)));
        // The soft hyphen, 0xAD, is the one character in this range left as it is, so only its
        // result is a single character long; all others grow into an entity.
        EXPECT_EQ(c == 0xAD, html.size() == 1) << int(c);
        EXPECT_EQ(QTextDocumentFragment::fromHtml(html).toPlainText(), QString(QChar(c))) << int(c);
    }
}

TEST(HtmlReportWriters, TitlesAndFlags)
{
    // Counts how often the base class calls this hook.
    struct TitleReport : TestReport {
        int titles = 0;
        void generateReportTitle() override { ++titles; }
    } report;
    report.setReportTitle(VLString("Songs\nMarch"), VLString());
    // Without a file name of its own the report offers its title, line break included. The window
    // title below shows that break as " - " instead.
    EXPECT_EQ(report.getReportDefaultFilename(), VLString("Songs\nMarch"));
    EXPECT_EQ(report.GetTitle(), VLString("Songs - March"));
    report.setReportTitle(VLString("Songs"), VLString("songs.html"));
    // A file name given explicitly takes the place of the title.
    EXPECT_EQ(report.getReportDefaultFilename(), VLString("songs.html"));

    EXPECT_EQ(report.getReportFlags(), 0u);
    EXPECT_EQ(report.getDocumentFlags(), 0u);
    report.setReportFlags(2);
    report.setDocumentFlags(7);
    EXPECT_EQ(report.getReportFlags(), 2u);
    EXPECT_EQ(report.getDocumentFlags(), 7u);
    // The total over the two title and two flag calls above; the check does not tell which of them
    // made the call.
    EXPECT_EQ(report.titles, 1);
}

TEST(HtmlReportWriters, ProgramLinks)
{
    using Map = std::map<std::string, std::string>;
    struct Case {
        const char* url;
        std::optional<Map> parameters; // none: an ordinary link, kept as it is
    };
    // A pair is split at its first "=", so "u=x=y" gives u the value "x=y". Pairs with an empty
    // name or without "=" are dropped, and a repeated name keeps its last value. The prefix must
    // match in case. "program:" alone is still a program link, with an empty map, which is not the
    // same as having none.
    const Case cases[] = {
        {"program:song=12&mode=edit", Map{{"song", "12"}, {"mode", "edit"}}},
        {"program:a=1&=2&b", Map{{"a", "1"}}},
        {"program:a=1&a=2", Map{{"a", "2"}}},
        {"program:t=a%20b&u=x=y", Map{{"t", "a%20b"}, {"u", "x=y"}}}, // nothing decoded
        {"program:", Map{}},
        {"Program:song=12", std::nullopt},
        {"http://example.invalid/x", std::nullopt},
    };
    for (const Case& c : cases) {
        // A new report for each case, so the record holds this link alone.
        TestReport report;
        // Filled beforehand, so that the check shows the url is written for ordinary links as
        // well.
        VLString translated("unchanged");
        EXPECT_EQ(report.handleLink(VLString(c.url), translated), 0);
        if (c.parameters) {
            ASSERT_EQ(report.programLinks.size(), 1u) << c.url;
            EXPECT_EQ(report.programLinks[0], *c.parameters) << c.url;
            // "#" names the current page, so a view that follows the translated link does not
            // leave the report.
            EXPECT_EQ(translated, VLString("#"));
        } else {
            EXPECT_TRUE(report.programLinks.empty()) << c.url;
            EXPECT_EQ(translated, VLString(c.url));
        }
    }
}

TEST_F(HtmlReportTest, ReportFilesAreUtf8AndGoWithTheDocument)
{
    // Held by pointer, so that the test can destroy the document midway and look at the folder
    // afterwards.
    auto report = std::make_unique<TestReport>();
    report->reportTitle = VLString(u"Lieder \u03A9");
    // One character from Latin-1, which becomes a named entity, and one beyond it, which must
    // reach the file as the UTF-8 bytes D0 96.
    report->body = [](TestReport& r) {
        r.bodyBegin();
        r.p(VLString(u"\u00E9 \u0416"));
        return VL_STATUS_SUCCESS;
    };
    ASSERT_TRUE(report->OnNewDocument());
    const QString first = toQString(report->GetPathName());
    EXPECT_TRUE(QFileInfo(first).fileName().startsWith(QStringLiteral("report")));
    EXPECT_TRUE(first.endsWith(QStringLiteral(".vlrpt")));
    EXPECT_EQ(report->GetTitle(), VLString(u"Lieder \u03A9"));
    QFile file(first);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    EXPECT_TRUE(bytes.contains("<p>&eacute; \xD0\x96</p>")) << bytes.constData();
    EXPECT_TRUE(bytes.contains("<title>Lieder \xCE\xA9</title>"));
    // The file is read while the document still exists, so the end of the report must have been
    // written out by the time OnNewDocument() returns.
    EXPECT_TRUE(bytes.endsWith("</body>\n</html>\n"));

    // A second new document takes a new name; both are removed with the document.
    ASSERT_TRUE(report->OnNewDocument());
    EXPECT_NE(toQString(report->GetPathName()), first);
    EXPECT_EQ(report->temporaryFiles().size(), 2);
    // The folder is counted too, so the document's own list is checked against the files that
    // really exist.
    EXPECT_EQ(filesInFolder().size(), 2);
    report.reset();
    EXPECT_TRUE(filesInFolder().isEmpty()) << filesInFolder().join(u' ').toStdString();
}

TEST_F(HtmlReportTest, FailedGenerateIsReportedAndItsFileStillRemoved)
{
    auto report = std::make_unique<TestReport>();
    report->body = [](TestReport& r) {
        r.bodyBegin();
        r.p(VLString("half"));
        return vl_status(VL_STATUS_CLOSED); // stops with the report file open
    };
    EXPECT_FALSE(report->OnNewDocument());
    // The unfinished file must be on the list already, since the list is how the document knows
    // what it has made.
    EXPECT_EQ(report->temporaryFiles().size(), 1);

    // refresh says what generate said.
    report->body = [](TestReport&) { return VL_STATUS_SUCCESS; };
    ASSERT_TRUE(report->OnNewDocument());
    EXPECT_EQ(report->refresh(), VL_STATUS_SUCCESS);
    report->body = [](TestReport&) { return vl_status(VL_STATUS_CLOSED); };
    // The status itself must come through, where OnNewDocument() gives only success or failure.
    EXPECT_EQ(report->refresh(), vl_status(VL_STATUS_CLOSED));
    report.reset();
    // Covers the half-written file of the first attempt as well as those made afterwards.
    EXPECT_TRUE(filesInFolder().isEmpty()) << filesInFolder().join(u' ').toStdString();
}

// The view's page position of the first anchor whose href is href.
QPoint anchorPoint(HtmlReportView& view, const QString& href)
{
    // A Qt text document has no link objects: a link is a run of text whose character format is an
    // anchor, so each fragment of each block is examined.
    for (QTextBlock block = view.document()->begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (fragment.charFormat().isAnchor() && fragment.charFormat().anchorHref() == href) {
                QTextCursor cursor(view.document());
                // One character into the link, so that the point lies on its text and not at its
                // edge. cursorRect() gives viewport coordinates, which is why the clicks are sent
                // to the viewport.
                cursor.setPosition(fragment.position() + 1);
                return view.cursorRect(cursor).center();
            }
        }
    }
    // Means not found; a caller can tell by the negative x.
    return QPoint(-1, -1);
}

// The targets in document order. A link whose text changes format midway is made of several
// fragments and would be listed once for each.
QStringList anchors(HtmlReportView& view)
{
    QStringList out;
    for (QTextBlock block = view.document()->begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            if (it.fragment().charFormat().isAnchor())
                out << it.fragment().charFormat().anchorHref();
        }
    }
    return out;
}

TEST_F(HtmlReportTest, ViewShowsEscapedTitlesAndHandsProgramLinksToTheDocument)
{
    const QString other = m_folder.filePath(QStringLiteral("other.html"));
    {
        // The inner block closes the file, so the page is completely written before the view loads
        // it.
        QFile page(other);
        ASSERT_TRUE(page.open(QIODevice::WriteOnly));
        page.write("<html><body><p>Other page</p></body></html>");
    }
    // Left unescaped, this text would close a quoted attribute and its tag and then open a program
    // link of its own.
    const VLString injected("\"><a href=\"program:x=1\">");
    TestReport report;
    report.body = [&](TestReport& r) {
        r.bodyBegin();
        r.h1(injected);
        r.tableBegin();
        r.tableRowBegin();
        r.td(injected);
        r.tableCellBegin();
        // htmlPut() is given finished markup, so here the escaping rests on span(), for the class
        // attribute as well as the text.
        r.htmlPut(HtmlReportDoc::span(injected, injected));
        r.tableCellEnd();
        r.tableRowEnd();
        r.tableEnd();
        // In the source "&amp;" stands for "&", so the view's link reads
        // "song=12&mode=edit&t=a%41b". "%41" is an encoded "A" and must arrive still encoded.
        r.htmlSection(VLString("a"), VLString("href=\"program:song=12&amp;mode=edit&amp;t=a%41b\""),
                      VLString("Edit song"));
        r.htmlSection(VLString("a"), VLString("href=\"") + toVLString(QUrl::fromLocalFile(other).toString()) + VLString("\""),
                      VLString("Other"));
        return VL_STATUS_SUCCESS;
    };
    ASSERT_TRUE(report.OnNewDocument());

    HtmlReportView view;
    view.attachDocument(&report);
    // The view is given a size and shown, so that the links have places that can be clicked.
    view.resize(600, 400);
    view.show();
    view.OnInitialUpdate();
    EXPECT_EQ(view.contextMenuPolicy(), Qt::NoContextMenu);
    EXPECT_TRUE(view.toPlainText().contains(toQString(injected)));
    // The title shows as written; the only links are the report's own.
    EXPECT_EQ(anchors(view), (QStringList{QStringLiteral("program:song=12&mode=edit&t=a%41b"),
                                          QUrl::fromLocalFile(other).toString()}));

    const QUrl reportUrl = view.source();
    const QPoint edit = anchorPoint(view, QStringLiteral("program:song=12&mode=edit&t=a%41b"));
    // Stops here if the link was not found, as a click at (-1, -1) would only lead to a confusing
    // failure later.
    ASSERT_GE(edit.x(), 0);
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, edit);
    ASSERT_EQ(report.programLinks.size(), 1u);
    // The link as written: not decoded on its way through the browser.
    EXPECT_EQ(report.programLinks[0],
              (std::map<std::string, std::string>{{"song", "12"}, {"mode", "edit"}, {"t", "a%41b"}}));
    EXPECT_EQ(view.source(), reportUrl); // "#" stays on the page

    // A local file is shown in the view.
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, anchorPoint(view, QUrl::fromLocalFile(other).toString()));
    // An ordinary link is left untranslated by the document, so the view itself loads the page.
    EXPECT_EQ(view.source(), QUrl::fromLocalFile(other));
    EXPECT_TRUE(view.toPlainText().contains(QStringLiteral("Other page")));

    // refresh brings the report back into its views.
    report.reportTitle = VLString("Refreshed");
    report.body = [](TestReport& r) {
        r.bodyBegin();
        r.h1(VLString("Refreshed body"));
        return VL_STATUS_SUCCESS;
    };
    // The view is still on the other page here, so refresh() has to load the report again and not
    // merely redraw what is shown.
    EXPECT_EQ(report.refresh(), VL_STATUS_SUCCESS);
    EXPECT_TRUE(view.toPlainText().contains(QStringLiteral("Refreshed body")));
}

TEST_F(HtmlReportTest, ViewOutlivesItsDocumentAndDocumentItsView)
{
    auto report = std::make_unique<TestReport>();
    auto view = std::make_unique<HtmlReportView>();
    view->attachDocument(report.get());
    // Attaching links both sides: the document lists the view, and the view knows its document.
    EXPECT_EQ(report->views().size(), 1u);
    view.reset();
    // A view that is destroyed takes itself off the document's list, so a later refresh() does not
    // reach a deleted view.
    EXPECT_TRUE(report->views().empty());
    view = std::make_unique<HtmlReportView>();
    view->attachDocument(report.get());
    report.reset();
    // A document that is destroyed clears the pointer in its views, so they can tell that it is
    // gone.
    EXPECT_EQ(view->GetDocument(), nullptr);
    view->followLink(QStringLiteral("#")); // without a document: nothing to do, no crash
}

TEST_F(HtmlReportTest, PrintsToPdfWithItsTitle)
{
    TestReport report;
    report.reportTitle = VLString("Songbook Report");
    report.body = [](TestReport& r) {
        r.bodyBegin();
        // The title is already set when the body runs, because generate() calls reportBegin()
        // first.
        r.h1(r.getReportTitle());
        r.p(VLString("Amazing grace"));
        return VL_STATUS_SUCCESS;
    };
    ASSERT_TRUE(report.OnNewDocument());
    HtmlReportView view;
    view.attachDocument(&report);
    view.OnInitialUpdate();

    const QString pdf = m_folder.filePath(QStringLiteral("report.pdf"));
    {
        // The printer lives only in this block, so it has finished with the file before the PDF is
        // opened for reading.
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        view.printReport(&printer);
    }
    QPdfDocument document;
    ASSERT_EQ(document.load(pdf), QPdfDocument::Error::None);
    ASSERT_GE(document.pageCount(), 1);
    // Pages are counted from 0. Both the heading and the paragraph are expected on the first one.
    const QString text = document.getAllText(0).text();
    EXPECT_TRUE(text.contains(QStringLiteral("Songbook Report"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Amazing grace")));
}

} // namespace
