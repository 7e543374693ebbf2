// Reading pasted text into lyric lines with their chords.
#include "pasteparser.h"

#include <Cantica/chordline.h>

#include <vellrt/vlarray.h>

namespace versewright {

InputLine::InputLine(const vell::VLString& chordLine, const vell::VLString& lyric, bool ends)
    : text(lyric), endOfLine(ends)
{
    vell::VLArray<cantica::SongChord> found;
    cantica::convertChordLine(chordLine, found);
    for (int i = 0; i < found.size(); ++i)
        chords.push_back(found[i]);
    // The last chord is taken as the rightmost one. If it stands at offset 10, a shorter lyric is
    // filled up to 11 characters; a chord-only line thus gets blanks for its whole text.
    if (!chords.empty()) {
        const int needed = chords.back().offset() + 1;
        while (text.length() < needed)
            text += u' ';
    }
}

namespace {

// The parser's state between characters.
class PasteParser {
public:
    std::vector<InputLine> parse(const vell::VLString& text)
    {
        for (int i = 0; i < text.length(); ++i) {
            const char16_t c = text[i];
            if (c == u'\r' || c == u'\n')
                lineBreak(c);
            else
                character(c);
        }
        finish();
        // A member is not moved out by a plain return, so the move is spelled out. It empties the
        // parser, which parsePastedText therefore uses for one text only.
        return std::move(m_records);
    }

private:
    // A chord line cannot be stored until the next line is known, so it waits in m_pending. The
    // next non-empty line decides: a lyric joins it, another chord line sends it out alone and
    // takes its place. An empty buffer changes nothing.
    void endLine()
    {
        if (m_buffer.isEmpty())
            return;
        const bool chordLine = cantica::isChordLine(m_buffer);
        if (!m_hasPending) {
            if (chordLine) {
                m_pending = m_buffer;
                m_hasPending = true;
            } else {
                m_records.emplace_back(vell::VLString(), m_buffer, true);
            }
        } else if (chordLine) {
            m_records.emplace_back(m_pending, vell::VLString(), true);
            m_pending = m_buffer;
        } else {
            m_records.emplace_back(m_pending, m_buffer, true);
            m_pending.clear();
            m_hasPending = false;
        }
        m_buffer.clear();
    }

    void emptyRecord() { m_records.emplace_back(vell::VLString(), vell::VLString(), true); }

    // The first break only ends a line; an empty record needs a second break directly after it. In
    // CR LF CR LF the first LF sets m_seenCRLF and the second LF finds it set, so the four
    // characters give one empty record and not two or three.
    void lineBreak(char16_t c)
    {
        endLine();
        if (c == u'\r') {
            if (m_afterCR)
                emptyRecord();
            m_afterCR = true;
            m_afterLF = false;
            return;
        }
        if (m_afterCR) {
            if (m_seenCRLF)
                emptyRecord();
            m_seenCRLF = true;
        } else if (m_afterLF) {
            emptyRecord();
            m_seenCRLF = false;
        }
        m_afterCR = false;
        m_afterLF = true;
    }

    void character(char16_t c)
    {
        m_afterCR = m_afterLF = m_seenCRLF = false;
        // Each replacement is one character for one, so the columns that place chords over the
        // lyric do not shift.
        if (c == u'\t')
            c = u' ';
        else if (c == 0x2013)
            c = u'-';
        else if (c == 0x2019)
            c = u'\'';
        else if (c < 0x20 || c == 0x7F)
            return; // a control character no song text can hold
        m_buffer += c;
    }

    // Stores what the last break left over, with endOfLine false. A held chord line with no text
    // after it takes the last branch and gets an empty lyric.
    void finish()
    {
        if (m_buffer.isEmpty() && !m_hasPending)
            return;
        const bool chordLine = !m_buffer.isEmpty() && cantica::isChordLine(m_buffer);
        if (!m_hasPending) {
            if (chordLine)
                m_records.emplace_back(m_buffer, vell::VLString(), false);
            else
                m_records.emplace_back(vell::VLString(), m_buffer, false);
        } else if (chordLine) {
            m_records.emplace_back(m_pending, vell::VLString(), false);
            m_records.emplace_back(m_buffer, vell::VLString(), false);
        } else {
            m_records.emplace_back(m_pending, m_buffer, false);
        }
    }

    std::vector<InputLine> m_records;
    vell::VLString m_buffer;
    vell::VLString m_pending;
    bool m_hasPending = false;
    bool m_afterCR = false;
    bool m_afterLF = false;
    bool m_seenCRLF = false;
};

} // namespace

std::vector<InputLine> parsePastedText(const vell::VLString& text)
{
    return PasteParser().parse(text);
}

} // namespace versewright
