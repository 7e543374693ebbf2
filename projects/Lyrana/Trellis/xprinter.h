/* XPrinter: prints text straight to a named printer, without a view: open with an orientation,
 * documents and pages, a font, word-wrapped text and lines inside page margins in millimetres.
 * The first page starts the job on the printer; each later page is a new sheet. The printer
 * comes from a backend that tests replace with one writing PDF files.
 * open, close, startDoc, endDoc, startPage and endPage take the object's lock and may be called
 * from any thread; the text functions, setFont, getPrintRect and escape belong to the thread
 * that prints. */
#ifndef TRELLIS_XPRINTER_H
#define TRELLIS_XPRINTER_H

#include <functional>
#include <memory>
#include <mutex>

#include <Basalt/vl_status.h>
#include <desktop/dc.h>
#include <vellrt/vlstring.h>

#include "gfont.h"
#include "gpadding.h"
#include "xdc.h"

class QPainter;
class QPrinter;

/* open's answer when no printer has the name. */
inline constexpr unsigned kPrinterNotFound = 1801;

class XPrinter {
public:
    /* Makes the printer of a name, or null when there is none. */
    using Backend = std::function<std::unique_ptr<QPrinter>(const vell::VLString& name)>;

    /* Printers of the print system, at high resolution. */
    XPrinter();
    explicit XPrinter(Backend backend);
    virtual ~XPrinter();
    XPrinter(const XPrinter&) = delete;
    XPrinter& operator=(const XPrinter&) = delete;

    /* 0; VL_STATUS_ALREADY_OPEN when open; kPrinterNotFound for an unknown printer (nothing
     * stays open). Orientation 1 portrait, 2 landscape, else the printer's own. */
    virtual unsigned open(const vell::VLString& printer, int orientation);
    /* Ends an open page and document, then releases the printer; always 0. */
    virtual unsigned close();
    virtual bool isOpen() const;
    /* Each false outside its state or when the printer refuses. */
    virtual bool startDoc(const vell::VLString& name);
    /* Ends an open page first. */
    virtual bool endDoc();
    virtual bool startPage();
    virtual bool endPage();
    virtual void setFont(const vell::VLString& face, double points, int style, COLORREF color);
    virtual void getPrintRect(CRect& rect);
    /* Text at the left edge with XDC text flags; moves down once per trailing line feed (at
     * least once). */
    virtual void putline(const vell::VLString& text, unsigned flags);
    /* Flowing text: continues the current line, wrapping pieces that do not fit; line feeds
     * start new lines. */
    virtual void putstring(const vell::VLString& text);
    virtual void putnl();
    /* Driver escapes do not exist here: always 0 (unsupported). */
    virtual int escape(int escape, int inputSize, const char* input, int outputSize, char* output);

    void setPageMargin(const GMargin& margin) { m_margin = margin; }
    void getPageMargin(GMargin& margin) const { margin = m_margin; }
    CDC& getCDC() { return m_cdc; }
    XDC& getDC() { return m_xdc; }
    bool docStarted() const;
    bool pageStarted() const;
    /* The print cursor: x, y from the print rectangle's corner; the current line's height. */
    CPoint cursor() const { return CPoint(m_x, m_y); }
    int lineHeight() const { return m_lineHeight; }

private:
    void endPageLocked();
    void endDocLocked();
    CSize blankLine();

    mutable std::mutex m_mutex;
    Backend m_backend;
    vell::VLString m_name;
    std::unique_ptr<QPrinter> m_printer;
    std::unique_ptr<QPainter> m_painter;
    vell::VLString m_docName;
    bool m_docStarted = false;
    bool m_pageStarted = false;
    int m_pagesInDoc = 0;
    GMargin m_margin;
    GFont m_font;
    CDC m_cdc;
    XDC m_xdc;
    int m_x = 0;
    int m_y = 0;
    int m_lineHeight = 0;
    CRect m_printRect;
};

#endif
