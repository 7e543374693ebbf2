// The editor's song writer and loader: the exact text of each form, escaping, identity and
// sequence, round trips through the song model, and saves that fail without harming the old
// file.
#include "editortesthelpers.h"

#include <Versewright/models/savelosses.h>

#include <Cantica/song.h>

#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>

namespace editortest {
namespace {

using vell::VLString;

// A fixed value of the usual 36 characters, so that the expected text can be written out; fillSong
// stores it and identity repeats it.
constexpr const char* kUuid = "6f1c2a5e-8a8b-4c3d-9e0f-112233445566";

// Two sections with every property the writer puts out: markup characters, chords inside the
// text, at its end and past it, line and section attributes, a manual play sequence.
void fillSong(EditorSong& song)
{
    // Clearing first lets a test fill the same song again after a load has gone through it.
    song.clear();
    song.uuid = VLString(kUuid);
    song.info.setTitle(u"Grace");
    song.info.setKey(u"G");
    auto* verse = new EditorSection();
    // The numbers come out as words in the XML forms: singers 2 is "Women" and 3 is "Men", target
    // 3 is "Leader,Band", spaceBefore 1 is "small" and 2 is "large".
    verse->singers = 2;
    verse->indent = 1;
    verse->target = 3;
    verse->repeatCount = 2;
    verse->spaceBefore = 1;
    // The text has 15 characters, 0 to 14. C/E at 8 stands over the opening bracket, D at 15
    // directly behind the text, and Em at 18 three places past that.
    verse->addLine(makeLine(u"Grace & <truth>", {{"G", 0}, {"C/E", 8}, {"D", 15}, {"Em", 18}}));
    EditorLine* second = verse->addLine(makeLine(u"It's \"sweet\""));
    second->singers = 3;
    second->indent = 2;
    second->repeat = 1;
    song.addSection(verse);
    auto* chorus = new EditorSection();
    chorus->type = 2;
    chorus->spaceBefore = 2;
    chorus->keepWithPrevious = true;
    chorus->addLine(makeLine(u"Hallelujah"));
    song.addSection(chorus);
    // With the automatic sequence on, a save records "auto" in the information, so it has to be
    // off for the list below to be written.
    song.autoSequence = false;
    song.sequence = VLString(u"V1,C1,V1");
}

// The time is read back from the song, so call this after the save that stamps it. It is written
// as 14 digits without separators: the fifth of March 2024 at 07:08:09 would be 20240305070809.
std::string identity(const EditorSong& song)
{
    return std::string("<uuid>") + kUuid + "</uuid><updated>"
        + VLString::format("%04d%02d%02d%02d%02d%02d", song.updated.year(), song.updated.month(), song.updated.day(),
                           song.updated.hour(), song.updated.minute(), song.updated.second())
              .toUtf8()
        + "</updated>";
}

TEST(SongWriter, WritesEachFormExactly)
{
    EditorSong song;
    fillSong(song);
    // Saving comes before the expected text is built, because it puts the sequence into the song's
    // information, which writeToText then has to include.
    const std::string song1 = song.saveToText(1).toUtf8();
    EXPECT_EQ(song.info.sequence().toUtf8(), "V1,C1,V1");
    // A chord stands directly before the character it belongs to, so its place needs no number.
    // Only Em, past the end of the text, carries an offset; D at the very end does not. Escaping
    // happens around the chords, so offsets count characters of the lyric and not of the escaped
    // text.
    EXPECT_EQ(song1,
              "<?xml version=\"1.0\"?>\n<song xmlns=\"orvanta/song\">\n" + identity(song)
                  + song.info.writeToText(1).toUtf8()
                  + "\n<block type=\"Verse\" id=\"V1\" singers=\"Women\" indent=\"1\" target=\"Leader,Band\" "
                    "repeat=\"2\" spacebefore=\"small\">\n"
                    "<line><chord>G</chord>Grace &amp; <chord>C/E</chord>&lt;truth&gt;<chord>D</chord>"
                    "<chord offset=\"18\">Em</chord></line>\n"
                    "<line singers=\"Men\" indent=\"2\" repeat=\"1\">It's &quot;sweet&quot;</line>\n"
                    "</block>\n"
                    "\n<block type=\"Chorus\" id=\"C1\" spacebefore=\"large\" keepwithprevious=\"1\">\n"
                    "<line>Hallelujah</line>\n</block>\n</song>\n");

    // This form keeps the section attributes but puts the lyrics out as bare lines: the chords and
    // the singers, indent and repeat of a single line are gone.
    const std::string song3 = song.saveToText(3).toUtf8();
    EXPECT_EQ(song3,
              "<?xml version=\"1.0\"?>\n<song xmlns=\"creativelifestyles/song\">\n" + identity(song)
                  + song.info.writeToText(3).toUtf8()
                  + "<verses>\n"
                    "\n<verse type=\"Verse\" id=\"V1\" singers=\"Women\" indent=\"1\" target=\"Leader,Band\" "
                    "repeat=\"2\" spacebefore=\"small\">\n"
                    "Grace &amp; &lt;truth&gt;\nIt's &quot;sweet&quot;\n</verse>\n"
                    "\n<verse type=\"Chorus\" id=\"C1\" spacebefore=\"large\" keepwithprevious=\"1\">\n"
                    "Hallelujah\n</verse>\n</verses>\n</song>\n");

    // Plain text: no identity, the chorus keeps with the verse, a third section stands apart.
    song.addSection(new EditorSection())->addLine(makeLine(u"Amen"));
    // Only keepWithPrevious decides about the blank line here: the chorus has a large space before
    // it and still follows the verse directly.
    EXPECT_EQ(song.saveToText(2).toUtf8(), "Grace & <truth>\nIt's \"sweet\"\nHallelujah\n\nAmen\n");
    // A form without a writer gives an empty text and no partial one.
    EXPECT_TRUE(song.saveToText(4).isEmpty());
    EXPECT_TRUE(song.saveToText(0).isEmpty());
}

TEST(SongWriter, GivesIdentityAndAutomaticSequence)
{
    EditorSong song;
    song.addSection(new EditorSection())->addLine(makeLine(u"x"));
    ASSERT_TRUE(song.uuid.isEmpty());
    // Saving changes the song it writes: it fills in a missing uuid, stamps the time and records
    // the sequence.
    const VLString text = song.saveToText(1);
    EXPECT_EQ(song.uuid.length(), 36);
    EXPECT_TRUE(text.contains(VLString(u"<uuid>") + song.uuid + VLString(u"</uuid>")));
    EXPECT_EQ(song.info.sequence().toUtf8(), "auto");
    EXPECT_FALSE(song.updated.isNull());
}

TEST(SongWriter, DropsCharactersXmlCannotHoldFromTheXmlForms)
{
    EditorSong song;
    // XML 1.0 has no place for U+000B, U+FFFE, U+0001 or half a surrogate pair, while the tab and
    // the emoji, a whole pair, are allowed. The lone surrogate is built from a number because a
    // string literal may not name one.
    const VLString bad = VLString(u"a\u000Bb\uFFFEc\u0001") + VLString(std::u16string(1, char16_t(0xD800)))
        + VLString(u"d\t\U0001F600");
    auto* section = song.addSection(new EditorSection());
    // The chord sits at 1, on a character that is dropped. It must move to the next one kept, the
    // "b", and not vanish with it.
    section->addLine(makeLine(bad, {{"G", 1}}));
    const VLString form1 = song.saveToText(1);
    EXPECT_TRUE(form1.contains(VLString(u"<line>a<chord>G</chord>bcd\t\U0001F600</line>"))) << form1.toUtf8();
    EXPECT_TRUE(song.saveToText(3).contains(VLString(u"\nabcd\t\U0001F600\n")));
    // Plain text has no such limit, so every character stays.
    EXPECT_TRUE(song.saveToText(2).contains(bad));

    // And the result reads back.
    cantica::Song model;
    EXPECT_EQ(model.loadFromText(form1), VL_STATUS_SUCCESS);
    EXPECT_EQ(model.getSection(0)->getLine(0)->text().toUtf8(), VLString(u"abcd\t\U0001F600").toUtf8());
}

TEST(SongWriter, RoundTripsThroughTheSongModel)
{
    EditorSong song;
    fillSong(song);
    auto* bridge = new EditorSection();
    bridge->type = 3;
    // The text has 34 characters, so Bb at 33 is over the last one and Ab at 40 is well past the
    // end. The letters outside ASCII show that offsets count characters and not UTF-8 bytes.
    bridge->addLine(makeLine(u"Ünïcödé ✝ 'quoted' & \"more\" <tags>", {{"F#m7b5/C#", 0}, {"Bb", 33}, {"Ab", 40}}));
    // A line with chords but no lyric: both chords lie at or past the end of an empty text.
    bridge->addLine(makeLine(u"", {{"C", 0}, {"G", 3}}));
    song.addSection(bridge);
    song.sequence = VLString(u"V1,C1,B1,C1");
    const VLString text = song.saveToText(1);
    // The dump is taken after the save, since saving itself alters the song, and a dump from
    // before could differ for that reason alone.
    const std::string before = treeDump(song);

    cantica::Song model;
    ASSERT_EQ(model.loadFromText(text), VL_STATUS_SUCCESS);
    EditorSong loaded;
    loaded.loadFromSong(model);
    EXPECT_EQ(treeDump(loaded), before);
    EXPECT_EQ(loaded.fileType, 1);
}

TEST(SongLoader, RenumbersIdsAndKeepsAStoredSequence)
{
    TempFolder folder;
    const VLString path = folder.file("ids.song");
    // The stored ids A and B are replaced by ones made from the type and a running number. With no
    // sequence in the file, the automatic one lists the sections in order.
    writeBytes(path, "<?xml version=\"1.0\"?>\n<song xmlns=\"orvanta/song\">\n"
                     "<block type=\"Verse\" id=\"A\"><line>one</line></block>\n"
                     "<block type=\"Chorus\" id=\"B\"><line>two</line></block>\n</song>\n");
    EditorSong song;
    ASSERT_EQ(song.loadFromFile(path), VL_STATUS_SUCCESS);
    EXPECT_EQ(song.getSection(0)->id.toUtf8(), "V1");
    EXPECT_EQ(song.getSection(1)->id.toUtf8(), "C1");
    EXPECT_TRUE(song.autoSequence);
    EXPECT_EQ(song.sequence.toUtf8(), "V1,C1");
    // The tree's back pointers have to be set by loading too, from line to section and from
    // section to song.
    EXPECT_EQ(song.getSection(0)->owner, &song);
    EXPECT_EQ(song.getSection(0)->getLine(0)->owner, song.getSection(0));

    // The same song object is loaded again, so the manual sequence must also replace the automatic
    // state left by the first load.
    writeBytes(path, "<?xml version=\"1.0\"?>\n<song xmlns=\"orvanta/song\">\n"
                     "<info><sequence>V1,C1,V1,C1,C1</sequence></info>\n"
                     "<block type=\"Verse\"><line>one</line></block>\n"
                     "<block type=\"Chorus\"><line>two</line></block>\n</song>\n");
    ASSERT_EQ(song.loadFromFile(path), VL_STATUS_SUCCESS);
    EXPECT_FALSE(song.autoSequence);
    EXPECT_EQ(song.sequence.toUtf8(), "V1,C1,V1,C1,C1");
    // A further save and load through the model shows that the manual sequence is written as such
    // and not turned into "auto".
    cantica::Song model;
    ASSERT_EQ(model.loadFromText(song.saveToText(1)), VL_STATUS_SUCCESS);
    EXPECT_EQ(model.info().sequence().toUtf8(), "V1,C1,V1,C1,C1");
}

TEST(SongLoader, FailedLoadsGiveAStatusAndAnEmptyTree)
{
    TempFolder folder;
    EditorSong song;
    // The song is filled first, so that a failed load which left the old tree in place would be
    // noticed.
    fillSong(song);
    EXPECT_EQ(song.loadFromFile(folder.file("missing.song")), VL_STATUS_NOT_FOUND);
    EXPECT_EQ(song.getSectionCount(), 0);

    fillSong(song);
    const VLString broken = folder.file("broken.song");
    // The file stops in the middle of a line element. Any failure status will do, but the part
    // already read must not remain.
    writeBytes(broken, "<?xml version=\"1.0\"?>\n<song xmlns=\"orvanta/song\">\n<block><line>half");
    EXPECT_NE(song.loadFromFile(broken), VL_STATUS_SUCCESS);
    EXPECT_EQ(song.getSectionCount(), 0);
    EXPECT_TRUE(song.info.title().isEmpty());
}

// A line of as many chords as a song file can give (a long OpenSong chord line) loads whole
// and in order, and in time linear in its chords rather than a walk over the line per chord.
TEST(SongLoader, LoadsALineOfManyChordsWhole)
{
    TempFolder folder;
    const VLString path = folder.file("chords.xml");
    // 1 << 17 is 131072, enough for a walk over the line per chord to take a very noticeable time.
    constexpr int kChords = 1 << 17;
    // In OpenSong lyrics a line that begins with a dot holds the chords for the line below it,
    // which begins with a blank.
    std::string text = "<?xml version=\"1.0\"?>\n<song><title>x</title><lyrics>[V]\n.";
    for (int i = 0; i < kChords; ++i)
        text += "A ";
    text += "\n x\n</lyrics></song>\n";
    writeBytes(path, text);

    EditorSong song;
    ASSERT_EQ(song.loadFromFile(path), VL_STATUS_SUCCESS);
    ASSERT_EQ(song.getSectionCount(), 1);
    const EditorLine* line = song.getSection(0)->getLine(0);
    // Asserts, here and in the loop, end the test at the first wrong chord and do not print a
    // failure for each of the rest.
    ASSERT_EQ(line->getChordCount(), kChords);
    // Past the end of the lyric "x" each chord follows the one before, one blank after the text.
    for (int i = 0; i < kChords; ++i)
        ASSERT_EQ(line->getChord(i)->offset(), i == 0 ? 0 : i + 1);
    EXPECT_EQ(line->text.toUtf8(), "x");
}

// A plain text of many short paragraphs (a large text file opened as lyrics) loads with every
// section numbered and in the automatic sequence, in time that grows with the sections rather
// than with their square.
TEST(SongLoader, LoadsASongOfManySections)
{
    TempFolder folder;
    const VLString path = folder.file("paragraphs.txt");
    constexpr int kSections = 40000;
    std::string text;
    // Each round gives one line and an empty one, and so one section. The empty line after the
    // last round must not add another.
    for (int i = 0; i < kSections; ++i)
        text += "a\r\n\r\n";
    writeBytes(path, text);

    EditorSong song;
    ASSERT_EQ(song.loadFromFile(path), VL_STATUS_SUCCESS);
    ASSERT_EQ(song.getSectionCount(), kSections);
    // All sections are verses, so the number in the last id equals the count of sections.
    EXPECT_EQ(song.getSection(kSections - 1)->id.toUtf8(), "V" + std::to_string(kSections));
    EXPECT_TRUE(song.autoSequence);
    EXPECT_TRUE(song.sequence.startsWith(VLString(u"V1,V2,V3,")));
    EXPECT_TRUE(song.sequence.endsWith(VLString(",V" + std::to_string(kSections - 1) + ",V" + std::to_string(kSections))));
}

TEST(SongFile, SavesWithTheFormsLineEnds)
{
    TempFolder folder;
    EditorSong song;
    fillSong(song);
    // saveToText gives nothing for form 0, but saving to a file accepts it and writes an XML file
    // with plain line feeds, like form 1.
    for (int form : {0, 1, 2, 3}) {
        SCOPED_TRACE(form);
        const VLString path = folder.file("song" + std::to_string(form));
        ASSERT_EQ(song.saveToFile(path, form), VL_STATUS_SUCCESS);
        const std::string bytes = readBytes(path);
        const bool crlf = form == 2 || form == 3;
        EXPECT_EQ(bytes.find('\r') != std::string::npos, crlf);
        if (crlf) {
            // The first line feed must be the one that belongs to the first carriage return pair;
            // a bare one earlier in the file would break the equality.
            EXPECT_EQ(bytes.find("\n"), bytes.find("\r\n") + 1);
        }
        // Searching backwards from position 0 can match only at the start, so this asks whether
        // the file begins with an XML declaration.
        EXPECT_EQ(bytes.rfind("<?xml", 0) == 0, form != 2);
    }
}

TEST(SongFile, PlainTextSavedTwiceReadsBackTheSameLyrics)
{
    TempFolder folder;
    const VLString path = folder.file("lyrics.txt");
    EditorSong song;
    fillSong(song);
    ASSERT_EQ(song.saveToFile(path, 2), VL_STATUS_SUCCESS);
    // Plain text drops the chords and attributes of the filled song, so the second generation is
    // compared with the first and not with the original.
    EditorSong once;
    ASSERT_EQ(once.loadFromFile(path), VL_STATUS_SUCCESS);
    EXPECT_EQ(once.fileType, 2);
    ASSERT_EQ(once.saveToFile(path, 2), VL_STATUS_SUCCESS);
    EditorSong twice;
    ASSERT_EQ(twice.loadFromFile(path), VL_STATUS_SUCCESS);
    ASSERT_GT(twice.getSectionCount(), 0);
    EXPECT_EQ(twice.getSection(0)->getLine(0)->text.toUtf8(), "Grace & <truth>");
    EXPECT_EQ(twice.saveToText(2), once.saveToText(2));
}

// Lyrics whose text begins like an XML document (pasted markup, or a blank first line before
// it) are saved as plain text that reads back as the same lyrics, never as a damaged XML file.
TEST(SongFile, PlainTextThatBeginsLikeXmlReadsBackAsLyrics)
{
    TempFolder folder;
    const VLString path = folder.file("markup.txt");
    const char16_t* kMarkup = u"<?xml version=\"1.0\"?><song>";
    // Both rounds save to the same path, and the second replaces the file of the first. A blank
    // first line is not kept on loading, so both rounds expect two lines, the markup first.
    for (bool blankFirst : {false, true}) {
        SCOPED_TRACE(blankFirst);
        EditorSong song;
        auto* verse = new EditorSection();
        if (blankFirst)
            verse->addLine(makeLine(u""));
        verse->addLine(makeLine(kMarkup));
        verse->addLine(makeLine(u"second line"));
        song.addSection(verse);
        ASSERT_EQ(song.saveToFile(path, 2), VL_STATUS_SUCCESS);

        EditorSong loaded;
        ASSERT_EQ(loaded.loadFromFile(path), VL_STATUS_SUCCESS);
        // The type shows that the file was taken for plain text in spite of its XML declaration.
        EXPECT_EQ(loaded.fileType, 2);
        ASSERT_EQ(loaded.getSectionCount(), 1);
        ASSERT_EQ(loaded.getSection(0)->getLineCount(), 2);
        EXPECT_EQ(loaded.getSection(0)->getLine(0)->text.toUtf8(), VLString(kMarkup).toUtf8());
        EXPECT_EQ(loaded.getSection(0)->getLine(1)->text.toUtf8(), "second line");
    }
}

TEST(SongFile, FailedSavesReportAndLeaveTheOldFileWhole)
{
    TempFolder folder;
    EditorSong song;
    fillSong(song);
    // Forty lines of 49 characters make 1960 bytes of lyrics, so each of the three forms goes far
    // beyond the 256 bytes allowed below.
    for (int i = 0; i < 40; ++i)
        song.getSection(1)->addLine(makeLine(u"a longer line so that the file outgrows the limit"));
    const VLString path = folder.file("old.song");
    const std::string old = "<?xml version=\"1.0\"?>\n<song><block><line>old</line></block></song>\n";
    writeBytes(path, old);

    const VLString missing = folder.file("no-such-folder/a.song");
    EXPECT_NE(song.saveToFile(missing, 1), VL_STATUS_SUCCESS);
    // Saving must not create the absent folder or leave a file behind.
    EXPECT_FALSE(fs::exists(missing.toUtf8()));

    // A form the editor does not write: a status, and nothing replaced.
    EXPECT_EQ(song.saveToFile(path, 4), VL_STATUS_NOT_SUPPORTED);
    EXPECT_EQ(song.saveToFile(path, -1), VL_STATUS_NOT_SUPPORTED);
    EXPECT_EQ(readBytes(path), old);

    // A write that stops half-way (file size limit).
    for (int form : {1, 2, 3}) {
        SCOPED_TRACE(form);
        struct rlimit saved;
        ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
        // Only the soft limit is lowered. The hard limit stays, so the process may raise the soft
        // one again afterwards.
        struct rlimit small = saved;
        small.rlim_cur = 256;
        // Going over the limit raises SIGXFSZ, which ends the process by default. With the signal
        // ignored, the write fails with an error that the save can report.
        auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
        const vl_status status = song.saveToFile(path, form);
        // The limit holds for the whole process, so it is lifted right after the save and before
        // any expectation, which could itself have to write output.
        setrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, previousHandler);
        EXPECT_NE(status, VL_STATUS_SUCCESS);
        EXPECT_EQ(readBytes(path), old);
    }
}

TEST(SaveLosses, NamesWhatAFormWouldDrop)
{
    EditorSong song;
    fillSong(song);
    // Describing the losses has to leave the song alone; the dump and the uuid are compared with
    // this state at the end.
    const std::string before = treeDump(song);
    EXPECT_EQ(describeSaveLosses(song, 1).size(), 0);
    const vell::VLStringArray plain = describeSaveLosses(song, 2);
    // Only the word "chords" is looked for in any of the messages, so their wording and order can
    // change without breaking the test.
    bool chords = false;
    for (int i = 0; i < plain.size(); ++i)
        chords = chords || plain[i].contains(VLString(u"chords"));
    EXPECT_TRUE(chords);
    EXPECT_GT(describeSaveLosses(song, 3).size(), 0);
    EXPECT_EQ(treeDump(song), before);
    EXPECT_TRUE(song.uuid == VLString(kUuid));
}

} // namespace
} // namespace editortest
