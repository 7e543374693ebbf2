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

// A lyric line as shown, and where each character of the line as written went.
//
// OpenSong lines the text up under its chord line with blanks and "_" extenders: "Oh Lord my
// <8 blanks>God", "fa_i_ling". On the screen the congregation must read "Oh Lord my God" and
// "failing". A gap (a run of blanks, tabs, "|" and "_") inside the text becomes one blank when
// it holds a blank, tab or "|", and nothing when it is only "_"; gaps before the first and after
// the last letter go. A chord keeps the character it stood over; one that stood over a gap
// that changed goes to the first character after it (the word or the rest of the syllable it
// leads into). A single blank between two words is no padding: it stays, with any chord over
// it. Past the last letter, a chord right after it stays there and one further on stands one
// blank after the text.
struct TidiedLyric {
    std::u16string text;
    // Where the character at each column of the line as written now stands, up to the column
    // after the last letter.
    std::vector<int> column;

    int placeOf(int writtenColumn) const
    {
        if (text.empty() || writtenColumn < 0)
            return 0;
        const int shown = static_cast<int>(text.size());
        if (static_cast<size_t>(writtenColumn) < column.size())
            return column[static_cast<size_t>(writtenColumn)];
        return static_cast<size_t>(writtenColumn) == column.size() ? shown : shown + 1;
    }
};

bool isBlankLike(char16_t c)
{
    return c == u' ' || c == u'\t' || c == u'|';
}

bool isGap(char16_t c)
{
    return isBlankLike(c) || c == u'_';
}

TidiedLyric tidyLyric(const VLString& source)
{
    const std::u16string& written = source.utf16();
    const size_t length = written.size();
    size_t letters = length; // the columns up to the last letter
    while (letters > 0 && isGap(written[letters - 1]))
        --letters;
    TidiedLyric tidied;
    tidied.text.reserve(letters);
    tidied.column.resize(letters);
    size_t i = 0;
    while (i < letters) {
        if (!isGap(written[i])) {
            tidied.column[i] = static_cast<int>(tidied.text.size());
            tidied.text.push_back(written[i]);
            ++i;
            continue;
        }
        size_t end = i;
        bool blank = false;
        while (isGap(written[end])) // a letter follows: the gaps at the end are cut off
            blank = isBlankLike(written[end++]) || blank;
        const bool leading = tidied.text.empty();
        const bool keepsBlank = blank && !leading;
        const int place = static_cast<int>(tidied.text.size());
        if (keepsBlank)
            tidied.text.push_back(u' ');
        if (end - i == 1 && keepsBlank) {
            tidied.column[i] = place; // one blank between words: nothing moved
        } else {
            for (size_t k = i; k < end; ++k)
                tidied.column[k] = static_cast<int>(tidied.text.size());
        }
        i = end;
    }
    return tidied;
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
        const TidiedLyric tidied = tidyLyric(source);
        auto line = std::make_unique<SongLine>();
        line->setText(VLString(tidied.text));
        // Two chords that land on one character (both stood over one gap) would be one chord:
        // each later one takes the character after the one before, in the chord line's order.
        int lastPlaced = -1;
        for (const SongChord& pending : m_pendingChords) {
            if (m_placedChords >= kMaxPlacedChords)
                break;
            ++m_placedChords;
            SongChord chord = pending;
            int offset = tidied.placeOf(chord.offset());
            if (chord.isStorable()) {
                offset = std::max(offset, lastPlaced + 1);
                lastPlaced = offset;
            }
            chord.offset(offset);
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
