// The web page over the output window and its guarded browser.
#include "webpage.h"

#include "parentcover.h"
#include "webengineguard.h"

#include <Projector/controllers/contentsources.h>

#include <QVBoxLayout>
#include <QWebEngineDownloadRequest>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineView>

namespace projector {

namespace {

// Asks the browser's hook before every navigation and opens no windows.
class GuardedPage : public QWebEnginePage {
public:
    GuardedPage(QWebEngineProfile* profile, SimpleBrowser* browser) : QWebEnginePage(profile, browser), m_browser(browser) {}

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType, bool isMainFrame) override
    {
        return !m_browser->onBeforeNavigate2(url.toString(QUrl::FullyEncoded), isMainFrame);
    }
    QWebEnginePage* createWindow(WebWindowType) override { return nullptr; }

private:
    SimpleBrowser* m_browser;
};

} // namespace

SimpleBrowser::SimpleBrowser(QWidget* parent) : QWidget(parent)
{
    // No storage name: an off-the-record profile, nothing written to disk.
    m_profile = new QWebEngineProfile(this);
    QObject::connect(m_profile, &QWebEngineProfile::downloadRequested, this,
                     [](QWebEngineDownloadRequest* download) { download->cancel(); });
    m_view = new QWebEngineView(this);
    auto* page = new GuardedPage(m_profile, this);
    m_page = page;
    m_view->setPage(page);
    m_view->setContextMenuPolicy(Qt::NoContextMenu);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_view);

    QObject::connect(page, &QWebEnginePage::loadStarted, this, [this] {
        m_documentReady = false;
        onDownloadBegin();
    });
    QObject::connect(page, &QWebEnginePage::loadProgress, this, [this](int progress) { onProgressChange(progress, 100); });
    QObject::connect(page, &QWebEnginePage::loadFinished, this, [this, page](bool) {
        onDownloadComplete();
        onDocumentComplete(page->url().toString());
    });
    QObject::connect(page, &QWebEnginePage::urlChanged, this, [this](const QUrl& url) { onNavigateComplete2(url.toString()); });
    QObject::connect(page, &QWebEnginePage::linkHovered, this, [this](const QString& url) { onStatusTextChange(url); });
    QObject::connect(page, &QWebEnginePage::titleChanged, this, [this](const QString& title) { onTitleChange(title); });
}

SimpleBrowser::~SimpleBrowser()
{
    // The page goes before its profile (children would go in the order they were made).
    delete m_view;
    delete m_page;
}

void SimpleBrowser::navigate(const QString& url)
{
    m_documentReady = false;
    m_view->setUrl(QUrl(url));
}

bool SimpleBrowser::onBeforeNavigate2(const QString& url, bool) { return !isAllowedNavigation(url.toStdString()); }

void SimpleBrowser::onDocumentComplete(const QString&) { m_documentReady = true; }

void SimpleBrowser::onProgressChange(int, int) {}

void SimpleBrowser::onNavigateComplete2(const QString&) {}

void SimpleBrowser::onStatusTextChange(const QString&) {}

void SimpleBrowser::onTitleChange(const QString&) {}

WebPage::WebPage(QWidget* parent) : m_parent(parent) {}

WebPage::~WebPage() { delete m_browser.data(); }

QString WebPage::startProblem() const { return webEngineStartProblem(currentWebEngineFacts()); }

bool WebPage::open(const QString& url)
{
    if (!isAllowedWebPage(url.toStdString()) || !startProblem().isEmpty())
        return false;
    if (!m_browser) {
        m_browser = new SimpleBrowser(m_parent);
        keepCoveringParent(m_browser);
    }
    m_browser->show();
    m_browser->raise();
    m_browser->navigate(url);
    return true;
}

void WebPage::close()
{
    if (!m_browser)
        return;
    SimpleBrowser* browser = m_browser.data();
    m_browser = nullptr;
    browser->hide();
    browser->navigate(QStringLiteral("about:blank"));
    browser->deleteLater();
}

} // namespace projector
