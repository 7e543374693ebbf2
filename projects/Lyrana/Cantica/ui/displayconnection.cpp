// DisplayConnection: image references kept in the image cache and the connect that renews the
// connection and its status.
#include <Cantica/ui/displayconnection.h>

#include <utility>

namespace cantica {

DisplayConnection::DisplayConnection(const DisplayConnection& other)
    : Beamlink(other),
      m_foregroundImage(theImageMgr.add(other.m_foregroundImage)),
      m_backgroundImage(theImageMgr.add(other.m_backgroundImage)),
      m_foregroundImageMode(other.m_foregroundImageMode),
      m_backgroundImageMode(other.m_backgroundImageMode),
      m_mediaFile(other.m_mediaFile)
{
}

DisplayConnection& DisplayConnection::operator=(const DisplayConnection& other)
{
    if (this != &other) {
        releaseImages();
        Beamlink::operator=(other);
        m_foregroundImage = theImageMgr.add(other.m_foregroundImage);
        m_backgroundImage = theImageMgr.add(other.m_backgroundImage);
        m_foregroundImageMode = other.m_foregroundImageMode;
        m_backgroundImageMode = other.m_backgroundImageMode;
        m_mediaFile = other.m_mediaFile;
    }
    return *this;
}

DisplayConnection::~DisplayConnection() { releaseImages(); }

void DisplayConnection::releaseImages()
{
    theImageMgr.remove(m_backgroundImage);
    theImageMgr.remove(m_foregroundImage);
}

bool DisplayConnection::connect(const vell::VLString& host, int32_t port)
{
    if (isConnected())
        disconnect();
    if (Beamlink::connect(host, port)) {
        // The new connection may reach a projector that started again, blank: the images kept
        // no longer say what it shows, so the next item that has them sends them again.
        releaseImages();
        updateDisplayStatus();
    }
    return isConnected();
}

bool DisplayConnection::getStatus(DisplayStatus& status)
{
    const bool fetched = updateDisplayStatus();
    if (fetched)
        status = displayStatus();
    return fetched;
}

bool DisplayConnection::setBackgroundImage(const CachedImageRef& image, int mode, const DisplayTransition* transition)
{
    return sendImage(m_backgroundImage, m_backgroundImageMode, image, mode, transition, true);
}

bool DisplayConnection::setForegroundImage(const CachedImageRef& image, int mode, const DisplayTransition* transition)
{
    return sendImage(m_foregroundImage, m_foregroundImageMode, image, mode, transition, false);
}

bool DisplayConnection::sendImage(CachedImageRef& kept, int& keptMode, const CachedImageRef& image, int mode,
                                  const DisplayTransition* transition, bool background)
{
    if (!isConnected())
        return false;
    // Taken before the old reference goes, so sending the kept image again never lets the
    // cache drop it in between.
    CachedImageRef next = theImageMgr.add(image);
    theImageMgr.remove(kept);
    vell::VLString file;
    if (next) {
        file = next->filename();
        kept = std::move(next);
        keptMode = mode;
    }
    bool sent = false;
    if (kept && !file.isEmpty() && !kept->preparedBytes().empty()) {
        // The picture as prepared for the displays, under the name of its format.
        const vell::VLBytes& bytes = kept->preparedBytes();
        const vell::VLString& name = kept->preparedName();
        sent = background ? Beamlink::setBackgroundImage(name, bytes, mode, transition)
                          : Beamlink::setForegroundImage(name, bytes, mode, transition);
    } else {
        sent = background ? Beamlink::setBackgroundImage(file, mode, transition)
                          : Beamlink::setForegroundImage(file, mode, transition);
    }
    const vl_status why = status();
    if (!sent && (why == VL_STATUS_NOT_FOUND || why == VL_STATUS_TOO_LARGE) && m_unsent.why == VL_STATUS_SUCCESS)
        m_unsent = UnsentPicture{file, why};
    return sent;
}

DisplayConnection::KeptImages DisplayConnection::keptImages() const
{
    return KeptImages{theImageMgr.add(m_foregroundImage), m_foregroundImageMode, theImageMgr.add(m_backgroundImage),
                      m_backgroundImageMode};
}

void DisplayConnection::restoreKeptImages(const KeptImages& images)
{
    // Taken before the kept ones go, as in sendImage.
    CachedImageRef foreground = theImageMgr.add(images.foreground);
    CachedImageRef background = theImageMgr.add(images.background);
    releaseImages();
    m_foregroundImage = std::move(foreground);
    m_backgroundImage = std::move(background);
    m_foregroundImageMode = images.foregroundMode;
    m_backgroundImageMode = images.backgroundMode;
}

void DisplayConnection::noteRefusal()
{
    const int32_t outcome = lastOutcome();
    const bool refused = outcome == beamcore::OUTCOME_REFUSED_UNSAFE || outcome == beamcore::OUTCOME_NOT_STORED
                         || outcome == beamcore::OUTCOME_COMPONENT_MISSING;
    if (refused && m_refusal.outcome == beamcore::OUTCOME_APPLIED)
        m_refusal = Refusal{outcome, lastOutcomeReason()};
}

DisplayConnection::Refusal DisplayConnection::takeRefusal() noexcept { return std::exchange(m_refusal, Refusal()); }

DisplayConnection::UnsentPicture DisplayConnection::takeUnsentPicture() noexcept
{
    return std::exchange(m_unsent, UnsentPicture());
}

} // namespace cantica
