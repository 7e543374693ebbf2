/* A small projector for the client's tests and benchmark: listens on 127.0.0.1 port 0,
 * serves one connection at a time and answers every message as a projector does (field 1 =
 * 0, the outcome in field 2, then its display status), applying the commands through the
 * shared parsers. Modes make it misbehave: stay silent, answer garbage bytes, answer with
 * another command's id, or leave field 1 out; one request can be refused, one command held
 * unanswered (as a projector busy with it holds every connection) and the connection dropped.
 * It has no media player, slide show viewer or web page unless told to play them (as the
 * projector's own parts behave, without showing anything), and keeps what it shows layer by
 * layer. */
#ifndef BEAMLINK_TESTS_STUBPROJECTOR_H
#define BEAMLINK_TESTS_STUBPROJECTOR_H

#include <Beamcore/displaystatus.h>
#include <Beamcore/projectorprotocol.h>

#include <vellrt/vlmsg.h>
#include <vellrt/vlsocket.h>
#include <vellrt/vlvalue.h>

#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

class StubProjector {
public:
    enum class Mode { Normal, Silent, Garbage, WrongReplyId, NoResult };

    StubProjector();
    ~StubProjector();
    StubProjector(const StubProjector&) = delete;
    StubProjector& operator=(const StubProjector&) = delete;

    uint16_t port() const { return m_port; }
    void setMode(Mode mode) { m_mode = mode; }
    // The projector's own filter: a set bit accepts a kind (default: every kind).
    void setAcceptFilter(int32_t bits) { m_acceptFilter = bits; }
    void setVersionTexts(const vell::VLString& first, const vell::VLString& second);
    // The request with this number (counting from 1 over every request received) is refused:
    // not applied, and answered with a failure status in field 1. 0 refuses none.
    void refuseRequest(size_t number) { m_refuseNumber = number; }
    // Keeps a copy of every request (default); off, only their number (benchmarks).
    void keepRequests(bool keep) { m_keepRequests = keep; }
    // The next request of this command is answered only after release(); until then nothing
    // else is served, on this connection or a new one.
    void holdCommand(uint32_t command);
    void release();
    bool holding() const;
    // Closes the connection being served, as a network failure would.
    void dropConnection() { m_drop = true; }
    // Starts again as a projector program does, on the same port: what it shows is forgotten
    // (its modes stay) and the connection being served is closed.
    void restart();
    // Status flags the projector sets by itself (DS_...).
    void setStatusFlag(uint32_t bits, bool on);
    // Plays a media player, a slide show viewer of kSlidePages pages and a web page (default:
    // none, and their requests are answered as a projector without them answers).
    void setShowsContent(bool on) { m_showsContent = on; }
    // The medium opened has played on to positionMs (the stand-in's media do not play by
    // themselves); its status reports the position from the next reply on.
    void setMediaPosition(int64_t positionMs);
    // The medium opened and played has run to its end, lengthMs long, as a projector's medium
    // does by itself: stopped there, its last picture still shown, its length and position both
    // lengthMs. Played again, it starts from its start.
    void playToEnd(int64_t lengthMs);
    static constexpr int kSlidePages = 3;

    // What the stand-in shows, layer by layer: the pictures by the path their request named,
    // the medium only while its picture covers the page (played, and not stopped).
    struct Shown {
        vell::VLString background;
        int32_t backgroundMode = 0;
        vell::VLString foreground;
        int32_t foregroundMode = 0;
        std::array<vell::VLString, REGION_COUNT> texts; // the alert's included
        beamcore::Color pageColor = 0;
        DisplayFont bodyFont;
        bool black = false;
        bool inactive = false;
        bool frozen = false;
        vell::VLString medium;
        int32_t mediaPlayState = 0;
        int64_t mediaPositionMs = 0;
        vell::VLString slideShow;
        int slidePage = 0; // from 0
        vell::VLString webPage;
        bool operator==(const Shown&) const = default;
    };
    Shown shown() const;

    // Every message received, in order (a transaction as one message).
    std::vector<vell::VLMsg> requests() const;
    vell::VLMsg lastRequest() const;
    size_t requestCount() const;
    // Waits (up to timeout) until count messages have come.
    bool waitForRequests(size_t count, std::chrono::milliseconds timeout = std::chrono::seconds(20)) const;
    int connectionsAccepted() const { return m_accepted.load(); }

    DisplayStatus status() const;
    vell::VLString regionText(int region) const;
    // Redraws after changes, and the transition the last one used.
    int redraws() const;
    DisplayTransition lastRedrawTransition() const;
    size_t lastImageBytes() const;
    bool shutdownRequested() const { return m_shutdown.load(); }

private:
    void acceptLoop();
    void serve(vell::VLTcpSocket& connection);
    vell::VLMsg answer(const vell::VLMsg& request, vell::VLIPAddress peer);
    vell::VLMsg refusal(const vell::VLMsg& request) const;
    beamcore::RequestOutcome apply(const vell::VLMsg& request, vell::VLIPAddress peer, bool& changed);
    beamcore::RequestOutcome applyOne(const vell::VLMsg& request, vell::VLIPAddress peer, bool& changed);
    beamcore::RequestOutcome applyContent(uint32_t command, int32_t subcommand, const vell::VLValue& value);
    // The media fields of the status as the player leaves them: the position of the medium
    // opened, none without one.
    void setPlayState(int32_t state);
    // Everything shown as when the stand-in started.
    void clearShown();
    void stopMedia();

    vell::VLTcpSocket m_listener;
    uint16_t m_port = 0;
    std::atomic<bool> m_stopping{false};
    std::atomic<Mode> m_mode{Mode::Normal};
    std::atomic<int32_t> m_acceptFilter{-1};
    std::atomic<int> m_accepted{0};
    std::atomic<bool> m_shutdown{false};
    std::atomic<bool> m_keepRequests{true};
    std::atomic<size_t> m_refuseNumber{0};
    std::atomic<bool> m_drop{false};
    std::atomic<bool> m_showsContent{false};

    mutable std::mutex m_mutex; // guards everything below
    mutable std::condition_variable m_received;
    std::vector<vell::VLMsg> m_requests;
    size_t m_requestCount = 0;
    DisplayStatus m_status;
    std::array<vell::VLString, REGION_COUNT> m_texts;
    std::optional<DisplayTransition> m_nextTransition;
    DisplayTransition m_lastRedrawTransition;
    int m_redraws = 0;
    size_t m_lastImageBytes = 0;
    vell::VLString m_version1, m_version2;
    std::array<vell::VLString, 2> m_images; // background, foreground: the path each request named
    std::array<int32_t, 2> m_imageModes{};
    vell::VLString m_medium;
    bool m_mediaCovers = false;
    int64_t m_mediaPositionMs = 0;
    int64_t m_mediaLengthMs = 0; // told by playToEnd, else unknown
    bool m_mediaEnded = false;
    vell::VLString m_slideShow;
    int m_slidePage = 0;
    vell::VLString m_webPage;
    std::optional<uint32_t> m_holdCommand;
    bool m_held = false; // a held request waits for release()

    std::thread m_thread;
};

#endif
