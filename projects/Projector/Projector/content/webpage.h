/* The web page over the output window: SimpleBrowser, a widget around QWebEngineView with one
 * hook per browser event, and WebPage, which creates it on the first open, keeps it over the
 * whole client area and destroys it on close.
 *
 * Only http and https pages are opened or navigated to (the empty start page aside): any
 * other scheme ("file:", "javascript:", "data:", ...) is refused in acceptNavigationRequest,
 * downloads are cancelled and pages cannot open windows. The page runs in a private profile
 * that keeps nothing on disk.
 *
 * Threads: the window thread only. */
#ifndef PROJECTOR_WEBPAGE_H
#define PROJECTOR_WEBPAGE_H

#include <Projector/content/contentparts.h>

#include <QPointer>
#include <QString>
#include <QWidget>

class QWebEngineView;
class QWebEngineProfile;
class QWebEnginePage;

namespace projector {

class SimpleBrowser : public QWidget {
public:
    explicit SimpleBrowser(QWidget* parent);
    ~SimpleBrowser() override;

    void navigate(const QString& url);
    QWebEngineView* view() const noexcept { return m_view; }
    bool documentReady() const noexcept { return m_documentReady; }

    // Browser events, in the order of the original control's event list. The page's
    // signals call them; the print-template events have no source here and do nothing.
    // A navigation is cancelled when onBeforeNavigate2 returns true; its default refuses
    // every URL but http, https and the empty page.
    virtual bool onBeforeNavigate2(const QString& url, bool mainFrame);
    virtual void onDocumentComplete(const QString& url);
    virtual void onDownloadBegin() {}
    virtual void onProgressChange(int progress, int maximum);
    virtual void onDownloadComplete() {}
    virtual void onNavigateComplete2(const QString& url);
    virtual void onStatusTextChange(const QString& text);
    virtual void onTitleChange(const QString& text);
    virtual void onPrintTemplateInstantiation() {}
    virtual void onPrintTemplateTeardown() {}

private:
    QWebEngineProfile* m_profile = nullptr;
    QWebEngineView* m_view = nullptr;
    QWebEnginePage* m_page = nullptr;
    bool m_documentReady = false;
};

class WebPage : public WebPart {
public:
    explicit WebPage(QWidget* parent);
    ~WebPage() override;

    // webEngineStartProblem of this process: the browser engine would end the process.
    QString startProblem() const override;
    // False, and the engine untouched, when startProblem is not empty.
    bool open(const QString& url) override;
    void close() override;
    SimpleBrowser* browser() const noexcept { return m_browser.data(); }

private:
    QPointer<QWidget> m_parent;
    QPointer<SimpleBrowser> m_browser;
};

} // namespace projector

#endif
