// The display log: "display.log" in the folder "Presenter" of the log files folder, one text
// record for each item shown on all displays. Records are UTF-8 lines; line breaks and other
// control characters of titles and file names (which remote leaders also supply) are escaped,
// so that no value can start a line of its own and forge a record.
#ifndef PRESENTER_MODELS_DISPLAYLOG_H
#define PRESENTER_MODELS_DISPLAYLOG_H

#include <Basalt/vl_status.h>
#include <vellrt/vlfile.h>
#include <vellrt/vlstring.h>

#include <ctime>
#include <functional>
#include <memory>

namespace presenter {

class PlaylistItem;

// Window thread only (one per application).
class DisplayLog {
public:
    using Clock = std::function<std::time_t()>;

    // logFolder: the log files folder; clock: the time of the records (the system clock
    // when empty).
    explicit DisplayLog(vell::VLString logFolder, Clock clock = {});

    // Appends item's record and flushes, unless item is the item of the previous record, or
    // a bible passage of the book and bible of the previous bible record. The file and its
    // folder are made on first use. 0, or why the file could not be opened or written.
    // An item that no display showed (every display refused it or could not be reached) is
    // recorded as not shown, and is no previous record for the next item: showing it again
    // later is recorded again.
    vl_status writeLog(const PlaylistItem& item, bool shown = true);
    // The same with the record's time given: when the item went live, which may be well before
    // every display has answered.
    vl_status writeLog(const PlaylistItem& item, bool shown, std::time_t time);

    // The record of item at time (local time), ending with its empty line; the line
    // "shown=no" before that empty line when no display showed the item.
    static vell::VLString record(const PlaylistItem& item, std::time_t time, bool shown = true);
    // Backslash, line breaks and control characters written as escapes ("\\", "\n", "\r",
    // "\t", "\xHH").
    static vell::VLString escape(const vell::VLString& value);

    vell::VLString path() const;

private:
    // Appends text to the file, opened (and its folder made) first when it is not.
    vl_status append(const vell::VLString& text);

    vell::VLString m_folder;
    Clock m_clock;
    vell::VLStdioFile m_file;
    std::weak_ptr<const PlaylistItem> m_lastItem;
    const PlaylistItem* m_lastAddress = nullptr;
    const void* m_lastBook = nullptr;
    const void* m_lastBible = nullptr;
};

} // namespace presenter

#endif
