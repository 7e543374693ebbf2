// One medium played by the media framework, drawn straight into a window of ours.
#include "mediaplayback.h"

#include <QDebug>
#include <QImageReader>

#include <algorithm>
#include <malloc.h>
#include <memory>

#include <gst/gst.h>
#include <gst/video/videooverlay.h>

namespace projector {

namespace {

constexpr const char* kScaler = "videoconvertscale";
const QString kNotPlayable = QStringLiteral("not a medium the display can play");
// How far short of its stated length a file may end and still count as played to its end.
constexpr int64_t kEndToleranceMs = 1000;

// 83000 ms as "1:23".
QString clockTime(int64_t ms)
{
    const int64_t seconds = ms / 1000;
    return QStringLiteral("%1:%2").arg(seconds / 60).arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

GstElement* makeElement(const char* factory) { return gst_element_factory_make(factory, nullptr); }

// Only the messages the player acts on cross to the window thread.
bool wanted(GstMessage* message)
{
    switch (GST_MESSAGE_TYPE(message)) {
    case GST_MESSAGE_EOS:
    case GST_MESSAGE_ERROR:
    case GST_MESSAGE_ASYNC_DONE:
    case GST_MESSAGE_DURATION_CHANGED:
        return true;
    default:
        return false;
    }
}

/* The picture's way to the window: converted to the window's pixel format and scaled to its
 * size in one pass (black borders keep the clip's shape), then put on the window by the X
 * server from shared memory. No GL: it works the same with and without a GPU. */
GstElement* makeWindowOutput(GstElement** scaleCaps, GstElement** sink)
{
    GstElement* bin = gst_bin_new("videooutput");
    GstElement* convert = makeElement(kScaler);
    GstElement* scale = nullptr;
    if (!convert) {
        // Older media frameworks have the two halves apart.
        convert = makeElement("videoconvert");
        scale = makeElement("videoscale");
    }
    GstElement* caps = makeElement("capsfilter");
    GstElement* out = makeElement("ximagesink");
    if (!bin || !convert || (!scale && !gst_element_factory_find(kScaler)) || !caps || !out) {
        for (GstElement* element : {bin, convert, scale, caps, out})
            if (element)
                gst_object_unref(element);
        return nullptr;
    }
    // The window's own events reach the window thread, which asks for a redraw on exposure.
    g_object_set(out, "handle-events", FALSE, nullptr);
    gst_bin_add_many(GST_BIN(bin), convert, caps, out, nullptr);
    bool linked = true;
    if (scale) {
        gst_bin_add(GST_BIN(bin), scale);
        linked = gst_element_link_many(convert, scale, caps, out, nullptr);
    } else {
        linked = gst_element_link_many(convert, caps, out, nullptr);
    }
    GstPad* input = gst_element_get_static_pad(convert, "sink");
    gst_element_add_pad(bin, gst_ghost_pad_new("sink", input));
    gst_object_unref(input);
    if (!linked) {
        gst_object_unref(bin);
        return nullptr;
    }
    *scaleCaps = caps;
    *sink = out;
    return bin;
}

} // namespace

MediaPlayback::MediaPlayback(uintptr_t window) : m_window(window)
{
    if (!gst_is_initialized())
        gst_init(nullptr, nullptr);
    buildPipeline();
}

MediaPlayback::~MediaPlayback()
{
    if (!m_pipeline)
        return;
    // NULL ends every streaming thread: no message is posted after it.
    gst_element_set_state(m_pipeline, GST_STATE_NULL);
    GstBus* bus = gst_element_get_bus(m_pipeline);
    gst_bus_set_sync_handler(bus, nullptr, nullptr, nullptr);
    gst_object_unref(bus);
    gst_object_unref(m_pipeline);
}

void MediaPlayback::buildPipeline()
{
    m_pipeline = makeElement("playbin");
    if (!m_pipeline) {
        qWarning("media: the media framework has no player (playbin): media cannot be played");
        return;
    }
    GstElement* output = nullptr;
    if (m_window) {
        output = makeWindowOutput(&m_scaleCaps, &m_videoSink);
        if (output)
            gst_video_overlay_set_window_handle(GST_VIDEO_OVERLAY(m_videoSink), guintptr(m_window));
        else
            qWarning("media: the media framework cannot draw into a window here: video plays without a picture");
    }
    if (!output) {
        m_scaleCaps = nullptr;
        // Kept in time with the clock, as a shown picture would be.
        output = m_videoSink = makeElement("fakesink");
        if (output)
            g_object_set(output, "sync", TRUE, nullptr);
    }
    if (m_videoSink) {
        GstPad* pad = gst_element_get_static_pad(m_videoSink, "sink");
        gst_pad_add_probe(
            pad, GST_PAD_PROBE_TYPE_BUFFER,
            [](GstPad*, GstPadProbeInfo*, gpointer data) {
                static_cast<MediaPlayback*>(data)->m_pictureShown.store(true, std::memory_order_relaxed);
                return GST_PAD_PROBE_OK;
            },
            this, nullptr);
        gst_object_unref(pad);
        g_object_set(m_pipeline, "video-sink", output, nullptr);
    }

    GstBus* bus = gst_element_get_bus(m_pipeline);
    gst_bus_set_sync_handler(
        bus,
        [](GstBus*, GstMessage* message, gpointer data) {
            auto* self = static_cast<MediaPlayback*>(data);
            if (wanted(message)) {
                // Runs on the thread that posts; the generation tells a message of a medium
                // since closed from one of the medium open now.
                const uint64_t generation = self->m_generation.load();
                std::shared_ptr<GstMessage> held(gst_message_ref(message), gst_message_unref);
                QMetaObject::invokeMethod(
                    &self->m_receiver,
                    [self, held, generation] {
                        if (generation == self->m_generation.load())
                            self->handleMessage(held.get());
                    },
                    Qt::QueuedConnection);
            }
            return GST_BUS_DROP;
        },
        this, nullptr);
    gst_object_unref(bus);
}

void MediaPlayback::setSource(const QUrl& url)
{
    m_source = url;
    m_status = url.isEmpty() ? Status::NoMedia : Status::Loading;
    m_state = PlaybackState::Stopped;
    m_prerolled = false;
    m_pendingSeekMs = -1;
    m_durationMs = 0;
    m_statedDurationMs = 0;
    m_lastPositionMs = 0;
    m_atStart = true;
    m_rate = 1.0;
    m_hasVideo = false;
    m_failure.clear();
    if (!m_pipeline) {
        if (!url.isEmpty()) {
            m_status = Status::Invalid;
            m_failure = QStringLiteral("the display has no media player");
        }
        return;
    }
    release();
    if (url.isEmpty())
        return;
    const QByteArray uri = url.toEncoded();
    g_object_set(m_pipeline, "uri", uri.constData(), nullptr);
    if (!preroll()) {
        m_status = Status::Invalid;
        m_failure = kNotPlayable;
    }
}

void MediaPlayback::play()
{
    if (m_status == Status::Invalid)
        return;
    m_state = PlaybackState::Playing;
    m_atStart = false;
    if (m_status == Status::Ended) {
        m_status = Status::Loaded;
        seekTo(0);
    }
    applyState();
}

void MediaPlayback::pause()
{
    if (m_status == Status::Invalid)
        return;
    m_state = PlaybackState::Paused;
    m_atStart = false;
    if (m_status == Status::Ended)
        m_status = Status::Loaded;
    applyState();
}

void MediaPlayback::stop()
{
    m_state = PlaybackState::Stopped;
    if (m_status == Status::Ended)
        m_status = Status::Loaded;
    m_lastPositionMs = 0;
    m_atStart = true;
    m_pendingSeekMs = -1;
    if (m_status == Status::Loading || !holdsMedium())
        return; // still opening (it stops at its start once loaded), or let go already
    // Stopped, the medium holds nothing: decoders, frames and the sink's pictures go, and the
    // memory they took goes back to the system, also when it was on its way back to them. It
    // prerolls again when asked to move.
    release();
    malloc_trim(0);
}

void MediaPlayback::release()
{
    // NULL ends the streaming, so the messages still queued are of an older generation from
    // here on, and lets the sink forget its last picture, which it would otherwise draw again
    // at an exposure.
    gst_element_set_state(m_pipeline, GST_STATE_NULL);
    ++m_generation;
    m_prerolled = false;
    m_prerolling = false;
    m_pictureShown.store(false, std::memory_order_relaxed);
    if (m_window && m_scaleCaps)
        gst_video_overlay_set_window_handle(GST_VIDEO_OVERLAY(m_videoSink), guintptr(m_window));
}

bool MediaPlayback::preroll()
{
    if (m_prerolled || m_prerolling)
        return true;
    m_prerolling = true;
    return gst_element_set_state(m_pipeline, GST_STATE_PAUSED) != GST_STATE_CHANGE_FAILURE;
}

void MediaPlayback::setPosition(int64_t positionMs)
{
    positionMs = std::max<int64_t>(0, positionMs);
    m_lastPositionMs = positionMs;
    m_atStart = false;
    if (m_prerolled)
        seekTo(positionMs);
    else
        m_pendingSeekMs = positionMs;
}

void MediaPlayback::setPlaybackRate(double rate)
{
    if (rate == m_rate)
        return;
    m_rate = rate;
    // The rate is a property of a seek: one to where the medium is now, made once the pipeline
    // holds the medium when it does not yet.
    if (m_prerolled)
        seekTo(positionMs());
    else if (m_pendingSeekMs < 0)
        m_pendingSeekMs = positionMs();
}

void MediaPlayback::setVolume(double volume)
{
    m_volume = std::clamp(volume, 0.0, 1.0);
    if (m_pipeline)
        g_object_set(m_pipeline, "volume", m_volume, nullptr);
}

int64_t MediaPlayback::positionMs() const
{
    if (m_atStart)
        return 0;
    gint64 position = 0;
    if (m_prerolled && m_pendingSeekMs < 0 && gst_element_query_position(m_pipeline, GST_FORMAT_TIME, &position)
        && position >= 0)
        return position / GST_MSECOND;
    return m_lastPositionMs;
}

void MediaPlayback::setVideoSize(QSize size)
{
    if (size == m_videoSize || !m_scaleCaps)
        return;
    m_videoSize = size;
    GstCaps* caps = size.isEmpty()
                        ? gst_caps_new_any()
                        : gst_caps_new_simple("video/x-raw", "width", G_TYPE_INT, size.width(), "height", G_TYPE_INT,
                                              size.height(), "pixel-aspect-ratio", GST_TYPE_FRACTION, 1, 1, nullptr);
    g_object_set(m_scaleCaps, "caps", caps, nullptr);
    gst_caps_unref(caps);
}

void MediaPlayback::setWindow(uintptr_t window)
{
    if (!m_window || !window || !m_scaleCaps)
        return; // without a window from the start, the picture goes nowhere for good
    m_window = window;
    gst_video_overlay_set_window_handle(GST_VIDEO_OVERLAY(m_videoSink), guintptr(m_window));
}

void MediaPlayback::expose()
{
    // The sink also reads the window's size again here: it does not follow the window's events.
    if (m_window && m_videoSink && GST_IS_VIDEO_OVERLAY(m_videoSink))
        gst_video_overlay_expose(GST_VIDEO_OVERLAY(m_videoSink));
}

void MediaPlayback::applyState()
{
    if (!m_pipeline || m_status == Status::Invalid || m_status == Status::NoMedia)
        return;
    if (!m_prerolled) {
        preroll(); // taken up once the medium has prerolled
        return;
    }
    gst_element_set_state(m_pipeline, m_state == PlaybackState::Playing ? GST_STATE_PLAYING : GST_STATE_PAUSED);
}

void MediaPlayback::seekTo(int64_t positionMs)
{
    m_lastPositionMs = positionMs;
    const auto flags = GstSeekFlags(GST_SEEK_FLAG_FLUSH | GST_SEEK_FLAG_ACCURATE);
    if (!gst_element_seek(m_pipeline, m_rate, GST_FORMAT_TIME, flags, GST_SEEK_TYPE_SET, positionMs * GST_MSECOND,
                          GST_SEEK_TYPE_NONE, GST_CLOCK_TIME_NONE))
        m_pendingSeekMs = positionMs; // tried again once the pipeline has settled
}

void MediaPlayback::queryDuration()
{
    gint64 duration = 0;
    if (gst_element_query_duration(m_pipeline, GST_FORMAT_TIME, &duration) && duration > 0)
        m_durationMs = duration / GST_MSECOND;
}

void MediaPlayback::queryVideo()
{
    gint videoStreams = 0;
    g_object_get(m_pipeline, "n-video", &videoStreams, nullptr);
    m_hasVideo = videoStreams > 0;
}

void MediaPlayback::fail(const QString& why)
{
    m_status = Status::Invalid;
    m_failure = why;
    m_state = PlaybackState::Stopped;
    m_prerolled = false;
    m_prerolling = false;
    m_pendingSeekMs = -1;
    m_durationMs = 0;
    m_lastPositionMs = 0;
    m_atStart = true;
    gst_element_set_state(m_pipeline, GST_STATE_READY);
    if (failed)
        failed();
}

void MediaPlayback::handleMessage(GstMessage* message)
{
    switch (GST_MESSAGE_TYPE(message)) {
    case GST_MESSAGE_ASYNC_DONE:
        m_prerolled = true;
        m_prerolling = false;
        if (m_status == Status::Loading)
            m_status = Status::Loaded;
        queryDuration();
        queryVideo();
        // A file whose length the framework cannot tell once it holds it is a picture under a
        // medium's name, or cut short (or broken): it would play as far as it goes with nothing
        // to follow it by. A stream may have no length.
        if (m_durationMs <= 0 && m_source.isLocalFile()) {
            const QByteArray picture = QImageReader::imageFormat(m_source.toLocalFile());
            fail(kNotPlayable + (picture.isEmpty()
                                     ? QStringLiteral(" (its length cannot be told: it may be cut short)")
                                     : QStringLiteral(": it is a picture (%1), not a medium")
                                           .arg(QString::fromLatin1(picture.toUpper()))));
            break;
        }
        if (m_statedDurationMs <= 0)
            m_statedDurationMs = m_durationMs;
        if (m_pendingSeekMs >= 0) {
            const int64_t target = m_pendingSeekMs;
            m_pendingSeekMs = -1;
            seekTo(target);
        }
        applyState();
        break;
    case GST_MESSAGE_DURATION_CHANGED:
        queryDuration();
        break;
    case GST_MESSAGE_EOS: {
        // A file that ends well before the length it states was cut short: it is told as such,
        // not as a medium that played to its end.
        gint64 reached = 0;
        if (m_rate > 0 && m_source.isLocalFile() && m_statedDurationMs > 0
            && gst_element_query_position(m_pipeline, GST_FORMAT_TIME, &reached) && reached > 0) {
            const int64_t reachedMs = reached / GST_MSECOND;
            if (m_statedDurationMs - reachedMs > std::max<int64_t>(kEndToleranceMs, m_statedDurationMs / 20)) {
                fail(QStringLiteral("the medium ended early, at %1 of the %2 it states (it may be cut short)")
                         .arg(clockTime(reachedMs), clockTime(m_statedDurationMs)));
                break;
            }
        }
        // Stopped at its end with the last picture kept on the window.
        m_status = Status::Ended;
        m_state = PlaybackState::Stopped;
        m_rate = 1.0;
        queryDuration();
        m_lastPositionMs = m_durationMs;
        gst_element_set_state(m_pipeline, GST_STATE_PAUSED);
        break;
    }
    case GST_MESSAGE_ERROR: {
        // The elements after the one that failed report their own, vaguer errors: the first
        // tells why.
        if (m_status == Status::Invalid)
            break;
        GError* error = nullptr;
        gchar* detail = nullptr;
        gst_message_parse_error(message, &error, &detail);
        qWarning("media: %s cannot be played: %s", qUtf8Printable(m_source.toDisplayString()),
                 error ? error->message : "unknown error");
        const QString why = error && error->message ? QString::fromUtf8(error->message) : QString();
        if (error)
            g_error_free(error);
        g_free(detail);
        fail(why.isEmpty() ? kNotPlayable : kNotPlayable + QStringLiteral(" (") + why + QLatin1Char(')'));
        break;
    }
    default:
        break;
    }
}

} // namespace projector
