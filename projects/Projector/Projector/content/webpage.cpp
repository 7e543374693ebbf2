// The web page over the output window and its guarded browser.
#include "webpage.h"

#include "parentcover.h"
#include "webengineguard.h"

#include <Projector/controllers/contentsources.h>

#include <QAuthenticator>
#include <QCoreApplication>
#include <QTimer>
#include <QVBoxLayout>
#include <QWebEngineCertificateError>
#include <QWebEngineClientCertificateSelection>
#include <QWebEngineDownloadRequest>
#include <QWebEngineFileSystemAccessRequest>
#include <QWebEngineFullScreenRequest>
#include <QWebEngineLoadingInfo>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineQuotaRequest>
#include <QWebEngineRegisterProtocolHandlerRequest>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineSettings>
#include <QWebEngineView>

namespace projector {

namespace {

// The engine's error code of a navigation that was cancelled (a refused address, a page left
// while it loaded): no failure of the page.
constexpr int kAbortedLoad = -3;
// What the operator reads of one thing the page said.
constexpr qsizetype kMaxMessageChars = 200;
// What the operator reads of everything the page said (a peer reads at most 512 characters).
constexpr qsizetype kMaxMessagesChars = 500;
// How long a page may load before the operator is told that it still does.
constexpr int kSlowLoadMs = 10000;

// Run before the page's own scripts, in a world of their own that the page cannot reach: a link
// or form to a "javascript:" address does nothing (the engine runs such addresses itself,
// without asking the page's navigation hook).
const char* const kNoScriptAddresses =
    "(function() {"
    "  function scripted(address) { return /^\\s*javascript:/i.test(address || ''); }"
    "  function stop(event) { event.preventDefault(); event.stopImmediatePropagation(); }"
    "  ['click', 'auxclick'].forEach(function(type) {"
    "    window.addEventListener(type, function(event) {"
    "      var link = event.target && event.target.closest ? event.target.closest('a[href], area[href]') : null;"
    "      if (link && scripted(link.getAttribute('href'))) stop(event);"
    "    }, true);"
    "  });"
    "  window.addEventListener('submit', function(event) {"
    "    if (event.target && scripted(event.target.getAttribute('action'))) stop(event);"
    "  }, true);"
    "})();";

QString slowLoadWords() { return QStringLiteral("the page is still loading after %1 s").arg(kSlowLoadMs / 1000); }

QString shortened(const QString& text)
{
    QString line = text.simplified();
    return line.size() > kMaxMessageChars ? line.left(kMaxMessageChars - 3) + QStringLiteral("...") : line;
}

// The engine asks a page's "leave this page?" (beforeunload) as a confirm with its own words.
bool isLeaveQuestion(const QString& text)
{
    return text == QCoreApplication::translate("QWebEnginePage", "Are you sure you want to leave this page? Changes "
                                                                 "that you made may not be saved.");
}

/* Asks the browser's hook before every navigation, opens no windows and answers the page's
 * own dialogs at once without showing any (see the header comment). */
class GuardedPage : public QWebEnginePage {
public:
    GuardedPage(QWebEngineProfile* profile, SimpleBrowser* browser) : QWebEnginePage(profile, browser), m_browser(browser)
    {
        QObject::connect(this, &QWebEnginePage::featurePermissionRequested, this,
                         [this](const QUrl& origin, Feature feature) {
                             setFeaturePermission(origin, feature, PermissionDeniedByUser);
                             told(QStringLiteral("the page asked for %1 (refused)").arg(featureName(feature)));
                         });
        QObject::connect(this, &QWebEnginePage::fullScreenRequested, this,
                         [](QWebEngineFullScreenRequest request) { request.reject(); });
        QObject::connect(this, &QWebEnginePage::quotaRequested, this,
                         [](QWebEngineQuotaRequest request) { request.reject(); });
        QObject::connect(this, &QWebEnginePage::registerProtocolHandlerRequested, this,
                         [](QWebEngineRegisterProtocolHandlerRequest request) { request.reject(); });
        QObject::connect(this, &QWebEnginePage::fileSystemAccessRequested, this,
                         [](QWebEngineFileSystemAccessRequest request) { request.reject(); });
        QObject::connect(this, &QWebEnginePage::selectClientCertificate, this,
                         [](QWebEngineClientCertificateSelection selection) { selection.selectNone(); });
        // An authenticator left empty cancels the login; the page then shows what its server
        // sends to those who did not log in.
        QObject::connect(this, &QWebEnginePage::authenticationRequired, this,
                         [this](const QUrl&, QAuthenticator* login) {
                             *login = QAuthenticator();
                             told(QStringLiteral("the page asked for a login (refused)"));
                         });
        QObject::connect(this, &QWebEnginePage::proxyAuthenticationRequired, this,
                         [this](const QUrl&, QAuthenticator* login, const QString&) {
                             *login = QAuthenticator();
                             told(QStringLiteral("the page asked for a proxy login (refused)"));
                         });
        QObject::connect(this, &QWebEnginePage::certificateError, this, [](const QWebEngineCertificateError& error) {
            QWebEngineCertificateError refused = error;
            refused.rejectCertificate(); // the load fails, and says why
        });
        QObject::connect(this, &QWebEnginePage::printRequested, this,
                         [this] { told(QStringLiteral("the page asked to print (ignored)")); });
    }

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType, bool isMainFrame) override
    {
        if (!m_browser->onBeforeNavigate2(url.toString(QUrl::FullyEncoded), isMainFrame))
            return true;
        // The operator learns why a link of the page led nowhere.
        told(QStringLiteral("the page tried to open a %1: address (refused)").arg(url.scheme()));
        return false;
    }
    QWebEnginePage* createWindow(WebWindowType) override { return nullptr; }
    void javaScriptAlert(const QUrl&, const QString& text) override
    {
        told(QStringLiteral("the page said: ") + shortened(text));
    }
    bool javaScriptConfirm(const QUrl&, const QString& text) override
    {
        if (isLeaveQuestion(text))
            return true; // a page cannot keep the projector from showing what comes next
        told(QStringLiteral("the page asked: ") + shortened(text) + QStringLiteral(" (cancelled)"));
        return false;
    }
    bool javaScriptPrompt(const QUrl&, const QString& text, const QString&, QString*) override
    {
        told(QStringLiteral("the page asked: ") + shortened(text) + QStringLiteral(" (cancelled)"));
        return false;
    }
    QStringList chooseFiles(FileSelectionMode, const QStringList&, const QStringList&) override
    {
        told(QStringLiteral("the page asked for a file (refused)"));
        return {};
    }
    // The page's console goes nowhere: it is no log of the projector's.
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel, const QString&, int, const QString&) override {}

private:
    static QString featureName(Feature feature)
    {
        switch (feature) {
        case Notifications: return QStringLiteral("notifications");
        case Geolocation: return QStringLiteral("the location");
        case MediaAudioCapture: return QStringLiteral("the microphone");
        case MediaVideoCapture: return QStringLiteral("the camera");
        case MediaAudioVideoCapture: return QStringLiteral("the camera and microphone");
        case MouseLock: return QStringLiteral("the mouse");
        case DesktopVideoCapture:
        case DesktopAudioVideoCapture: return QStringLiteral("the screen");
        }
        return QStringLiteral("a permission");
    }
    void told(const QString& words) { m_browser->onPageMessage(words); }

