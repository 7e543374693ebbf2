// Tunewise songs: the song element's information and the marked lyrics text.
#include <Cantica/tunewise.h>

#include <Cantica/enumnames.h>
#include <Cantica/song.h>

#include "internal/songfilehelpers.h"

#include <Markloom/xmlnode.h>
#include <vellrt/vltokenizer.h>

#include <algorithm>
#include <vector>

using vell::VLString;

namespace cantica {

namespace {

class TunewiseDataReader {
public:
    explicit TunewiseDataReader(Song& song) : m_song(song) {}

    void readLine(const VLString& line)
    {
        if (line.isEmpty())
            return;
        if (line.startsWith(u"[c]")) {
            const VLString rest = line.mid(3);
            m_chordWidth = rest.length();
            readChordRuns(rest, m_pendingChords);
        } else if (line.startsWith(u"[i]")) {
            const VLString rest = line.mid(3);
            readChordRuns(rest, m_pendingChords);
            auto section = std::make_unique<SongSection>(kSectionIntro);
            section->addLine(lineWithPendingChords(blanks(rest.length())));
            m_song.addSection(std::move(section));
            m_current = nullptr;
        } else if (line.startsWith(u"[o]")) {
            if (!m_pendingChords.empty()) {
                if (!m_current)
                    m_current = openSection(kSectionTag);
                m_current->addLine(lineWithPendingChords(blanks(m_chordWidth)));
                m_chordWidth = 0;
            }
            m_current = nullptr;
        } else {
            VLString text = line.startsWith(u"[w]") ? line.mid(3) : line;
            if (text.length() < m_chordWidth)
                text += blanks(m_chordWidth - text.length());
            if (!m_current)
                m_current = openSection(kSectionVerse);
            m_current->addLine(lineWithPendingChords(text));
            m_chordWidth = 0;
        }
    }

private:
    static VLString blanks(int count)
    {
        return VLString(std::u16string(static_cast<size_t>(std::max(count, 0)), u' '));
    }

    SongSection* openSection(int type)
    {
        auto section = std::make_unique<SongSection>(type);
        SongSection* added = section.get();
        m_song.addSection(std::move(section));
        return added;
    }

    // A line with the text and every pending chord; the pending chords are used up.
    std::unique_ptr<SongLine> lineWithPendingChords(const VLString& text)
    {
        auto line = std::make_unique<SongLine>();
        line->setText(text);
        for (const SongChord& chord : m_pendingChords)
            line->addChord(chord);
        m_pendingChords.clear();
        return line;
    }

    Song& m_song;
    SongSection* m_current = nullptr;
    std::vector<SongChord> m_pendingChords;
    int m_chordWidth = 0;
};

} // namespace

void readTunewiseData(Song& song, const VLString& text)
{
    TunewiseDataReader reader(song);
    for (const VLString& line : splitNonEmptyLines(text))
        reader.readLine(line);
}

bool readTunewiseDate(const VLString& text, vell::VLLocalTime& time)
{
    const vell::VLStringArray pieces = vell::VLTokenizer::split(text, u"-:/ ");
    if (pieces.size() != 6)
        return false;
    const auto field = [&pieces](int index, int lowest, int highest) {
        return std::clamp(pieces[index].toInt(), lowest, highest);
    };
    // The day is brought into the month's own range: 31 February is no date.
    const int year = field(0, 1970, 3000);
    const int month = field(1, 1, 12);
    time = vell::VLLocalTime(year, month, field(2, 1, daysInMonth(year, month)), field(3, 0, 23),
                             field(4, 0, 59), field(5, 0, 59), 0);
    return true;
}

void readTunewiseSong(Song& song, const xml::XmlNode& element)
{
    forEachChildElement(element, [&song](const xml::XmlNode& child) {
        const VLString name = child.name().toLower();
        const VLString text = child.toString();
        SongInfo& info = song.info();
        if (name == u"songsid") {
            const VLString id = songIdFromText(text);
            // Blanks inside the braces are layout as well: the id is the form the database's own
            // copy of the song reads back, so that a second import knows the song.
            song.uuid((id.length() >= 2 && id.startsWith(u"{") && id.endsWith(u"}"))
                          ? songIdFromText(id.mid(1, id.length() - 2))
                          : id);
        } else if (name == u"title") {
            info.setTitle(text);
        } else if (name == u"artist") {
            info.setAuthor(text);
        } else if (name == u"copyright") {
            info.setCopyright(text);
        } else if (name == u"key") {
            info.setKey(text);
        } else if (name == u"modifieddate") {
            vell::VLLocalTime updated = song.updated();
            if (readTunewiseDate(text, updated))
                song.updated(updated);
        } else if (name == u"songdata") {
            readTunewiseData(song, text);
        }
    });
}

} // namespace cantica
