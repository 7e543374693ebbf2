/* The three kinds of foreign content over the output window, each behind a small interface
 * so that ContentHost's rules (which one closes which) are tested with fakes and each real
 * part lives in a file of its own (MediaPane, SlideShow, WebPage).
 *
 * Threads: the window thread only. */
#ifndef PROJECTOR_CONTENTPARTS_H
#define PROJECTOR_CONTENTPARTS_H

#include <QString>

#include <cstdint>

namespace projector {

/* Play states reported in the display status (the media player's own numbers are not
 * visible to peers):
 *   0 none (nothing opened)   1 stopped        2 paused     3 playing
 *   4 fast forward            5 fast reverse   6 opening    10 ready (opened, not started) */
enum MediaPlayState : int32_t {
    PLAY_STATE_NONE = 0,
    PLAY_STATE_STOPPED = 1,
    PLAY_STATE_PAUSED = 2,
    PLAY_STATE_PLAYING = 3,
    PLAY_STATE_FAST_FORWARD = 4,
    PLAY_STATE_FAST_REVERSE = 5,
    PLAY_STATE_OPENING = 6,
    PLAY_STATE_READY = 10,
};

struct MediaReading {
    int32_t volume = 0;
    int32_t playState = PLAY_STATE_NONE;
    int64_t durationMs = 0;
    int64_t positionMs = 0;
    bool opened = false;
};

class MediaPart {
public:
    virtual ~MediaPart() = default;
    // Sets the source without playing and without showing the video.
    virtual bool open(const QString& pathOrUrl) = 0;
    // Subcommands 1..9 of the media command; others do nothing (and report true).
    virtual bool command(int32_t subcommand, int32_t value) = 0;
    virtual MediaReading reading() const = 0;
    // Why the medium opened last cannot be played, found once the player tried (not a medium
    // it can play, a clip cut short), in words for the operator; empty while it plays or loads.
    virtual QString failure() const { return QString(); }
};

class SlidePart {
public:
    virtual ~SlidePart() = default;
    // Starts showing the presentation file (a PDF at once, anything else once converted);
    // false when it cannot be shown (no converter, a PDF that does not load).
    virtual bool open(const QString& path) = 0;
    virtual void close() = 0;
    virtual void next() = 0;
    virtual void previous() = 0;
    // True once the file opened last turned out not to show after open() took it (its
    // conversion failed); false again from the next open or close.
    virtual bool failed() const { return false; }
};

class WebPart {
public:
    virtual ~WebPart() = default;
    // Why no page can be shown in this process (empty when one can), asked before anything
    // on screen changes.
    virtual QString startProblem() const { return QString(); }
    virtual bool open(const QString& url) = 0;
    virtual void close() = 0;
    // What the open page said or asked (and did unseen: a download, a refused address, a slow
    // load), each thing once, in words for the operator; empty when nothing or no page is open.
    virtual QString message() const { return QString(); }
    // Why the open page is not shown (it failed to load), in words for the operator; empty
    // while it loads or shows, and when no page is open.
    virtual QString failure() const { return QString(); }
};

} // namespace projector

#endif
