/* HtmlReportDoc: a report written as an HTML 4.01 page into a temporary ".vlrpt" file (and, on
 * request, into a text buffer), shown by HtmlReportView. A program derives from it and writes
 * its report in generate() with the writer functions; links beginning with "program:" are
 * commands, parsed into a key/value map and handed to handleProgramLink. Outside text goes in
 * through the escaping writers (putString, the element writers without raw, span); the raw
 * forms take ready markup. The document lists its views itself. Window thread only. */
#ifndef TRELLIS_REPORTS_HTMLREPORTDOC_H
#define TRELLIS_REPORTS_HTMLREPORTDOC_H

#include <vector>

#include <Basalt/vl_status.h>
#include <desktop/wintypes.h>
#include <vellrt/vlfile.h>
#include <vellrt/vlstring.h>
#include <vellrt/vlstringarray.h>

class HtmlReportView;

/* Output bits of reportBegin. */
inline constexpr int HTMLREPORT_TO_FILE = 1;
inline constexpr int HTMLREPORT_TO_BUFFER = 2;

class HtmlReportDoc {
public:
    HtmlReportDoc(const HtmlReportDoc&) = delete;
    HtmlReportDoc& operator=(const HtmlReportDoc&) = delete;
    /* Detaches the views and removes every temporary report file the document has used. */
    virtual ~HtmlReportDoc();

    /* The title, and the default file name (the title when fileName is empty); the document
     * title becomes the title with every line break written " - ". */
    virtual void setReportTitle(const vell::VLString& title, const vell::VLString& fileName);
    virtual vell::VLString getReportTitle() { return m_title; }
    virtual vell::VLString getReportDefaultFilename() { return m_defaultFileName; }
    virtual void setDocumentFlags(unsigned flags) { m_documentFlags = flags; }
    virtual unsigned getDocumentFlags() const { return m_documentFlags; }
    /* Stores the flags, then asks generateReportTitle for a title that matches them. */
    virtual void setReportFlags(unsigned flags);
    virtual unsigned getReportFlags() const { return m_reportFlags; }
    virtual vl_status load(const vell::VLString& path);
    virtual vl_status save(const vell::VLString& path);
    /* Writes the report; 0 on success. The base writes nothing. */
    virtual vl_status generate();
    virtual void generateReportTitle() {}
    /* Called by reportBegin inside the head, after the title: write style sheets here. */
    virtual void generateStyles() {}
    /* Generates the report again and reloads every view; the status of generate. */
    virtual vl_status refresh();
    /* A "program:" link's parameters; url receives where the view goes next. The base sends it
     * nowhere ("#") and returns 0. */
    virtual int handleProgramLink(vell::VLStringAssocArray& parameters, vell::VLString& url);
    /* Translates a link the user followed: "program:" links (exact case) are split at "&"
     * into key=value pairs (nothing is decoded; pieces without a key or "=" are dropped) and
     * passed to handleProgramLink; any other link is kept as it is. */
    virtual int handleLink(const vell::VLString& url, vell::VLString& translated);

    /* Takes a new temporary file name ("report*.vlrpt"), records it, and generates the report
     * into it; false when no name could be made or generate failed. */
    virtual bool OnNewDocument();

    /* The document title and the current report file (where the views go). */
    const vell::VLString& GetTitle() const noexcept { return m_docTitle; }
    void SetTitle(const vell::VLString& title) { m_docTitle = title; }
    const vell::VLString& GetPathName() const noexcept { return m_currentFile; }
    /* Every temporary file the document has used, each removed with the document. */
    const vell::VLStringArray& temporaryFiles() const noexcept { return m_tempFiles; }
    const std::vector<HtmlReportView*>& views() const noexcept { return m_views; }

    // Writers. Each text goes to the report file while output bit 1 is set and the file is
    // open, and to the text buffer while bit 2 is set.
    void reportBegin(const vell::VLString& title, int outputFlags);
    /* Ends the document and closes the report file; the status of committing it. */
    vl_status reportEnd();
    void bodyBegin(const vell::VLString& cls = {}, const vell::VLString& id = {}, const vell::VLString& style = {});
    void bodyEnd();
    void tableBegin(const vell::VLString& cls = {}, const vell::VLString& id = {}, const vell::VLString& style = {});
    void tableEnd();
    void tableRowBegin(const vell::VLString& cls = {}, const vell::VLString& id = {},
                       const vell::VLString& style = {});
    void tableRowEnd();
    void tableCellBegin(const vell::VLString& cls = {}, const vell::VLString& id = {},
                        const vell::VLString& style = {});
    void tableCellEnd();
    void tableCell(const vell::VLString& text, const vell::VLString& cls = {}, const vell::VLString& id = {},
                   const vell::VLString& style = {}, bool newline = true, bool raw = false);

#define TRELLIS_REPORT_ELEMENT(name)                                                                        \
    void name(const vell::VLString& text, const vell::VLString& cls = {}, const vell::VLString& id = {},    \
              const vell::VLString& style = {}, bool newline = true, bool raw = false,                       \
              const vell::VLString& extra = {})
    TRELLIS_REPORT_ELEMENT(h1);
    TRELLIS_REPORT_ELEMENT(h2);
    TRELLIS_REPORT_ELEMENT(h3);
    TRELLIS_REPORT_ELEMENT(h4);
    TRELLIS_REPORT_ELEMENT(h5);
    TRELLIS_REPORT_ELEMENT(h6);
    TRELLIS_REPORT_ELEMENT(td);
    TRELLIS_REPORT_ELEMENT(th);
    TRELLIS_REPORT_ELEMENT(p);
#undef TRELLIS_REPORT_ELEMENT

