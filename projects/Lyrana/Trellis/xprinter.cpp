// XPrinter: direct text printing on a named printer.
#include "xprinter.h"

#include <algorithm>

#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>

#include "printrect.h"

namespace {

// Prints text through one QPainter that lives as long as a document's pages. The calls build on
// each other: open gets the printer, startDoc names the job, the first startPage begins the
// painter and attaches it to m_cdc, and the text functions measure and draw through m_xdc on top
// of that. Later pages keep the painter and ask the printer for a new sheet. The text functions
// share a cursor counted from the corner of the stored print rectangle, and startPage resets it.
std::unique_ptr<QPrinter> systemPrinter(const vell::VLString& name)
{
    const QPrinterInfo info = QPrinterInfo::printerInfo(QString::fromStdU16String(name.utf16()));
    if (info.isNull())
        return nullptr;
    return std::make_unique<QPrinter>(info, QPrinter::HighResolution);
}

} // namespace

XPrinter::XPrinter() : XPrinter(systemPrinter)
{
}

// m_cdc is declared before m_xdc in the class, so it is already built when m_xdc receives its
// address.
XPrinter::XPrinter(Backend backend) : m_backend(std::move(backend)), m_xdc(&m_cdc)
{
}

XPrinter::~XPrinter()
{
    // Inside a destructor a virtual call runs this class's own close, not an override in a derived
    // class.
    close();
}

unsigned XPrinter::open(const vell::VLString& printer, int orientation)
{
    std::lock_guard lock(m_mutex);
    if (m_printer)
        return VL_STATUS_ALREADY_OPEN;
    std::unique_ptr<QPrinter> made = m_backend ? m_backend(printer) : nullptr;
    if (!made)
        return kPrinterNotFound;
    if (orientation == 1 || orientation == 2)
        made->setPageOrientation(orientation == 2 ? QPageLayout::Landscape : QPageLayout::Portrait);
    m_printer = std::move(made);
    m_name = printer;
    m_printRect = gPrinterPrintRect(m_margin, *m_printer);
    return 0;
}

// Only marks the page as ended; the sheet itself changes at the next newPage or when the painter
// ends. The caller holds m_mutex.
void XPrinter::endPageLocked()
{
    m_pageStarted = false;
}

// The caller holds m_mutex. It is not recursive, so close and endDoc must use this and not each
// other.
void XPrinter::endDocLocked()
{
    if (m_pageStarted)
        endPageLocked();
    if (m_painter) {
        // Detached first, so m_cdc never points at a painter that is gone.
        m_cdc.Detach();
        m_painter->end();
        m_painter.reset();
    }
    m_docStarted = false;
    m_docName = vell::VLString();
    m_pagesInDoc = 0;
}

unsigned XPrinter::close()
{
    std::lock_guard lock(m_mutex);
    // A job left open would keep the printer busy and make a reopened printer refuse to print.
    if (m_docStarted)
        endDocLocked();
    // Released only after endDocLocked, because the painter draws on this printer and has to end
    // before it.
    m_printer.reset();
    m_name = vell::VLString();
    return 0;
}

bool XPrinter::isOpen() const
{
    std::lock_guard lock(m_mutex);
    return bool(m_printer);
}

bool XPrinter::docStarted() const
{
    std::lock_guard lock(m_mutex);
    return m_docStarted;
}

bool XPrinter::pageStarted() const
{
    std::lock_guard lock(m_mutex);
    return m_pageStarted;
}

bool XPrinter::startDoc(const vell::VLString& name)
{
    std::lock_guard lock(m_mutex);
    if (!m_printer || m_docStarted)
        return false;
    m_printer->setDocName(QString::fromStdU16String(name.utf16()));
    m_docName = name;
    m_docStarted = true;
    m_pagesInDoc = 0;
    return true;
}

bool XPrinter::endDoc()
{
    std::lock_guard lock(m_mutex);
    if (!m_printer || !m_docStarted)
        return false;
    // Read before endDocLocked destroys the painter. A document without pages has no painter and
    // counts as a success.
    const bool painted = !m_painter || m_painter->isActive();
    endDocLocked();
    return painted;
}

