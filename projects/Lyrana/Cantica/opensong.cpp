// OpenSong songs: the lyrics text with its headers, chord lines and parallel verses, and the
// information elements.
#include <Cantica/opensong.h>

#include <Cantica/enumnames.h>
#include <Cantica/song.h>
#include <Cantica/songfile.h>

#include "internal/songfilehelpers.h"

#include <Markloom/xmlnode.h>

#include <vellrt/vltokenizer.h>

#include <algorithm>
#include <string>
#include <unordered_map>
#include <vector>

using vell::VLString;

namespace cantica {

namespace {

// The most chords one song's lyrics place. Each lyric line takes a copy of every pending chord,
// so a long chord line over many lyric lines (a damaged or hostile file) would otherwise make a
// file of a few kilobytes hold billions of chords. No song written by hand comes near it: a
// ".song" file of the largest size read holds fewer chords than this.
constexpr size_t kMaxPlacedChords = kMaxSongBytes / 8;

int headerSectionType(char16_t letter, int previous)
{
    switch (letter) {
    case u'V':
        return kSectionVerse;
    case u'C':
        return kSectionChorus;
    case u'B':
        return kSectionBridge;
    case u'P':
        return kSectionPreChorus;
    case u'T':
        return kSectionTag;
    default:
        return previous;
    }
}

class OpenSongLyricsReader {
public:
    OpenSongLyricsReader(Song& song, OpenSongLabels* labels)
        : m_song(song), m_labels(labels), m_headerLabels(labels ? labels->size() : 0)
    {
    }

    void readLine(const VLString& rawLine)
    {
        const VLString line = trimRight(rawLine, u" \t");
        if (line.isEmpty())
            return;
        const char16_t kind = line[0];
        const VLString rest = line.mid(1);
        if (kind == u'[') {
            if (!rest.isEmpty())
                m_type = headerSectionType(rest[0], m_type);
            const int close = rest.find(u']');
            m_header = (close >= 0 ? rest.left(close) : rest).trimmed();
            m_verses.clear();
            m_verses.push_back(newSection());
            m_current = m_verses.back();
            m_headerLabels = m_labels ? m_labels->size() : 0;
            label(m_header, m_current);
        } else if (kind == u'.') {
            readChordRuns(rest, m_pendingChords);
        } else if (kind >= u'1' && kind <= u'9') {
            const size_t number = static_cast<size_t>(kind - u'1');
            if (m_verses.size() <= number)
                m_verses.resize(number + 1, nullptr);
            if (!m_verses[number]) {
                m_verses[number] = newSection();
                if (number == 0)
                    label(m_header, m_verses[number]); // verse lines before any header
            }
            label(m_header + VLString(std::u16string(1, kind)), m_verses[number]);
            m_current = m_verses[number];
            addLyricLine(rest);
        } else if (kind == u' ') {
            if (m_current)
                addLyricLine(rest);
        }
    }

private:
    void label(const VLString& name, const SongSection* section)
    {
        if (!m_labels || name.isEmpty())
            return;
        // Only the sections of the current header can be labelled already, and their labels
        // all follow its start: a file of many headers costs no walk over every label.
        for (size_t i = m_headerLabels; i < m_labels->size(); ++i) {
            const auto& [known, labelled] = (*m_labels)[i];
            if (labelled == section && known.equalsNoCase(name))
                return;
        }
        m_labels->emplace_back(name, section);
    }

    SongSection* newSection()
    {
        auto section = std::make_unique<SongSection>(m_type);
        SongSection* added = section.get();
        m_song.addSection(std::move(section));
        return added;
    }

    void addLyricLine(const VLString& source)
    {
        // Each "_" taken out moves the text behind it one column left; the chords above that
        // text move with it.
        std::u16string text;
        text.reserve(static_cast<size_t>(source.length()));
        std::vector<int> removedBefore(static_cast<size_t>(source.length()) + 1, 0);
        int removed = 0;
        for (int i = 0; i < source.length(); ++i) {
            removedBefore[static_cast<size_t>(i)] = removed;
            const char16_t c = source[i];
            if (c == u'_')
                ++removed;
            else
                text.push_back(c == u'|' ? u' ' : c);
        }
        removedBefore[static_cast<size_t>(source.length())] = removed;

        auto line = std::make_unique<SongLine>();
        line->setText(VLString(std::move(text)));
        for (const SongChord& pending : m_pendingChords) {
            if (m_placedChords >= kMaxPlacedChords)
                break;
            ++m_placedChords;
            SongChord chord = pending;
            const int offset = chord.offset();
            const int shift = offset < source.length() ? removedBefore[static_cast<size_t>(offset)] : removed;
            chord.offset(offset - shift);
            line->addChord(chord);
        }
        m_current->addLine(std::move(line));
    }

    Song& m_song;
    OpenSongLabels* m_labels;
    VLString m_header; // the current header's label, "V1" for "[V1]"
    int m_type = kSectionVerse;
    SongSection* m_current = nullptr;
    // The sections under the current header by verse number (place 0 is the header's own).
    std::vector<SongSection*> m_verses;
    std::vector<SongChord> m_pendingChords;
    size_t m_placedChords = 0;
    size_t m_headerLabels = 0; // where the current header's labels begin
};

} // namespace

void readOpenSongLyrics(Song& song, const VLString& lyrics, OpenSongLabels* labels)
{
    OpenSongLyricsReader reader(song, labels);
    for (const VLString& line : splitNonEmptyLines(lyrics))
        reader.readLine(line);
}

void applyOpenSongPresentation(Song& song, const VLString& presentation, const OpenSongLabels& labels)
{
    // The first section of each label, by the label without regard to case: one look-up per
    // name, however many labels and names there are.
    const auto folded = [](const VLString& text) {
        std::u16string key = text.utf16();
        for (char16_t& c : key)
            c = vell::vl_foldCaseChar(c);
        return key;
    };
    std::unordered_map<std::u16string, const SongSection*> firstByLabel;
    for (const auto& [name, section] : labels)
        firstByLabel.emplace(folded(name), section);
    VLString sequence;
    for (const VLString& name : vell::VLTokenizer::split(presentation, u" \t\r\n,")) {
        const auto found = firstByLabel.find(folded(name));
        if (found == firstByLabel.end() || found->second->id().isEmpty())
            return; // a label the lyrics lack: the automatic order stays
        if (!sequence.isEmpty())
            sequence += u',';
        sequence += found->second->id();
    }
    if (!sequence.isEmpty())
        song.info().sequence(sequence);
}

void readOpenSongInfoElement(SongInfo& info, const xml::XmlNode& element)
{
    const VLString name = element.name().toLower();
    if (name == u"ccli" || name == u"presentation" || name == u"background" || name == u"user1"
        || name == u"user2" || name == u"user3" || name == u"key_line" || name == u"lyrics")
        return;
    const VLString text = element.toString();
    if (name == u"aka") {
        for (const VLString& piece : text.split(u";")) {
            const VLString entry = piece.trimmed();
            if (!entry.isEmpty())
                info.addIndex(entry);
        }
    } else if (name == u"time_sig") {
        info.setAttribute(u"timesignature", text);
    } else if (name == u"index") {
        // These names are entries, not attributes, in the suite's own form: read as attributes
        // they would turn into entries when the song is saved and loaded again.
        if (!text.isEmpty())
            info.addIndex(text);
    } else if (name == u"category" || name == u"theme") {
        if (!text.isEmpty())
            info.addCategory(text);
    } else if (name == u"reference") {
        info.addReference(SongReference(u"other", text));
    } else {
        info.setAttribute(name, text);
    }
}

} // namespace cantica
