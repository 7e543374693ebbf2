/* What the command interpreter asks of the output window that it drives, kept small so the
 * interpreter has no widget code and tests drive it with a fake: the refresh after a change,
 * closing, the alert timer, and the foreign content (media player, slide show viewer, web
 * page) that the window hosts.
 *
 * Threads: the window thread only. */
#ifndef PROJECTOR_OUTPUTHOST_H
#define PROJECTOR_OUTPUTHOST_H

#include <vellrt/vlstring.h>
#include <vellrt/vlvalue.h>

#include <cstdint>

namespace projector {

/* The media player, slide show viewer and web page over the output window. Each call returns
 * false when its component cannot be created or is missing. */
class ForeignContent {
public:
    virtual ~ForeignContent() = default;
    // Opens a media path or URL (auto start off, no controls).
    virtual bool mediaOpen(const vell::VLString& pathOrUrl) = 0;
    // Subcommands 1 play, 2 pause, 3 stop, ... 8 volume (value 0..100).
    virtual bool mediaCommand(int32_t subcommand, int32_t value) = 0;
    // The media player's volume and play state; false when there is no player.
    virtual bool mediaState(int32_t& volume, int32_t& playState) = 0;
    // The open medium's length and play position in milliseconds; false when there is none.
    virtual bool mediaTimes(int64_t& durationMs, int64_t& positionMs)
    {
        (void)durationMs;
        (void)positionMs;
        return false;
    }
    virtual void closeSlideShow() = 0;
    // The slide show opened last could not be shown after it was taken (SlidePart::failed).
    virtual bool slideShowFailed() const { return false; }
    virtual bool slideShowCommand(int32_t subcommand, const vell::VLValue& value) = 0;
    virtual bool browserCommand(int32_t subcommand, const vell::VLValue& value) = 0;
    // Why no web page can be shown in this process, in words for the operator (the reply to a
    // refused page carries it); empty when one can, or when no more is known.
    virtual vell::VLString webPageProblem() { return vell::VLString(); }
    // Why the medium or web page opened last does not show, found after it was opened (not a
    // medium the player can play, a page that did not load), in words for the operator; empty
    // while it shows, once it closed or other content opened.
    virtual vell::VLString contentFailure() { return vell::VLString(); }
    // What the web page shown said or asked (answered already), each thing once, in words for
    // the operator; empty when nothing, or no page is shown.
    virtual vell::VLString contentMessage() { return vell::VLString(); }
};

class OutputHost {
public:
    virtual ~OutputHost() = default;
    // The display changed: the renderer's update, then the whole window is painted again.
    virtual void refreshDisplay() = 0;
    // Closes the output window (the program ends).
    virtual void closeOutput() = 0;
    // Starts the alert timer with this time; a running one starts again from now.
    virtual void startAlertTimer(int32_t durationMs) = 0;
    // Null when the window hosts no foreign content.
    virtual ForeignContent* foreignContent() = 0;
};

} // namespace projector

#endif