bool XPrinter::startPage()
{
    std::lock_guard lock(m_mutex);
    if (!m_printer || !m_docStarted || m_pageStarted)
        return false;
    if (m_pagesInDoc == 0) {
        // Beginning to paint starts the job and its first sheet.
        auto painter = std::make_unique<QPainter>();
        // On failure m_pagesInDoc stays 0, so another startPage tries to begin the job again.
        if (!painter->begin(m_printer.get()))
            return false;
        m_painter = std::move(painter);
        m_cdc.Attach(m_painter.get());
    } else if (!m_printer->newPage()) {
        return false;
    }
    ++m_pagesInDoc;
    m_pageStarted = true;
    // Worked out again so that a margin set since open or the last page counts from here on; the
    // text functions use this stored rectangle.
    m_printRect = gPrinterPrintRect(m_margin, *m_printer);
    m_x = m_y = m_lineHeight = 0;
    return true;
}

bool XPrinter::endPage()
{
    std::lock_guard lock(m_mutex);
    if (!m_printer || !m_pageStarted)
        return false;
    endPageLocked();
    return true;
}

void XPrinter::setFont(const vell::VLString& face, double points, int style, COLORREF color)
{
    m_font = GFont(face, points, style, color);
}

void XPrinter::getPrintRect(CRect& rect)
{
    rect = m_printer ? gPrinterPrintRect(m_margin, *m_printer) : CRect();
}

CSize XPrinter::blankLine()
{
    return m_xdc.getTextExtent(vell::VLString(" "), m_printRect.Width(), 0);
}

void XPrinter::putnl()
{
    // Nothing was printed on this line, so it gets the height of a space in the font now selected.
    if (m_lineHeight == 0)
        m_lineHeight = blankLine().cy;
    m_y += m_lineHeight;
    m_x = 0;
    m_lineHeight = 0;
}

void XPrinter::putstring(const vell::VLString& text)
{
    if (!m_painter)
        return;
    m_font.select(&m_xdc);
    vell::VLString plain = text;
    // Without carriage returns, "\r\n" ends a line just as "\n" does.
    plain.replace(vell::VLString("\r"), vell::VLString());
    bool first = true;
    for (const vell::VLString& piece : plain.split(vell::VLString("\n"), true)) {
        if (!first)
            putnl();
        first = false;
        const int width = m_printRect.Width();
        // With a width of 1000 and m_x at 700, a piece 400 wide exceeds the 300 left and starts on
        // a new line.
        if (m_xdc.getTextExtent(piece, width, 0).cx > width - m_x)
            putnl();
        // Measured again because putnl may have set m_x back to 0, which changes the room left.
        const CSize size = m_xdc.getTextExtent(piece, width - m_x, 0);
        CRect box(m_printRect.left + m_x, m_printRect.top + m_y, m_printRect.right, m_printRect.top + m_y + size.cy);
        m_xdc.draw(piece, box, 0);
        m_x += size.cx;
        // The tallest piece sets the line's height, so pieces in different fonts do not run into
        // the next line.
        m_lineHeight = std::max(m_lineHeight, int(size.cy));
    }
}

void XPrinter::putline(const vell::VLString& text, unsigned flags)
{
    if (!m_painter)
        return;
    m_font.select(&m_xdc);
    vell::VLString rest = text;
    int feeds = 0;
    // "a\n\n" leaves "a" with two feeds; "a" alone has none and is raised to one below.
    while (rest.endsWith(vell::VLString("\n"))) {
        rest = rest.left(rest.length() - 1);
        ++feeds;
    }
    feeds = std::max(feeds, 1);
    int height = 0;
    if (!rest.isEmpty()) {
        height = m_xdc.getTextExtent(rest, m_printRect.Width(), flags).cy;
        CRect box(m_printRect.left, m_printRect.top + m_y, m_printRect.right, m_printRect.top + m_y + height);
        m_xdc.draw(rest, box, flags);
    } else {
        height = m_xdc.getTextExtent(vell::VLString(" "), m_printRect.Width(), flags).cy;
    }
    m_y += feeds * height;
}

int XPrinter::escape(int, int, const char*, int, char*)
{
    return 0;
}
