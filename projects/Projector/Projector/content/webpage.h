/* The web page over the output window: SimpleBrowser, a widget around QWebEngineView with one
 * hook per browser event, and WebPage, which creates it on the first open, keeps it over the
 * whole client area and destroys it on close.
 *
 * Only http and https pages are opened or navigated to (the empty start page aside): any
 * other scheme ("file:", "data:", ...) is refused in acceptNavigationRequest and told; links
 * and forms to "javascript:" addresses, which the engine runs without asking that hook, do
 * nothing; downloads are cancelled and told, and pages cannot open windows. The page runs in a
 * private profile that keeps nothing on disk. The browser shows only once its page has loaded:
 * until then the screen keeps what it showed (never the engine's empty page), and a page still
 * loading after 10 s is told.
 *
 * Nobody sits at a projector to answer a page, and a box of the page's own would show on the
 * audience's screen, take the keyboard of a desktop it shares with the operator and hold the
 * window thread in its own event loop (which every request then re-enters). So the page answers
 * every question a web page can ask itself, at once and without a window: an alert is taken,
 * a confirm or prompt is cancelled (leaving the page is always allowed), and a file chooser,
 * login, permission, full screen, certificate error, client certificate, protocol handler,
 * storage or file system request is refused, a print request ignored. What the page said or
 * asked is kept for the operator, each thing once (pageMessage). A page that fails to load (an unreachable or
 * failing server, a refused certificate) or whose renderer ends is hidden, so that the
 * screen shows the output window underneath instead of the engine's error page, and the
 * reason is kept (loadFailure).
 *
 * Threads: the window thread only. */
#ifndef PROJECTOR_WEBPAGE_H
#define PROJECTOR_WEBPAGE_H

#include <Projector/content/contentparts.h>

#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

class QTimer;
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
    // The page said or asked something (already answered), or did what the audience cannot
    // see (a download, a refused address, a load that goes on), in words for the operator: "the
    // page said: one". Its default keeps the words, each once (pageMessage).
    virtual void onPageMessage(const QString& words);
    // The page did not load, or its renderer ended: the words say why. Its default hides the
    // browser and keeps the words (loadFailure).
    virtual void onLoadFailed(const QString& words);
    // The page has loaded and drawn: its default shows the browser over what was there.
    virtual void onPainted();

    // Everything the page said or asked since the last navigate, oldest first, joined by "; "
    // (the newest that fit in 500 characters, after "..." for older ones); empty when nothing.
    QString pageMessage() const;
    // Why the page navigated to last is not shown; empty while it loads or shows.
    const QString& loadFailure() const noexcept { return m_loadFailure; }
    // The page navigated to last has loaded and shows.
    bool painted() const noexcept { return m_painted; }

private:
    QWebEngineProfile* m_profile = nullptr;
    QWebEngineView* m_view = nullptr;
    QWebEnginePage* m_page = nullptr;
    QTimer* m_slowLoad = nullptr; // tells a page still loading after 10 s, once
    bool m_documentReady = false;
    bool m_painted = false;
    QStringList m_pageMessages;
    QString m_loadFailure;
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
    QString message() const override;
    QString failure() const override;
    SimpleBrowser* browser() const noexcept { return m_browser.data(); }

private:
    QPointer<QWidget> m_parent;
    QPointer<SimpleBrowser> m_browser;
};

} // namespace projector

#endif
