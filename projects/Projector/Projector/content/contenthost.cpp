// The output window's foreign content: media, slide show and web page kept apart.
#include "contenthost.h"

#include <Beamcore/projectorprotocol.h>
#include <vellrt/vlvalue.h>

#include <QString>

namespace projector {

using namespace beamcore;

namespace {

// Routes media, slide show and browser commands to three parts and decides which of the others
// each one ends. media(), slides() and web() make a part when a command needs one, while closing,
// stepping and status calls look at the members directly and so create nothing. m_opened records
// what was opened last, and contentFailure and contentMessage use it to choose the part that
// answers.
QString toQString(const vell::VLString& text) { return QString::fromStdString(text.toUtf8()); }

} // namespace

ContentHost::ContentHost(Factories factories) : m_factories(std::move(factories)) {}

// Each part's own destructor ends what it shows.
ContentHost::~ContentHost() = default;

// Null when there is no factory or the factory gave nothing; in the second case the next call
// tries again. The host keeps ownership of the part.
MediaPart* ContentHost::media()
{
    VL_ASSERT_OWNING_THREAD(m_owner);
    if (!m_media && m_factories.media)
        m_media = m_factories.media();
    return m_media.get();
}

SlidePart* ContentHost::slides()
{
    VL_ASSERT_OWNING_THREAD(m_owner);
    if (!m_slides && m_factories.slides)
        m_slides = m_factories.slides();
    return m_slides.get();
}

WebPart* ContentHost::web()
{
    VL_ASSERT_OWNING_THREAD(m_owner);
    if (!m_web && m_factories.web)
        m_web = m_factories.web();
    return m_web.get();
}

// Uses the member and not media(), so that opening other content does not create a player just to
// stop it.
void ContentHost::stopMedia()
{
    VL_ASSERT_OWNING_THREAD(m_owner);
    if (m_media)
        m_media->command(MEDIA_STOP, 0);
}

bool ContentHost::mediaOpen(const vell::VLString& pathOrUrl)
{
    VL_ASSERT_OWNING_THREAD(m_owner);
    MediaPart* part = media();
    if (!part || !part->open(toQString(pathOrUrl)))
        return false;
    // Set only once the part has taken the source, so a refused one is not recorded as opened.
    m_opened = Opened::Media;
    return true;
}

bool ContentHost::mediaCommand(int32_t subcommand, int32_t value)
{
    VL_ASSERT_OWNING_THREAD(m_owner);
    // Nothing plays before a player was made: a stop (which clients send to be sure before
    // other content) makes none.
    if (subcommand == MEDIA_STOP && m_opened == Opened::Media)
        m_opened = Opened::None;
    // Without a player the answer tells whether one could be made, so a stop succeeds wherever
    // media is supported at all.
    if (subcommand == MEDIA_STOP && !m_media)
        return static_cast<bool>(m_factories.media);
    MediaPart* part = media();
    return part && part->command(subcommand, value);
}

bool ContentHost::mediaState(int32_t& volume, int32_t& playState)
{
    VL_ASSERT_OWNING_THREAD(m_owner);
    // A status query creates no player; on false the caller's variables are left untouched.
    if (!m_media)
        return false;
    const MediaReading reading = m_media->reading();
    volume = reading.volume;
    playState = reading.playState;
    return true;
}

bool ContentHost::mediaTimes(int64_t& durationMs, int64_t& positionMs)
{
    VL_ASSERT_OWNING_THREAD(m_owner);
    if (!m_media)
        return false;
    const MediaReading reading = m_media->reading();
    // A player may exist with nothing usable opened in it, and then it has no times to report.
    if (!reading.opened)
        return false;
    durationMs = reading.durationMs;
    positionMs = reading.positionMs;
    return true;
}

void ContentHost::closeSlideShow()
{
    VL_ASSERT_OWNING_THREAD(m_owner);
    // Cleared only for slides: closing a slide show while a page is the content must not lose the
    // page's failure and message.
    if (m_opened == Opened::Slides)
        m_opened = Opened::None;
    if (m_slides)
        m_slides->close();
}

bool ContentHost::slideShowFailed() const
{
    VL_ASSERT_OWNING_THREAD(m_owner);
    return m_slides && m_slides->failed();
}

bool ContentHost::slideShowCommand(int32_t subcommand, const vell::VLValue& value)
{
    VL_ASSERT_OWNING_THREAD(m_owner);
    switch (subcommand) {
    case PPT_OPEN: {
        // The old content ends before the new file is tried, so a refused file still leaves the
        // media stopped and the former slide show closed.
        stopMedia();
        closeSlideShow();
        SlidePart* part = slides();
        if (!part || !part->open(toQString(value.toString())))
            return false;
        m_opened = Opened::Slides;
        return true;
    }
    case PPT_CLOSE:
        closeSlideShow();
        return true;
    case PPT_NEXT:
        // Stepping without a slide show part does nothing and still counts as done.
        if (m_slides)
            m_slides->next();
        return true;
    case PPT_PREVIOUS:
        if (m_slides)
            m_slides->previous();
        return true;
    default:
        return true;
    }
}

bool ContentHost::browserCommand(int32_t subcommand, const vell::VLValue& value)
{
    VL_ASSERT_OWNING_THREAD(m_owner);
    switch (subcommand) {
    case BROWSER_OPEN: {
        WebPart* part = web();
        if (!part)
            return false;
        // A page that cannot be shown leaves the screen as it is: media and slides stay.
        if (const QString problem = part->startProblem(); !problem.isEmpty()) {
            qWarning("Projector: the web page cannot be shown: %s", qUtf8Printable(problem));
            return false;
        }
        // From here on the screen changes, so this must stay below the startProblem test.
        stopMedia();
        closeSlideShow();
        if (!part->open(toQString(value.toString())))
            return false;
        m_opened = Opened::Web;
        return true;
    }
    case BROWSER_CLOSE:
        // A close that arrives after other content was opened leaves that content recorded.
        if (m_opened == Opened::Web)
            m_opened = Opened::None;
        if (m_web)
            m_web->close();
        return true;
    default:
        return true;
    }
}

vell::VLString ContentHost::webPageProblem()
{
    VL_ASSERT_OWNING_THREAD(m_owner);
    // Makes the web part if need be, since only the part can tell whether pages can be shown.
    const WebPart* part = web();
    return part ? vell::VLString(part->startProblem().toStdString()) : vell::VLString();
}

vell::VLString ContentHost::contentFailure()
{
    VL_ASSERT_OWNING_THREAD(m_owner);
    QString failure;
    // A slide show has no text here; its failure is told by slideShowFailed.
    if (m_opened == Opened::Media && m_media)
        failure = m_media->failure();
    else if (m_opened == Opened::Web && m_web)
        failure = m_web->failure();
    return vell::VLString(failure.toStdString());
}

vell::VLString ContentHost::contentMessage()
{
    VL_ASSERT_OWNING_THREAD(m_owner);
    return m_opened == Opened::Web && m_web ? vell::VLString(m_web->message().toStdString()) : vell::VLString();
}

void ContentHost::closeAll()
{
    VL_ASSERT_OWNING_THREAD(m_owner);
    closeSlideShow();
    if (m_web)
        m_web->close();
    // Covers media too: contentFailure is empty afterwards, though the player is given no stop
    // here.
    m_opened = Opened::None;
}

} // namespace projector
