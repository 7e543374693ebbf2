// HtmlReportDoc: the report file and buffer, the document's life, links and titles.
#include "htmlreportdoc.h"

#include <algorithm>

#include <vellrt/vltempfile.h>

#include "htmlreportview.h"

using vell::VLString;

// Produces an HTML report into a temporary file, a text buffer or both, and keeps the attached
// views in step with it. OnNewDocument picks the file and runs generate through runGenerate;
// report code brackets its output with reportBegin and reportEnd, and write sends each piece to
// the targets set in m_outputFlags. A failed run discards the open file instead of committing it.
// The document also translates clicked links and removes its temporary files when it is destroyed.
HtmlReportDoc::HtmlReportDoc(unsigned documentFlags, unsigned reportFlags)
    : m_documentFlags(documentFlags), m_reportFlags(reportFlags)
{
}

HtmlReportDoc::~HtmlReportDoc()
{
    // The loop walks m_views itself, so detachDocument must not add or remove views here.
    for (HtmlReportView* view : m_views)
        view->detachDocument();
    // An unfinished report must not be committed after its file was removed.
    m_reportFile.discard();
    for (const VLString& file : m_tempFiles)
        vell::VLFile::remove(file);
}

void HtmlReportDoc::setReportTitle(const VLString& title, const VLString& fileName)
{
    m_title = title;
    // An empty file name falls back to the title. The document title is the title on one line:
    // "Totals" and "May" on two lines become "Totals - May".
    m_defaultFileName = fileName.isEmpty() ? title : fileName;
    VLString shown = title;
    m_docTitle = shown.replace(VLString("\n"), VLString(" - "));
}

void HtmlReportDoc::setReportFlags(unsigned flags)
{
    m_reportFlags = flags;
    generateReportTitle();
}

vl_status HtmlReportDoc::load(const VLString&)
{
    return VL_STATUS_SUCCESS;
}

vl_status HtmlReportDoc::save(const VLString&)
{
    return VL_STATUS_SUCCESS;
}

vl_status HtmlReportDoc::generate()
{
    return VL_STATUS_SUCCESS;
}

vl_status HtmlReportDoc::runGenerate()
{
    const vl_status status = generate();
    if (status != VL_STATUS_SUCCESS)
        m_reportFile.discard();
    else if (m_reportFile.isOpen())
        m_reportFile.close(); // a report left open is committed as written
    return status;
}

// Views are reloaded whether or not the run succeeded; the caller learns the outcome from the
// returned status.
vl_status HtmlReportDoc::refresh()
{
    const vl_status status = runGenerate();
    for (HtmlReportView* view : m_views)
        view->reloadReport();
    return status;
}

int HtmlReportDoc::handleProgramLink(vell::VLStringAssocArray&, VLString& url)
{
    url = VLString("#");
    return 0;
}

int HtmlReportDoc::handleLink(const VLString& url, VLString& translated)
{
    const VLString scheme("program:");
    if (!url.startsWith(scheme)) {
        translated = url;
        return 0;
    }
    vell::VLStringAssocArray parameters;
    // For "program:a=1&b=2" the text after the scheme splits into a = 1 and b = 2. A piece without
    // '=' or with nothing before it is dropped, and only the first '=' divides, so a value may
    // contain more of them.
    for (const VLString& piece : url.mid(scheme.length()).split(VLString("&"))) {
        const int equals = piece.find(u'=');
        if (equals >= 1)
            parameters.set(piece.left(equals), piece.mid(equals + 1));
    }
    return handleProgramLink(parameters, translated);
}

bool HtmlReportDoc::OnNewDocument()
{
    const VLString name = vell::VLTempFile::getTempFileName(VLString("report"), VLString(".vlrpt"));
    if (name.isEmpty())
        return false;
    // Recorded before generating, so that even a failed report's file goes with the document.
    m_tempFiles.add(name);
    // Must be set before generating, because reportBegin opens this name.
    m_currentFile = name;
    if (runGenerate() != VL_STATUS_SUCCESS)
        return false;
    m_docTitle = m_title;
    return true;
}

void HtmlReportDoc::addView(HtmlReportView* view)
{
    // Null and repeated views are ignored, so each view is reloaded and detached once.
    if (view && std::find(m_views.begin(), m_views.end(), view) == m_views.end())
        m_views.push_back(view);
}

void HtmlReportDoc::removeView(HtmlReportView* view)
{
    std::erase(m_views, view);
}

VLString HtmlReportDoc::getTextOutput(bool clear)
{
    VLString text = m_textBuffer;
    if (clear)
        m_textBuffer.clear();
    return text;
}

VLString HtmlReportDoc::saveOutput(bool collect)
{
    VLString text = std::move(m_textBuffer);
    // A moved-from string has no promised content, so it is cleared explicitly. The caller
    // receives the earlier text and can put it back after collecting a fragment; the file flag is
    // not touched.
    m_textBuffer.clear();
    if (collect)
        m_outputFlags |= HTMLREPORT_TO_BUFFER;
    else
        m_outputFlags &= ~HTMLREPORT_TO_BUFFER;
    return text;
}

void HtmlReportDoc::write(const VLString& text)
{
    // The two targets are independent: with both flags set the text goes to each, with neither it
    // is dropped.
    if ((m_outputFlags & HTMLREPORT_TO_FILE) && m_reportFile.isOpen())
        m_reportFile.write(text);
    if (m_outputFlags & HTMLREPORT_TO_BUFFER)
        m_textBuffer += text;
}

void HtmlReportDoc::reportBegin(const VLString& title, int outputFlags)
{
    m_outputFlags = outputFlags;
    if (m_outputFlags & HTMLREPORT_TO_FILE) {
        m_reportFile.discard(); // what an unfinished earlier report left open
        // If the file cannot be opened, only the file target is dropped, and a report that also
        // goes to the buffer carries on.
        if (m_reportFile.open(m_currentFile, vell::VLTextFile::ModeWriteText) != VL_STATUS_SUCCESS)
            m_outputFlags &= ~HTMLREPORT_TO_FILE;
    }
    // With no target left, nothing is written and the document keeps its previous title.
    if (m_outputFlags == 0)
        return;
    write(VLString("<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\" "
                   "\"http://www.w3.org/TR/html4/loose.dtd\">\n"));
    setReportTitle(title, VLString());
    htmlBegin(VLString("html"), VLString(), true);
    htmlBegin(VLString("head"), VLString(), true);
    write(VLString("<meta http-equiv=\"content-type\" content=\"text/html; charset=UTF-8\" />\n"));
    htmlBegin(VLString("title"), VLString(), false);
    putString(title);
    htmlEnd(VLString("title"), true);
    generateStyles();
    htmlEnd(VLString("head"), true);
}

vl_status HtmlReportDoc::reportEnd()
{
    htmlEnd(VLString("html"), true);
    // Closing here commits the file and hands its status to the caller; runGenerate then finds it
    // closed and leaves it alone. A report kept only in the buffer succeeds.
    return m_reportFile.isOpen() ? m_reportFile.close() : VL_STATUS_SUCCESS;
}
