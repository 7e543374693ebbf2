/* ContentHost: the output window's foreign content (ForeignContent), made of a media part, a
 * slide show part and a web page part, created on first use by the factories given. It keeps
 * them apart: opening a slide show stops the media and closes the shown slide show first;
 * opening a web page stops the media and closes the slide show. Closing and opening again,
 * also inside one transaction, leaves the newly opened content shown. A web page that cannot
 * be shown in this process (WebPart::startProblem) is refused with a warning that names the
 * reason, and the screen stays as it was.
 *
 * Threads: the window thread only. */
#ifndef PROJECTOR_CONTENTHOST_H
#define PROJECTOR_CONTENTHOST_H

#include <Projector/content/contentparts.h>
#include <Projector/controllers/outputhost.h>
#include <vellrt/vlthreadowner.h>

#include <functional>
#include <memory>

namespace projector {

class ContentHost : public ForeignContent {
public:
    struct Factories {
        std::function<std::unique_ptr<MediaPart>()> media;
        std::function<std::unique_ptr<SlidePart>()> slides;
        std::function<std::unique_ptr<WebPart>()> web;
    };

    explicit ContentHost(Factories factories);
    ~ContentHost() override;

    bool mediaOpen(const vell::VLString& pathOrUrl) override;
    bool mediaCommand(int32_t subcommand, int32_t value) override;
    bool mediaState(int32_t& volume, int32_t& playState) override;
    bool mediaTimes(int64_t& durationMs, int64_t& positionMs) override;
    void closeSlideShow() override;
    bool slideShowFailed() const override;
    bool slideShowCommand(int32_t subcommand, const vell::VLValue& value) override;
    bool browserCommand(int32_t subcommand, const vell::VLValue& value) override;
    // The web part's start problem (WebPart::startProblem); empty without a web part.
    vell::VLString webPageProblem() override;
    // The failure of the medium or page opened last (MediaPart::failure, WebPart::failure)
    // while it is the content shown: until it closes (a medium's stop included) or other
    // content opens.
    vell::VLString contentFailure() override;
    // The page's message (WebPart::message) while a page is the content shown.
    vell::VLString contentMessage() override;

    // Closes the slide show and the web page (the output window closes).
    void closeAll();

private:
    MediaPart* media();
    SlidePart* slides();
    WebPart* web();
    void stopMedia();

    // What was opened last and has not closed since, whose failure or message a reply tells.
    enum class Opened { None, Media, Slides, Web };

    Factories m_factories;
    Opened m_opened = Opened::None;
    std::unique_ptr<MediaPart> m_media;
    std::unique_ptr<SlidePart> m_slides;
    std::unique_ptr<WebPart> m_web;
    vell::VLThreadOwner m_owner; // the window thread that made the host
};

} // namespace projector

#endif
