// Where the live medium is, from what the displays report.
#include <Presenter/models/mediaplace.h>

#include <Beamcore/displaystatus.h>

#include <limits>
#include <string>

namespace presenter {

// Each colon folds the finished part into seconds. "1:02:03" goes 1, then 62, then 3723 seconds,
// and gives 3723000. Parts are not held to 59, so "0:90" gives 90000.
std::optional<int64_t> parseMediaTime(const vell::VLString& text)
{
    const std::string utf8 = text.toUtf8();
    int64_t seconds = 0;
    int64_t part = 0;
    int parts = 0;
    bool digits = false;
    for (const char c : utf8) {
        if (c >= '0' && c <= '9') {
            // Checked before the multiplication, which keeps part, and the sums built from it,
            // well inside 64 bits.
            if (part > std::numeric_limits<int32_t>::max())
                return std::nullopt; // no medium is that long
            part = part * 10 + (c - '0');
            digits = true;
        } else if (c == ':' && digits && parts < 2) {
            seconds = seconds * 60 + part;
            part = 0;
            digits = false;
            ++parts;
        } else {
            return std::nullopt;
        }
    }
    // Rejects an empty text, a trailing colon as in "3:", and a bare number such as "45".
    if (!digits || parts == 0)
        return std::nullopt;
    return (seconds * 60 + part) * 1000;
}

std::optional<MediaReport> mediaReportOf(const vell::VLString& file, const DisplayStatus& status,
                                         MediaClock::time_point readAt)
{
    if (file.isEmpty() || status.getMediaPlayState() == kPlayStateNone)
        return std::nullopt;
    const std::optional<int64_t> position = parseMediaTime(status.getMediaPosition());
    if (!position)
        return std::nullopt;
    return MediaReport{file, status.getMediaPlayState(), *position, readAt};
}

bool showsItsEnd(const DisplayStatus& status)
{
    // Without the check for an empty duration, a status giving neither time would count as an end.
    return status.getMediaPlayState() == kPlayStateStopped && !status.getMediaDuration().isEmpty()
           && status.getMediaPosition() == status.getMediaDuration();
}

std::optional<MediaReport> freshestReport(const std::vector<MediaReport>& reports, const vell::VLString& file,
                                          MediaClock::time_point openedAt)
{
    std::optional<MediaReport> freshest;
    for (const MediaReport& report : reports) {
        // One read before the medium was opened last is of its earlier showing.
        if (report.file != file || report.readAt < openedAt)
            continue;
        // Of reports read at the same moment, the first in the list is kept.
        if (!freshest || report.readAt > freshest->readAt)
            freshest = report;
    }
    return freshest;
}

int64_t positionAt(const MediaReport& report, bool playing, MediaClock::time_point now)
{
    // Only normal playing advances; a medium reported as winding stays at its reported place. A
    // now before readAt never moves it back.
    if (!playing || report.playState != kPlayStatePlaying || now <= report.readAt)
        return report.positionMs;
    // Reported at 60000 and read 2.5 seconds ago, it is now at 62500.
    return report.positionMs + std::chrono::duration_cast<std::chrono::milliseconds>(now - report.readAt).count();
}

} // namespace presenter
