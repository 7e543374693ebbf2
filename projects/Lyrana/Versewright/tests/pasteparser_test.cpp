// The paste parser: line breaks of every kind, chord lines merged onto the lyric after them,
// padding, replacements and dropped control characters, and a chord chart as a web page puts
// it on the clipboard.
#include "editortesthelpers.h"

#include <Versewright/controllers/editcontroller.h>
#include <Versewright/models/pasteparser.h>

#include <gtest/gtest.h>

namespace editortest {
namespace {

using vell::VLString;

// "chords|text|end" per record, records joined by " / ".
std::string recordDump(const std::vector<InputLine>& records)
{
    std::string out;
    for (const InputLine& record : records) {
        // A record without chords or text still dumps as "||0", so out is empty only before the
        // first record, and an empty dump means no records at all.
        if (!out.empty())
            out += " / ";
        std::string chords;
        for (const cantica::SongChord& chord : record.chords)
            chords += (chords.empty() ? "" : " ") + std::to_string(chord.offset()) + ":" + chord.storedText().toUtf8();
        out += chords + "|" + record.text.toUtf8() + "|" + (record.endOfLine ? "1" : "0");
    }
    return out;
}

TEST(PasteParser, ReadsLinesAndMergesChordLines)
{
    struct Case {
        const char16_t* text;
        const char* records;
    };
    // A column in a chord line becomes the offset in the lyric after it, which is padded until the
    // last chord has a character under it: G at 8 over the five letters of "short" needs nine
    // characters, so four blanks follow. A chord line with no lyric to merge onto gets blanks by
    // the same rule. An empty line after a chord line is put out first, and the chords go on to
    // the lyric behind it.
    const Case cases[] = {
        {u"G   D\nAmazing grace\n", "0:G 4:D|Amazing grace|1"},
        {u"one\rtwo", "|one|1 / |two|0"},
        {u"one\r\ntwo\r\n", "|one|1 / |two|1"},
        {u"one\n\ntwo", "|one|1 / ||1 / |two|0"},
        {u"one\r\rtwo", "|one|1 / ||1 / |two|0"},
        {u"one\r\n\r\ntwo", "|one|1 / ||1 / |two|0"},
        {u"one\n\n\ntwo", "|one|1 / ||1 / ||1 / |two|0"},
        {u"G\r\nAm\r\nline", "0:G| |1 / 0:Am|line|0"},
        {u"lyric\nC  G", "|lyric|1 / 0:C 3:G|    |0"},
        {u"G\nD\n", "0:G| |1 / 0:D| |0"},
        {u"G\n\nhow sweet", "||1 / 0:G|how sweet|0"},
        {u"G\nC", "0:G| |0 / 0:C| |0"},
        {u"C       G\nshort\n", "0:C 8:G|short    |1"},
        {u"It\u2019s \u2013 fine\tnow \u00e9", "|It's - fine now \u00e9|0"},
        {u"a\u000Bb\u0001c\u007F", "|abc|0"},
        {u"", ""},
        {u"\n", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(VLString(c.text).toUtf8());
        EXPECT_EQ(recordDump(parsePastedText(VLString(c.text))), VLString(c.records).toUtf8());
    }
}

TEST(Paste, AChordChartFromAWebPageKeepsEveryChordOverItsCharacter)
{
    EditorDocument document;
    EditController editor(document);
    // Binary mode keeps the line ends as the file holds them. A file that cannot be opened gives
    // no bytes, and the check of changed then fails.
    std::ifstream in(std::string(SUITE_TEST_DATA_DIR) + "/chord-chart-from-web-page.txt", std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const EditOutcome outcome = editor.pasteText(VLString::fromUtf8(bytes));
    EXPECT_TRUE(outcome.changed);
    EXPECT_TRUE(document.modified);
    // The empty line arrives at character 0 and starts a new section.
    EXPECT_EQ(compactDump(document.song), "[Chorus] / Grace, it's the sweetest sound   {4:G 14:D/F#} | "
                                          "That saved a wretch like me{0:Em 8:C} / ");
    EXPECT_EQ(editor.cursor, (EditorCursor{1, 1, 0}));
}

TEST(Paste, InsertsAtTheCursorWithChordsRelativeToIt)
{
    EditorDocument document;
    EditController editor(document);
    document.song.addSection(new EditorSection())->addLine(makeLine(u"Oh come", {{"E", 3}}));
    // The cursor stands behind "Oh ", at character 3. The pasted G and C move from 0 and 4 to 3
    // and 7, and E, which was at 3, moves by the six inserted characters to 9, where the cursor
    // ends too.
    editor.cursor = {0, 0, 3};
    editor.pasteText(u"G   C\nlet us");
    EXPECT_EQ(compactDump(document.song), "Oh let uscome{3:G 7:C 9:E}");
    EXPECT_EQ(editor.cursor, (EditorCursor{0, 0, 9}));

    // Nothing to paste changes nothing.
    document.modified = false;
    EXPECT_FALSE(editor.pasteText(u"").changed);
    EXPECT_FALSE(document.modified);
}

} // namespace
} // namespace editortest