    SimpleBrowser* m_browser;
};

// Why a load failed, for the operator.
QString failureWords(const QWebEngineLoadingInfo& info)
{
    // The engine's words for a status code are advice to a visitor ("contact the site owner"):
    // the code says more to the operator.
    QString why = info.errorDomain() == QWebEngineLoadingInfo::HttpStatusCodeDomain
                      ? QStringLiteral("the server answered %1").arg(info.errorCode())
                      : info.errorString();
    if (why.isEmpty())
        why = QStringLiteral("error %1").arg(info.errorCode());
    return QStringLiteral("the page could not be loaded: ") + shortened(why);
}

} // namespace

SimpleBrowser::SimpleBrowser(QWidget* parent) : QWidget(parent)
{
    // No storage name: an off-the-record profile, nothing written to disk.
    m_profile = new QWebEngineProfile(this);
    QObject::connect(m_profile, &QWebEngineProfile::downloadRequested, this, [this](QWebEngineDownloadRequest* download) {
        const QString name = download->downloadFileName();
        download->cancel();
        onPageMessage(QStringLiteral("the page started a download") +
                      (name.isEmpty() ? QString() : QStringLiteral(" of ") + shortened(name)) +
                      QStringLiteral(" (refused)"));
    });
    QWebEngineScript noScriptAddresses;
    noScriptAddresses.setName(QStringLiteral("no script addresses"));
    noScriptAddresses.setSourceCode(QString::fromLatin1(kNoScriptAddresses));
    noScriptAddresses.setInjectionPoint(QWebEngineScript::DocumentCreation);
    noScriptAddresses.setWorldId(QWebEngineScript::ApplicationWorld);
    noScriptAddresses.setRunsOnSubFrames(true);
    m_profile->scripts()->insert(noScriptAddresses);
    m_view = new QWebEngineView(this);
    auto* page = new GuardedPage(m_profile, this);
    m_page = page;
    m_view->setPage(page);
    m_view->setContextMenuPolicy(Qt::NoContextMenu);
    // The audience's screen never takes the keyboard from the operator's desktop.
    m_view->setFocusPolicy(Qt::NoFocus);
    QWebEngineSettings* settings = page->settings();
    settings->setAttribute(QWebEngineSettings::ErrorPageEnabled, false);
    settings->setAttribute(QWebEngineSettings::FocusOnNavigationEnabled, false);
    settings->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
    settings->setAttribute(QWebEngineSettings::FullScreenSupportEnabled, false);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_view);

    m_slowLoad = new QTimer(this);
    m_slowLoad->setSingleShot(true);
    m_slowLoad->setInterval(kSlowLoadMs);
    QObject::connect(m_slowLoad, &QTimer::timeout, this, [this] {
        if (!m_painted && m_loadFailure.isEmpty())
            onPageMessage(slowLoadWords());
    });
    QObject::connect(page, &QWebEnginePage::loadStarted, this, [this] {
        m_documentReady = false;
        onDownloadBegin();
    });
    QObject::connect(page, &QWebEnginePage::loadProgress, this, [this](int progress) { onProgressChange(progress, 100); });
    QObject::connect(page, &QWebEnginePage::loadFinished, this, [this, page](bool loaded) {
        onDownloadComplete();
        onDocumentComplete(page->url().toString());
        if (loaded && m_loadFailure.isEmpty() && page->url().toString() != QStringLiteral("about:blank"))
            onPainted();
    });
    QObject::connect(page, &QWebEnginePage::loadingChanged, this, [this](const QWebEngineLoadingInfo& info) {
        if (info.status() == QWebEngineLoadingInfo::LoadFailedStatus && info.errorCode() != kAbortedLoad)
            onLoadFailed(failureWords(info));
    });
    QObject::connect(page, &QWebEnginePage::renderProcessTerminated, this,
                     [this](QWebEnginePage::RenderProcessTerminationStatus status, int) {
                         if (status != QWebEnginePage::NormalTerminationStatus)
                             onLoadFailed(QStringLiteral("the page stopped: the browser engine's page process ended"));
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
    m_painted = false;
    m_pageMessages.clear();
    m_loadFailure.clear();
    m_slowLoad->start();
    m_view->setUrl(QUrl(url));
}

QString SimpleBrowser::pageMessage() const
{
    // The newest words that fit, after the older ones that do not as "...".
    QString joined;
    for (qsizetype i = m_pageMessages.size() - 1; i >= 0; --i) {
        const QString& words = m_pageMessages[i];
        if (!joined.isEmpty() && joined.size() + words.size() + 2 > kMaxMessagesChars)
            return QStringLiteral("...; ") + joined;
        joined = joined.isEmpty() ? words : words + QStringLiteral("; ") + joined;
    }
    return joined;
}

bool SimpleBrowser::onBeforeNavigate2(const QString& url, bool) { return !isAllowedNavigation(url.toStdString()); }

void SimpleBrowser::onDocumentComplete(const QString&) { m_documentReady = true; }

void SimpleBrowser::onProgressChange(int, int) {}

void SimpleBrowser::onNavigateComplete2(const QString&) {}

void SimpleBrowser::onStatusTextChange(const QString&) {}

void SimpleBrowser::onTitleChange(const QString&) {}

void SimpleBrowser::onPageMessage(const QString& words)
{
    // A page that says the same again (an alert every second) is told once.
    if (!m_pageMessages.contains(words))
        m_pageMessages.append(words);
}

void SimpleBrowser::onLoadFailed(const QString& words)
{
    m_slowLoad->stop();
    m_loadFailure = words;
    hide();
}

void SimpleBrowser::onPainted()
{
    m_slowLoad->stop();
    // Loaded after all (a busy machine may run the timer late): no longer true, no longer told.
    m_pageMessages.removeAll(slowLoadWords());
    m_painted = true;
    show();
    raise();
}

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
    // The screen shows what was there until the page has loaded (onPainted), never the
    // engine's empty page.
    m_browser->hide();
    m_browser->navigate(url);
    return true;
}

QString WebPage::message() const { return m_browser ? m_browser->pageMessage() : QString(); }

QString WebPage::failure() const { return m_browser ? m_browser->loadFailure() : QString(); }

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
