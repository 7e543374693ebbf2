// Plain song text: writing the lyrics and reading them back from a file or a string.
#include <Cantica/songtext.h>

#include <Cantica/enumnames.h>
#include <Cantica/song.h>
#include <Cantica/songfiletype.h>

#include <Cantica/songfile.h>

#include "internal/songfilehelpers.h"

#include <vellrt/vlatomicfile.h>
#include <vellrt/vlfile.h>

#include <unistd.h>

using vell::VLString;

namespace cantica {

VLString writePlainText(const Song& song)
{
    VLString out;
    for (int i = 0; i < song.getSectionCount(); ++i) {
        const SongSection* section = song.getSection(i);
        if (i > 0 && !section->keepWithPrevious())
            out += u'\n';
        out += writePlainTextSection(*section);
    }
    // A blank before a first line that begins with "<?xml" keeps the text from reading back as
    // an XML document; the reader drops leading blanks, so the line comes back as it was.
    if (out.startsWith(u"<?xml"))
        out = VLString(u" ") + out;
    return out;
}

namespace {

// Control characters (a received text may carry them) would make the written file read as a
// binary file, which no song loader opens: they are left out; those of text (tabs, line and
// page ends) stay.
void appendWithoutControls(VLString& out, const VLString& text)
{
    for (const char16_t c : text.utf16())
        if (c >= 0x20 || c == u'\t' || c == u'\n' || c == u'\v' || c == u'\f' || c == u'\r' || c == 0x1A)
            out += c;
}

} // namespace

VLString writePlainTextSection(const SongSection& section)
{
    VLString out;
    for (int i = 0; i < section.getLineCount(); ++i) {
        appendWithoutControls(out, section.getLine(i)->text());
        out += u'\n';
    }
    return out;
}

vell::VLStringArray describeTextLosses(const Song& song)
{
    bool types = false;
    bool properties = false;
    for (int i = 0; i < song.getSectionCount(); ++i) {
        const SongSection* section = song.getSection(i);
        types = types || section->type() != kSectionVerse;
        properties = properties || section->singers() != 0 || section->repeat() > 1
                     || section->indent() != 0 || section->target() != 0 || section->spaceBefore() != 0;
    }
    const LineSurvey lines = surveyLines(song);
    const SongInfo& info = song.info();
    vell::VLStringArray losses;
    if (info.attributes().size() > 0 || info.getIndexCount() > 0 || info.getCategoryCount() > 0
        || info.getReferenceCount() > 0)
        losses.add(u"song information");
    if (lines.chords)
        losses.add(u"chords");
    if (types)
        losses.add(u"section types");
    if (properties)
        losses.add(u"section properties");
    if (lines.lineProperties)
        losses.add(u"line properties");
    // A blank line ends a section when the text is read back, and a line break splits a line.
    if (lines.blankLines)
        losses.add(u"empty lines inside sections");
    if (lines.lineBreaks)
        losses.add(u"line breaks inside lines");
    return losses;
}

namespace {

// Reads plain lyrics line by line into a song: empty lines close a section, the first line of
// a section gives its type by its leading tabs.
class PlainTextReader {
public:
    explicit PlainTextReader(Song& song) : m_song(song) {}

    void readLine(const VLString& rawLine)
    {
        const VLString line = trimRight(rawLine, u"\r\n\t ");
        if (line.isEmpty()) {
            m_section = nullptr;
            return;
        }
        int start = 0;
        if (!m_section) {
            int tabs = 0;
            while (tabs < line.length() && line[tabs] == u'\t')
                ++tabs;
            auto section = std::make_unique<SongSection>(tabs == 0   ? kSectionVerse
                                                         : tabs == 1 ? kSectionChorus
                                                                     : kSectionBridge);
            m_section = section.get();
            m_song.addSection(std::move(section));
        }
        while (start < line.length() && (line[start] == u'\t' || line[start] == u' '))
            ++start;
        auto songLine = std::make_unique<SongLine>();
        songLine->setText(line.mid(start));
        m_section->addLine(std::move(songLine));
    }

private:
    Song& m_song;
    SongSection* m_section = nullptr;
};

} // namespace

vl_status readPlainTextFile(Song& song, const VLString& path)
{
    // The text file reads through the same regular-file check as every song loader; the size
    // is checked first so that a huge file is refused before it is decoded.
    int fd = -1;
    int64_t size = 0;
    vl_status status = vell::VLAtomicFile::openRegularFileForReading(path, fd, &size);
    if (status != VL_STATUS_SUCCESS)
        return songReadFailureStatus(status);
    ::close(fd);
    if (static_cast<uint64_t>(size) > kMaxSongBytes)
        return VL_STATUS_TOO_LARGE;
    vell::VLTextFile file;
    status = file.open(path, vell::VLTextFile::ModeRead);
    if (status != VL_STATUS_SUCCESS)
        return songReadFailureStatus(status);
    if (static_cast<size_t>(file.size()) > kMaxSongBytes)
        return VL_STATUS_TOO_LARGE; // grew since the check
    PlainTextReader reader(song);
    VLString line;
    while (file.readLine(line))
        reader.readLine(line);
    file.close();
    song.loadedFileType(kSongFileText);
    song.generateSectionIDs();
    return VL_STATUS_SUCCESS;
}

vl_status readPlainTextString(Song& song, const VLString& text)
{
    // Empty lines are kept, so that a blank line separates sections in a received text just as
    // it does in a file.
    const vell::VLStringArray lines = splitAllLines(text);
    PlainTextReader reader(song);
    bool any = false;
    for (const VLString& line : lines) {
        reader.readLine(line);
        any = any || !line.isEmpty();
    }
    if (any) {
        song.loadedFileType(kSongFileText);
        song.generateSectionIDs();
    }
    return VL_STATUS_SUCCESS;
}

} // namespace cantica
