// Where the live medium is: every projector reply carries its medium's play state and position
// ("m:ss"), which each display keeps as a MediaReport; a display that was away is caught up to
// the freshest of them (CatchUpDisplayObject), so that its medium goes on where the others are.
#ifndef PRESENTER_MODELS_MEDIAPLACE_H
#define PRESENTER_MODELS_MEDIAPLACE_H

#include <vellrt/vlstring.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <vector>

class DisplayStatus;

namespace presenter {

using MediaClock = std::chrono::steady_clock;

// The projector's media play states, as far as the Presenter tells them apart.
inline constexpr int32_t kPlayStateNone = 0;
inline constexpr int32_t kPlayStateStopped = 1;
inline constexpr int32_t kPlayStatePaused = 2;
inline constexpr int32_t kPlayStatePlaying = 3;
inline constexpr int32_t kPlayStateFastForward = 4;
inline constexpr int32_t kPlayStateFastReverse = 5;

// What one display last reported of the medium it was sent.
struct MediaReport {
    vell::VLString file; // the medium sent to the display (DisplayConnection::getMediaFile)
    int32_t playState = kPlayStateNone;
    int64_t positionMs = 0;
    MediaClock::time_point readAt;
};

// Whether a status reports its medium played to its end: stopped where its length ends, which
// keeps its last picture shown (a stop goes back to the start and hides the video).
bool showsItsEnd(const DisplayStatus& status);

// A display reported that the medium sent to it played to its end.
struct MediumEnd {
    vell::VLString file;
    int64_t positionMs = 0; // where it ended
    // The display had every object and action queued for it until then (it was caught up since
    // it connected), so the report tells of every command sent before.
    MediaClock::time_point followsUpTo;
};

// The milliseconds of a media time text ("m:ss", or "h:mm:ss"); nullopt for an empty or
// malformed text.
std::optional<int64_t> parseMediaTime(const vell::VLString& text);

// The report a status makes of file, read at readAt; nullopt when it tells nothing of where the
// medium is (no file sent, nothing opened there, no position given).
std::optional<MediaReport> mediaReportOf(const vell::VLString& file, const DisplayStatus& status,
                                         MediaClock::time_point readAt);

// Of the reports, the freshest of file read after it was opened (openedAt); nullopt when none.
std::optional<MediaReport> freshestReport(const std::vector<MediaReport>& reports, const vell::VLString& file,
                                          MediaClock::time_point openedAt);

// Where a medium reported as report is at now: a medium that played when it was read and still
// plays (playing) went on meanwhile; any other stays where it was.
int64_t positionAt(const MediaReport& report, bool playing, MediaClock::time_point now);

} // namespace presenter

#endif
