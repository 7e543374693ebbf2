// Reading the editor's ".cur" cursor files.
#include "editcursors.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QPixmap>

namespace versewright {

namespace {

constexpr const char* kFileNames[EditCursors::Count] = {
    "Pointer.cur",  "IBeam.cur",    "PointerEndOfLine.cur", "PointerStartOfLine.cur",
    "AddChord.cur", "EditChord.cur", "HandPoint.cur",       "HandGrab.cur",
    "HandPointPlus.cur", "HandGrabPlus.cur", "PointerSequence.cur", "Unavailable.cur"};

quint16 readWord(const QByteArray& bytes, int offset)
{
    return quint16(quint8(bytes[offset]) | (quint8(bytes[offset + 1]) << 8));
}

} // namespace

const char* EditCursors::fileName(Kind kind)
{
    return kind >= 0 && kind < Count ? kFileNames[kind] : "";
}

EditCursors::Kind EditCursors::forViewKind(int cursorKind, bool sequenceMode)
{
    switch (cursorKind) {
    case 1:
        return sequenceMode ? PointerSequence : IBeam;
    case 2:
        return sequenceMode ? PointerSequence : EditChord;
    case 4:
        return sequenceMode ? Unavailable : AddChord;
    case 5:
        return sequenceMode ? PointerSequence : PointerEndOfLine;
    case 6:
        return sequenceMode ? PointerSequence : PointerStartOfLine;
    default:
        return sequenceMode ? Unavailable : Pointer;
    }
}

void EditCursors::load(const std::function<QString(const QString&)>& resolve)
{
    for (int kind = 0; kind < Count; ++kind)
        m_cursors[std::size_t(kind)] = loadCursorFile(resolve(QString::fromLatin1(kFileNames[kind])));
}

std::optional<QCursor> loadCursorFile(const QString& path)
{
    QFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QByteArray bytes = file.read(1 << 20);
    // The directory: reserved 0, type 2 (cursor), count, then 16-byte entries whose fields 4
    // and 6 hold the hot spot where an icon keeps planes and bit count.
    constexpr int kHeader = 6;
    constexpr int kEntry = 16;
    if (bytes.size() < kHeader + kEntry || readWord(bytes, 0) != 0 || readWord(bytes, 2) != 2 ||
        readWord(bytes, 4) == 0)
        return std::nullopt;
    const QPoint hotSpot(readWord(bytes, kHeader + 4), readWord(bytes, kHeader + 6));
    // Qt's ICO reader takes icon directories only: read the same bytes as an icon, with the
    // entries' plane and bit-count fields cleared so that the images' own headers count.
    bytes[2] = 1;
    const int entries = readWord(bytes, 4);
    for (int i = 0; i < entries && kHeader + (i + 1) * kEntry <= bytes.size(); ++i)
        std::fill_n(bytes.data() + kHeader + i * kEntry + 4, 4, '\0');
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "ico");
    const QImage image = reader.read();
    if (image.isNull())
        return std::nullopt;
    const QPoint clamped(std::min(hotSpot.x(), image.width() - 1), std::min(hotSpot.y(), image.height() - 1));
    return QCursor(QPixmap::fromImage(image), clamped.x(), clamped.y());
}

} // namespace versewright
