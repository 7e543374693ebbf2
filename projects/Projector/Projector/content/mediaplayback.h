/* MediaPlayback: one medium played by the media framework itself (a playbin pipeline), the
 * picture drawn by the framework straight into a native window of ours, as a media player
 * does. Decoding, converting and scaling to the window's size run on the framework's streaming
 * threads and the picture goes to the X server from there: the window thread only sends
 * commands and reads the pipeline's messages, so it stays free for texts while a clip plays.
 *
 * The states follow a media player's: play, pause and stop take effect in playbackState() at
 * once while the pipeline follows; a stopped medium keeps its length and place but holds no
 * decoder or picture (its memory goes back) until it is played, paused or moved again; a medium
 * that played to its end is stopped with its last picture kept.
 *
 * A medium the framework cannot play (not a medium at all, a picture under a medium's name, one
 * whose length cannot be told, a clip that ends well before the length it states) is Invalid,
 * with the reason (failure()), and stays stopped whatever is asked of it until another is
 * opened; the failed hook tells the owner at once.
 *
 * Without a window (no X11 platform, as with the offscreen platform of the unit tests) the
 * picture goes nowhere, while the clock, times and sound behave the same.
 *
 * Threads: the window thread; the pipeline's messages reach it as queued calls. */
#ifndef PROJECTOR_MEDIAPLAYBACK_H
#define PROJECTOR_MEDIAPLAYBACK_H

#include <QObject>
#include <QSize>
#include <QUrl>

#include <QString>

#include <atomic>
#include <cstdint>
#include <functional>

typedef struct _GstElement GstElement;
typedef struct _GstMessage GstMessage;

namespace projector {

class MediaPlayback {
public:
    enum class Status { NoMedia, Loading, Loaded, Ended, Invalid };
    enum class PlaybackState { Stopped, Paused, Playing };

    // window: the native window the picture is drawn into (0 for none).
    explicit MediaPlayback(uintptr_t window);
    ~MediaPlayback();
    MediaPlayback(const MediaPlayback&) = delete;
    MediaPlayback& operator=(const MediaPlayback&) = delete;

    // Opens the medium stopped at its start (prerolled); an empty URL closes it.
    void setSource(const QUrl& url);
    QUrl source() const { return m_source; }

    void play();
    void pause();
    // Back to the start, its length kept; the pipeline lets the medium go (decoders, pictures)
    // until it is played, paused or moved again. One still opening stops at its start once
    // loaded, so that its length is known.
    void stop();
    void setPosition(int64_t positionMs);
    void setPlaybackRate(double rate);
    double playbackRate() const noexcept { return m_rate; }
    // 0..1, linear.
    void setVolume(double volume);
    double volume() const noexcept { return m_volume; }

    Status status() const noexcept { return m_status; }
    // Why the medium is Invalid, in words for the operator; empty otherwise.
    const QString& failure() const noexcept { return m_failure; }
    // Called on the window thread when the medium opened turns out Invalid after it was opened.
    std::function<void()> failed;
    PlaybackState playbackState() const noexcept { return m_state; }
    int64_t durationMs() const noexcept { return m_durationMs; }
    int64_t positionMs() const;
    bool hasVideo() const noexcept { return m_hasVideo; }
    // The pipeline holds the medium, or is on its way to (decoders and pictures in memory).
    bool holdsMedium() const noexcept { return m_prerolled || m_prerolling; }
    // A picture of this medium reached the window since it was opened.
    bool hasPicture() const noexcept { return m_pictureShown.load(std::memory_order_relaxed); }

    // The window made anew: the picture goes there from now on.
    void setWindow(uintptr_t window);
    // The window's size in device pixels: the picture is scaled to fit it, with black around.
    void setVideoSize(QSize size);
    // Draws the last picture again, if there is one, at the window's present size (the window
    // was exposed or resized).
    void expose();

private:
    void buildPipeline();
    void handleMessage(GstMessage* message);
    void applyState();
    // The pipeline ends its streaming and forgets the medium's pictures (kept: its place).
    void release();
    // Asks the pipeline to hold the medium at its place; false when it cannot.
    bool preroll();
    void seekTo(int64_t positionMs);
    void queryDuration();
    void queryVideo();
    // The medium cannot be played: Invalid with the words, the pipeline let go.
    void fail(const QString& why);

    uintptr_t m_window = 0;
    GstElement* m_pipeline = nullptr;
    GstElement* m_scaleCaps = nullptr; // the caps filter that sets the window's size
    GstElement* m_videoSink = nullptr;
    QObject m_receiver; // queued calls from the pipeline's bus land here
    QUrl m_source;
    Status m_status = Status::NoMedia;
    QString m_failure;
    PlaybackState m_state = PlaybackState::Stopped;
    bool m_prerolled = false;       // the pipeline holds the medium at a position
    bool m_prerolling = false;      // ... and is on its way there
    int64_t m_pendingSeekMs = -1;   // a position asked for before the pipeline could take it
    int64_t m_durationMs = 0;
    int64_t m_statedDurationMs = 0; // the length the file stated when it was first held
    int64_t m_lastPositionMs = 0;
    bool m_atStart = true;          // opened or stopped, not moved since: at 0 whatever the pipeline says
    double m_rate = 1.0;
    double m_volume = 1.0;
    bool m_hasVideo = false;
    QSize m_videoSize;
    std::atomic<uint64_t> m_generation{0}; // one more for each medium opened
    std::atomic<bool> m_pictureShown{false};
};

} // namespace projector

#endif
