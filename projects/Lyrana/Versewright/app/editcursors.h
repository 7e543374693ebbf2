/* The editor's twelve mouse cursors, read from ".cur" files: the image through Qt's ICO
 * reader, the hot spot from the file's directory entry. A file that is missing or does not
 * read leaves its slot empty, and the view then uses the platform's default shape. */
#ifndef VERSEWRIGHT_APP_EDITCURSORS_H
#define VERSEWRIGHT_APP_EDITCURSORS_H

#include <QCursor>
#include <QString>

#include <array>
#include <functional>
#include <optional>

namespace versewright {

class EditCursors {
public:
    enum Kind {
        Pointer, IBeam, PointerEndOfLine, PointerStartOfLine, AddChord, EditChord,
        HandPoint, HandGrab, HandPointPlus, HandGrabPlus, PointerSequence, Unavailable, Count
    };
    static const char* fileName(Kind kind);
    // The cursor of a view's cursor kind (0-6) in normal or sequence editing mode.
    static Kind forViewKind(int cursorKind, bool sequenceMode);

    // resolve maps a file name to its path in the resource folder.
    void load(const std::function<QString(const QString& name)>& resolve);
    const std::optional<QCursor>& cursor(Kind kind) const { return m_cursors[std::size_t(kind)]; }

private:
    std::array<std::optional<QCursor>, Count> m_cursors;
};

// One ".cur" file as a cursor; nothing when it cannot be read.
std::optional<QCursor> loadCursorFile(const QString& path);

} // namespace versewright

#endif
