// Printer selection saved in a private registry, and direct printing into PDF files through a
// backend that makes PDF printers: the state table, the text cursor, the print rectangle and a
// printer closed with a page open and opened again.
#include <cstdlib>
#include <map>

#include <QPdfDocument>
#include <QPrinter>
#include <QTemporaryDir>

#include <Trellis/printrect.h>
#include <Trellis/xenumprinters.h>
#include <Trellis/xprinter.h>
#include <desktop/testing/qtapptest.h>

namespace {

using vell::VLString;

// Selection tests run XEnumPrinters on a fixed printer list and a registry key that is wiped
// first; printing tests run XPrinter on a factory of PDF printers, so neither needs a spooler.
// Each open of a known name gets its own numbered file, and the tests read that file back with
// QPdfDocument once the printer is closed, checking the print itself and not just return values.
// The registry directory has to be in the environment before the first registry call, which SetUp
// sees to.
void usePrivateRegistry()
{
    if (const char* set = std::getenv("VL_REGISTRY_DIR"); set && *set)
        return;
    // mkdtemp writes the chosen name over the X's, so this has to be a writable array and not a
    // pointer to a literal. setenv copies the text, so the array may end with the function.
    char pattern[] = "/tmp/trellis-registryXXXXXX";
    ::setenv("VL_REGISTRY_DIR", ::mkdtemp(pattern), 1);
}

const VLString kNonAscii("Bürodrucker Süd");

std::vector<XPrinterInfo> twoPrinters()
{
    return {XPrinterInfo(VLString("Office"), VLString("Hall"), VLString(), VLString("ipp://office")),
            XPrinterInfo(kNonAscii, VLString(), VLString(), VLString("ipp://büro"))};
}

class PrinterSelections : public desktop::testing::QtAppTest {
protected:
    void SetUp() override
    {
        usePrivateRegistry();
        // With a directory kept between runs the key may hold an earlier selection, and the first
        // restore below has to find nothing.
        vl_registry_removeKey(VL_REGISTRY_HIVE_USER, key);
    }
    const VLString key{"Software/TrellisTest/Printer"};
};

TEST_F(PrinterSelections, SavesAndRestoresAndWarnsOnceWhenThePrinterIsGone)
{
    XEnumPrinters printers(twoPrinters);
    std::vector<VLString> warnings;
    printers.setWarningSink([&](const VLString& text) { warnings.push_back(text); });
    ASSERT_EQ(printers.GetPrinterCount(), 2);
    EXPECT_EQ(printers.GetPrinterInfo(2), nullptr);
    EXPECT_EQ(printers.GetPrinterInfo(-1), nullptr);

    PrinterSelection selection;
    // Nothing saved: false, silent.
    EXPECT_FALSE(printers.RestorePrinterSelection(selection, key, VL_REGISTRY_HIVE_USER));
    // An empty selection can be neither saved nor turned, and index 5 is refused in a list of two.
    EXPECT_FALSE(XEnumPrinters::SavePrinterSelection(selection, key, VL_REGISTRY_HIVE_USER));
    EXPECT_FALSE(XEnumPrinters::SetPrintOrientation(selection, 2));
    EXPECT_FALSE(printers.SetNewPrinter(selection, 5));

    ASSERT_TRUE(printers.SetNewPrinter(selection, 1));
    // A printer is chosen now, so this refusal is about the value 3, where the earlier one for 2
    // was about the missing printer.
    EXPECT_FALSE(XEnumPrinters::SetPrintOrientation(selection, 3));
    EXPECT_TRUE(XEnumPrinters::SetPrintOrientation(selection, 2));
    EXPECT_TRUE(XEnumPrinters::SavePrinterSelection(selection, key, VL_REGISTRY_HIVE_USER));
    // Despite its name the entry holds the orientation number, 2 here, not a yes or no flag.
    EXPECT_EQ(vl_registry_getInteger(VL_REGISTRY_HIVE_USER, key, VLString("Landscape")), 2);
    EXPECT_EQ(vl_registry_getString(VL_REGISTRY_HIVE_USER, key, VLString("Spooler")), VLString(kPrinterDriverTag));

    PrinterSelection restored;
    ASSERT_TRUE(printers.RestorePrinterSelection(restored, key, VL_REGISTRY_HIVE_USER));
    EXPECT_EQ(restored.name, kNonAscii);
    EXPECT_EQ(restored.port, VLString("ipp://büro"));
    EXPECT_EQ(restored.orientation, 2);
    EXPECT_TRUE(warnings.empty());

    // The printer is gone: one warning, the selection untouched.
    XEnumPrinters none([] { return std::vector<XPrinterInfo>(); });
    none.setWarningSink([&](const VLString& text) { warnings.push_back(text); });
    PrinterSelection untouched;
    EXPECT_FALSE(none.RestorePrinterSelection(untouched, key, VL_REGISTRY_HIVE_USER));
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_TRUE(warnings[0].contains(VLString("preferred")));
    EXPECT_FALSE(untouched.isValid());
}

/* Makes PDF printers named in the temporary folder; other names are unknown. */
struct PdfPrinters {
    // Deletes the PDFs with the struct, so a test declares the struct before its XPrinter: locals
    // die in reverse order and the printer goes first.
    QTemporaryDir dir;
    std::map<std::u16string, int> opened;
    XPrinter::Backend backend()
    {
        return [this](const VLString& name) -> std::unique_ptr<QPrinter> {
            if (name != VLString("Office") && name != kNonAscii)
                return nullptr;
            auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
            printer->setOutputFormat(QPrinter::PdfFormat);
            // The count goes up before use: Office gives Office-1.pdf, then Office-2.pdf. Refused
            // names have already returned and use up no number.
            const int n = ++opened[name.utf16()];
            printer->setOutputFileName(
                dir.filePath(QString::fromStdU16String(name.utf16()) + QStringLiteral("-%1.pdf").arg(n)));
            return printer;
        };
    }
    QString file(const VLString& name, int n) const
    {
        // Has to build the same name as the backend above, or the tests would look for files that
        // were not written.
        return dir.filePath(QString::fromStdU16String(name.utf16()) + QStringLiteral("-%1.pdf").arg(n));
    }
};

class DirectPrinting : public desktop::testing::QtAppTest {};

TEST_F(DirectPrinting, CallsAnswerByState)
{
    PdfPrinters pdf;
    XPrinter printer(pdf.backend());
    EXPECT_EQ(printer.open(VLString("Nowhere"), 1), kPrinterNotFound);
    EXPECT_FALSE(printer.isOpen());
    struct Step {
        const char* call;
        bool expected;
    };
    const Step closed[] = {{"startDoc", false}, {"startPage", false}, {"endPage", false}, {"endDoc", false}};
    // Without a document the first three calls fail. After startDoc a second one is refused, and
    // so is endPage until a page starts. Page one is started and ended; page two is still open
    // when endDoc succeeds, so endDoc has to finish it too, which gives the two pages counted
    // below. The last endDoc finds no document.
    const Step open[] = {{"startPage", false}, {"endPage", false},  {"endDoc", false},   {"startDoc", true},
                         {"startDoc", false},  {"endPage", false},  {"startPage", true}, {"startPage", false},
                         {"endPage", true},    {"startPage", true}, {"endDoc", true},    {"endDoc", false}};
    auto run = [&](const Step& step) {
        const std::string call = step.call;
        if (call == "startDoc")
            return printer.startDoc(VLString("Song sheet"));
        if (call == "startPage")
            return printer.startPage();
        if (call == "endPage")
            return printer.endPage();
        return printer.endDoc();
    };
    for (const Step& step : closed)
        EXPECT_EQ(run(step), step.expected) << "closed: " << step.call;
    ASSERT_EQ(printer.open(VLString("Office"), 2), 0u);
    EXPECT_EQ(printer.open(VLString("Office"), 1), VL_STATUS_ALREADY_OPEN);
    EXPECT_TRUE(printer.isOpen());
    int i = 0;
    for (const Step& step : open)
        EXPECT_EQ(run(step), step.expected) << "open, step " << i++ << ": " << step.call;
    EXPECT_FALSE(printer.pageStarted());
    EXPECT_EQ(printer.escape(1, 0, nullptr, 0, nullptr), 0);
    EXPECT_EQ(printer.close(), 0u);
    EXPECT_FALSE(printer.isOpen());
    QPdfDocument document;
    ASSERT_EQ(document.load(pdf.file(VLString("Office"), 1)), QPdfDocument::Error::None);
    EXPECT_EQ(document.pageCount(), 2);
    EXPECT_GT(document.pagePointSize(0).width(), document.pagePointSize(0).height()) << "landscape";
}

TEST_F(DirectPrinting, TextMovesTheCursor)
{
    PdfPrinters pdf;
    XPrinter printer(pdf.backend());
    printer.setPageMargin(GMargin(10, 10, 10, 10));
    ASSERT_EQ(printer.open(kNonAscii, 1), 0u);
    ASSERT_TRUE(printer.startDoc(VLString("Text")));
    ASSERT_TRUE(printer.startPage());
    printer.setFont(VLString("Liberation Sans"), 11.0, 0, RGB(0, 0, 0));
    CRect rect;
    printer.getPrintRect(rect);
    EXPECT_GT(rect.Width(), 0);

    printer.putstring(VLString("a\r\nb"));
    // After a, the line feed and b, the cursor stands one line down, so y is the height of one
    // line. The checks below use multiples of it because the height in device units depends on
    // font and resolution.
    const int line = printer.cursor().y;
    EXPECT_GT(line, 0) << "a line feed starts a new line";
    EXPECT_GT(printer.cursor().x, 0);
    EXPECT_EQ(printer.lineHeight(), line);

    printer.putnl();
    EXPECT_EQ(printer.cursor(), CPoint(0, 2 * line));
    printer.putline(VLString("word\n\n"), 0);
    EXPECT_EQ(printer.cursor().y, 4 * line) << "two line feeds move down two lines";
    printer.putline(VLString(), 0);
    EXPECT_EQ(printer.cursor().y, 5 * line);
    printer.putnl();
    EXPECT_EQ(printer.cursor().y, 6 * line) << "an empty line is one blank high";
    EXPECT_EQ(printer.close(), 0u);

    QPdfDocument document;
    ASSERT_EQ(document.load(pdf.file(kNonAscii, 1)), QPdfDocument::Error::None);
    const QString text = document.getAllText(0).text();
    EXPECT_TRUE(text.contains(QStringLiteral("a"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("word"))) << text.toStdString();
}

TEST_F(DirectPrinting, CloseWithAPageOpenLetsTheReopenedPrinterPrint)
{
    PdfPrinters pdf;
    XPrinter printer(pdf.backend());
    ASSERT_EQ(printer.open(VLString("Office"), 1), 0u);
    ASSERT_TRUE(printer.startDoc(VLString("First")));
    ASSERT_TRUE(printer.startPage());
    printer.putline(VLString("first job"), 0);
    // Both flags must be down after this. A document still marked as started would make startDoc
    // refuse the second job, as in the state table above.
    EXPECT_EQ(printer.close(), 0u);
    EXPECT_FALSE(printer.docStarted());
    EXPECT_FALSE(printer.pageStarted());

    ASSERT_EQ(printer.open(VLString("Office"), 1), 0u);
    ASSERT_TRUE(printer.startDoc(VLString("Second")));
    ASSERT_TRUE(printer.startPage());
    printer.putline(VLString("second job"), 0);
    EXPECT_TRUE(printer.endDoc());
    printer.close();
    for (int n = 1; n <= 2; ++n) {
        QPdfDocument document;
        ASSERT_EQ(document.load(pdf.file(VLString("Office"), n)), QPdfDocument::Error::None) << n;
        EXPECT_TRUE(document.getAllText(0).text().contains(n == 1 ? QStringLiteral("first job")
                                                                  : QStringLiteral("second job")));
    }
}

TEST_F(DirectPrinting, PrintRectangleInsideTheMargins)
{
    // 25 mm at 600 dpi is 590 units; printable area offset by 100: 490 from its corner.
    const QRect paper(0, 0, 4960, 7016);
    const QRect printable(100, 100, 4960 - 200, 7016 - 200);
    // 25 x 600 / 25.4 is 590.55, cut to 590. The result counts from the printable corner: left is
    // 590 - 100 = 490, the right edge at 4960 - 590 = 4370 on paper becomes 4270, and the bottom
    // at 6426 becomes 6326.
    EXPECT_EQ(gPrintRect(GMargin(25, 25, 25, 25), 600, 600, paper, printable),
              CRect(490, 490, 4960 - 100 - 590, 7016 - 100 - 590));
}

} // namespace
