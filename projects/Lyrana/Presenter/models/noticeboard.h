// NoticeBoard: what the operator is told without being asked anything (a display that refused
// an item or whose content failed, a row that sent nothing). A notice is one reason about one
// content: the same reason about the same content, told by several displays, is one notice
// that names them all. A reason about playlist rows names each row and what it is about in
// full ("Row 12: picture /media/stick/Easter sunrise.jpg"): rows that fail alike (the same
// reason) are one notice that counts and names them all, and rows that fail otherwise are never
// merged into it, however alike their files' names. A notice is open until the operator closes
// it or its content closes (another item goes live); the most recent ones stay readable
// afterwards. No widget code: the notice area shows the board and is told of each change.
// Window thread only.
#ifndef PRESENTER_MODELS_NOTICEBOARD_H
#define PRESENTER_MODELS_NOTICEBOARD_H

#include <vellrt/vlstring.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

namespace presenter {

// A playlist row a notice is about, and what of it (its source in full, "picture /path").
struct NoticeRow {
    int row = 0; // counted from 1
    vell::VLString what;

    bool operator==(const NoticeRow&) const = default;
    // "Row 12: picture /media/stick/Easter sunrise.jpg".
    vell::VLString describe() const;
};

struct Notice {
    uint64_t id = 0;
    vell::VLString text; // plain text, one reason (the same for every row it is about)
    // Who told it: the displays' names in the order they told it; empty when the Presenter
    // itself tells it (a row that has nothing to send).
    std::vector<vell::VLString> tellers;
    // What it is about: an identity of the live content (the live item) it closes with; 0 when
    // it is about nothing that closes (it stays until the operator closes it).
    uintptr_t content = 0;
    bool open = true;
    // The rows it is about, in the order they were told; empty when it is about none.
    std::vector<NoticeRow> rows;

    // "text (display A, display B)", or the text alone when the Presenter tells it.
    vell::VLString heading() const;
    // The heading, then, when it is about rows, their count when more than one ("3 rows:", or
    // "60 rows, the last 4:" when rowsNamed are fewer) and a line for each of the last
    // rowsNamed rows told.
    vell::VLString describe(size_t rowsNamed = SIZE_MAX) const;
};

class NoticeBoard {
public:
    // How many notices, open or not, the board keeps; the oldest closed ones go first.
    static constexpr size_t kKept = 30;

    // Tells text about content by teller (empty: the Presenter). A notice of the same text about
    // the same content takes the teller instead (each named once): an open one stays open, one
    // closed by the operator or with its content stays closed. Content that is not live any
    // more (contentLive false) makes a closed notice, kept for reading. A notice about no
    // content that was closed is told anew. Returns the notice's id; 0 (nothing told) for an
    // empty text.
    uint64_t tell(const vell::VLString& text, uintptr_t content = 0, const vell::VLString& teller = {},
                  bool contentLive = true);
    // Tells text about playlist rows: an open notice of the same text about rows takes those it
    // does not name yet (each named once), else a new one opens. Returns its id; 0 for an empty
    // text or no row.
    uint64_t tellAboutRows(const vell::VLString& text, const std::vector<NoticeRow>& rows);
    // The operator closed a notice; false when no open notice has that id.
    bool close(uint64_t id);
    // Another content is live now: every open notice about other content closes. Notices about
    // nothing stay.
    void liveContentIs(uintptr_t content);
    // Open notices, oldest first (a notice about rows counts as told when a row last joined it).
    std::vector<Notice> openNotices() const;
    // Every kept notice, newest first (the recent list), in the same sense.
    std::vector<Notice> recent() const;
    const Notice* find(uint64_t id) const;

    // Called after every change.
    std::function<void()> changed;

private:
    void trim();
    void notify() const;

    std::vector<Notice> m_notices; // oldest first
    uint64_t m_nextId = 1;
};

} // namespace presenter

#endif
