// HtmlReportView: loading the report, following links and printing.
#include "htmlreportview.h"

#include <desktop/linkopener.h>

#include <QFileInfo>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QTextCursor>

#include <Trellis/qtext.h>

#include "htmlreportdoc.h"

using trellis::toQString;
using trellis::toVLString;

HtmlReportView::HtmlReportView(QWidget* parent) : QTextBrowser(parent)
{
    // Every link goes through the document first; the browser opens nothing by itself.
    setOpenLinks(false);
    setOpenExternalLinks(false);
    setContextMenuPolicy(Qt::NoContextMenu);
    // The signal still comes with link opening switched off, which makes it the one route from a
    // click or Enter to followLink.
    connect(this, &QTextBrowser::anchorClicked, this, &HtmlReportView::onAnchorClicked);
}

// A view that goes first takes itself off the document's list of plain pointers. When the document
// went first, detachDocument has left m_document null and there is nothing to undo.
HtmlReportView::~HtmlReportView()
{
    if (m_document)
        m_document->removeView(this);
}

// Attaching the same document again returns early, so the view isn't listed twice. Otherwise the
// old document drops the view before the new one lists it.
void HtmlReportView::attachDocument(HtmlReportDoc* document)
{
    if (m_document == document)
        return;
    if (m_document)
        m_document->removeView(this);
    m_document = document;
    if (m_document)
        m_document->addView(this);
}

void HtmlReportView::OnInitialUpdate()
{
    if (!m_document || m_document->GetPathName().isEmpty())
        return;
    // The type is given explicitly because the browser guesses it from the file suffix, and
    // ".vlrpt" does not say HTML.
    setSource(QUrl::fromLocalFile(toQString(m_document->GetPathName())), QTextDocument::HtmlResource);
}

void HtmlReportView::reloadReport()
{
    // The source differs when the document has a new file or a link led the view elsewhere. With
    // the same URL setSource would not read the file again, so reload does it.
    const QUrl report = m_document ? QUrl::fromLocalFile(toQString(m_document->GetPathName())) : QUrl();
    if (!report.isEmpty() && source() != report)
        setSource(report, QTextDocument::HtmlResource);
    else
        reload();
}

void HtmlReportView::mouseReleaseEvent(QMouseEvent* event)
{
    // Set before the base call, which emits anchorClicked while it runs, and cleared afterwards so
    // that a later signal can't pick up an old href.
    m_pendingHref = anchorAt(event->position().toPoint());
    QTextBrowser::mouseReleaseEvent(event);
    m_pendingHref.clear();
}

void HtmlReportView::keyPressEvent(QKeyEvent* event)
{
    // Enter follows the link under the text cursor, so its href comes from there and not from the
    // mouse position.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        m_pendingHref = textCursor().charFormat().anchorHref();
    QTextBrowser::keyPressEvent(event);
    m_pendingHref.clear();
}

void HtmlReportView::onAnchorClicked(const QUrl& url)
{
    // The raw href when it is the link the browser reports; else the URL as the browser has it.
    const bool sameLink = !m_pendingHref.isEmpty() && QUrl(m_pendingHref) == url;
    // Both sides are compared as parsed URLs, yet the raw text is passed on: "Program:x" matches
    // the reported "program:x" but reaches the document with its capital.
    followLink(sameLink ? m_pendingHref : url.toString());
}

void HtmlReportView::followLink(const QString& href)
{
    // Starts as "#", so a handler that leaves it untouched keeps the view on the page.
    vell::VLString translated("#");
    if (m_document)
        m_document->handleLink(toVLString(href), translated);
    else
        translated = toVLString(href);
    const QString target = toQString(translated);
    if (target.isEmpty() || target == QStringLiteral("#"))
        return;
    // A longer fragment such as "#totals" scrolls to the anchor "totals" in the page already
    // shown.
    if (target.startsWith(u'#')) {
        scrollToAnchor(target.mid(1));
        return;
    }
    // A relative target is taken from the shown page's location; an absolute one stays as it is.
    const QUrl url = source().resolved(QUrl(target));
    if (url.isLocalFile()) {
        // A local file that doesn't exist leaves the current page in place, and local files do not
        // reach the desktop's handler.
        if (QFileInfo::exists(url.toLocalFile()))
            setSource(url);
        return;
    }
    desktop::openLink(url);
}

void HtmlReportView::printReport(QPagedPaintDevice* device) const
{
    document()->print(device);
}

void HtmlReportView::OnFilePrint()
{
    QPrinter printer(QPrinter::HighResolution);
    QPrintDialog dialog(&printer, this);
    if (dialog.exec() == QDialog::Accepted)
        printReport(&printer);
}

void HtmlReportView::OnFilePrintPreview()
{
    QPrinter printer(QPrinter::HighResolution);
    QPrintPreviewDialog preview(&printer, this);
    // The preview can ask for its pages more than once, for instance after a page setup change, so
    // each request prints the whole report again to the printer it passes.
    connect(&preview, &QPrintPreviewDialog::paintRequested, this, [this](QPrinter* target) { printReport(target); });
    preview.exec();
}

bool HtmlReportView::onCommand(unsigned id)
{
    if (id == HTMLREPORT_ID_FILE_PRINT)
        OnFilePrint();
    else if (id == HTMLREPORT_ID_FILE_PRINT_PREVIEW)
        OnFilePrintPreview();
    else
        return false;
    return true;
}
