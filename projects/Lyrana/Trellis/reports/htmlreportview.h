/* HtmlReportView: shows an HtmlReportDoc's report file in a QTextBrowser (HTML 4, no script
 * engine) and prints it. Every link the user follows goes through the document's handleLink:
 * a result of "#" stays on the page, a local file is shown, anything else goes to the
 * desktop's handler. No context menu. Window thread only. */
#ifndef TRELLIS_REPORTS_HTMLREPORTVIEW_H
#define TRELLIS_REPORTS_HTMLREPORTVIEW_H

#include <QTextBrowser>

class HtmlReportDoc;
class QPagedPaintDevice;

/* Command ids the view answers in onCommand. */
inline constexpr unsigned HTMLREPORT_ID_FILE_PRINT = 57607;
inline constexpr unsigned HTMLREPORT_ID_FILE_PRINT_PREVIEW = 57609;

class HtmlReportView : public QTextBrowser {
    Q_OBJECT
public:
    explicit HtmlReportView(QWidget* parent = nullptr);
    ~HtmlReportView() override;

    /* Shows the document's reports from now on (null: none); the document lists the view. */
    void attachDocument(HtmlReportDoc* document);
    HtmlReportDoc* GetDocument() const noexcept { return m_document; }
    /* Called by the document as it goes. */
    void detachDocument() noexcept { m_document = nullptr; }

    /* Shows the document's current report file. */
    virtual void OnInitialUpdate();
    /* Reads the report file again (after the document regenerated it). */
    void reloadReport();
    /* Follows a link as the user clicked it (the href as written in the page). */
    void followLink(const QString& href);

    /* The print dialog, then the report to the chosen printer. */
    void OnFilePrint();
    /* The report in the print preview dialog. */
    void OnFilePrintPreview();
    /* The report printed on device, paginated by the text document. */
    void printReport(QPagedPaintDevice* device) const;
    /* Print (57607) and print preview (57609); false for other ids. */
    bool onCommand(unsigned id);

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void onAnchorClicked(const QUrl& url);

    HtmlReportDoc* m_document = nullptr;
    // The link under the last release or Enter, as written: the browser hands links over as
    // URLs, which lower-case the scheme and decode escapes, and the document sees them raw.
    QString m_pendingHref;
};

#endif