    void tdSpanCols(int columns, const vell::VLString& text, const vell::VLString& cls = {},
                    const vell::VLString& id = {}, const vell::VLString& style = {}, bool newline = true,
                    bool raw = false, const vell::VLString& extra = {});
    void thSpanCols(int columns, const vell::VLString& text, const vell::VLString& cls = {},
                    const vell::VLString& id = {}, const vell::VLString& style = {}, bool newline = true,
                    bool raw = false, const vell::VLString& extra = {});
    /* One element: opening tag, content (escaped unless raw), closing tag. */
    void htmlSection(const vell::VLString& tag, const vell::VLString& cls, const vell::VLString& id,
                     const vell::VLString& style, const vell::VLString& content, bool newline = true,
                     bool raw = false, const vell::VLString& extra = {});
    /* The same with a ready attribute text (written as it is). */
    void htmlSection(const vell::VLString& tag, const vell::VLString& attributes, const vell::VLString& content,
                     bool newline = true, bool raw = false);
    /* "<tag", a blank and the ready attribute text when not empty, ">". */
    void htmlBegin(const vell::VLString& tag, const vell::VLString& attributes, bool newline);
    /* An opening tag whose class, id and style values are escaped, each after a blank (so two
     * blanks follow the tag name), then the ready extra attribute text after a blank (one
     * blank in all when there are only extra attributes). */
    void htmlBegin(const vell::VLString& tag, const vell::VLString& cls, const vell::VLString& id,
                   const vell::VLString& style, bool newline, const vell::VLString& extra = {});
    void htmlEnd(const vell::VLString& tag, bool newline = true);
    /* Ready markup, unchanged. */
    void htmlPut(const vell::VLString& text);
    /* Text, escaped by fixString. */
    void putString(const vell::VLString& text);
    void cssBegin(const vell::VLString& selector);
    void cssPut(const vell::VLString& declaration);
    void cssEnd();

    /* The text escaped for HTML: "&", the pound sign, the double quote, the apostrophe, "<",
     * ">", curly single quotes, the en dash (a plain "-"), U+00A1 to U+00FF by their named
     * entities except the soft hyphen (U+00A0 is not in that range and stays too), and line
     * breaks ("\r\n" or "\n") as "<br>"; a lone "\r" and everything else pass unchanged. */
    static vell::VLString fixString(const vell::VLString& text);
    /* A span around text; text and attribute values are escaped. */
    static vell::VLString span(const vell::VLString& text, const vell::VLString& cls = {},
                               const vell::VLString& id = {}, const vell::VLString& style = {});
    /* A span around ready markup (attribute values are still escaped). */
    static vell::VLString spanRaw(const vell::VLString& html, const vell::VLString& cls = {},
                                  const vell::VLString& id = {}, const vell::VLString& style = {});
    /* span with the style "color: #rrggbb". */
    static vell::VLString spanColor(const vell::VLString& text, COLORREF color);
    static vell::VLString spanColorRaw(const vell::VLString& html, COLORREF color);

    /* The text buffer, emptied when clear is true. */
    vell::VLString getTextOutput(bool clear);
    void clearTextOutput() { m_textBuffer.clear(); }
    /* Returns the buffer and empties it, then turns collecting (output bit 2) on or off. */
    vell::VLString saveOutput(bool collect);
    int outputFlags() const noexcept { return m_outputFlags; }

    /* Views call these as they attach and go. */
    void addView(HtmlReportView* view);
    void removeView(HtmlReportView* view);

protected:
    explicit HtmlReportDoc(unsigned documentFlags = 0, unsigned reportFlags = 0);

private:
    void write(const vell::VLString& text);
    void element(const vell::VLString& tag, const vell::VLString& cls, const vell::VLString& id,
                 const vell::VLString& style, const vell::VLString& content, bool newline, bool raw,
                 const vell::VLString& extra);
    /* generate(), then the report file is committed when it succeeded and dropped when not. */
    vl_status runGenerate();

    unsigned m_documentFlags = 0;
    unsigned m_reportFlags = 0;
    vell::VLString m_title;
    vell::VLString m_defaultFileName;
    vell::VLStringArray m_tempFiles;
    vell::VLString m_currentFile;
    vell::VLTextFile m_reportFile;
    int m_outputFlags = 0;
    vell::VLString m_textBuffer;
    vell::VLString m_docTitle;
    std::vector<HtmlReportView*> m_views;
};

#endif
