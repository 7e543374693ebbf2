// Paths, atomic writes, text files with byte-order marks, INI files and the binary
// configuration file.
#include <vellrt/vlconfigfile.h>
#include <vellrt/vlfile.h>
#include <vellrt/vlinifile.h>
#include <vellrt/vltempfile.h>

#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace vell;

namespace {

// Fixture that gives each test using it a folder of its own under /tmp and removes it with its
// contents afterwards, so tests may reuse names such as in.txt and count the folder's files. The
// helpers go through VLFile itself, so a fault there shows in nearly every test built on them.
class TempFolder : public testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp writes the chosen name over the six X in place, so this must be a writable
        // array, and m_folder can take its value only after the call.
        char folder[] = "/tmp/vlfile-XXXXXX";
        ASSERT_NE(::mkdtemp(folder), nullptr);
        m_folder = VLString(folder);
    }
    void TearDown() override { VLFolder::remove(m_folder, true); }
    VLString path(const char* name) const { return VLFilename::concatPaths(m_folder, name); }
    void writeBytes(const VLString& file, const std::string& bytes)
    {
        // ASSERT_EQ returns from this helper alone, and needs it to return void: after a failed
        // write the test goes on with the failure recorded.
        ASSERT_EQ(VLFile::writeAtomically(file, bytes.data(), bytes.size()), VL_STATUS_SUCCESS);
    }
    std::string readBytes(const VLString& file)
    {
        std::vector<uint8_t> bytes;
        // A function that returns a value cannot use ASSERT_EQ, so a failed read is recorded and
        // the caller still gets whatever is in bytes.
        EXPECT_EQ(VLFile::readAll(file, bytes), VL_STATUS_SUCCESS);
        return std::string(bytes.begin(), bytes.end());
    }

    VLString m_folder;
};

} // namespace

TEST(VLFilename, PathArithmetic)
{
    // An absolute second part replaces the first ("/a/b/" and "/c" give "/c"), and an empty part
    // adds no separator. The hostile names below are joined to a folder for this reason.
    struct Case {
        const char* first;
        const char* second;
        const char* joined;
    } joins[] = {
        {"/a/b", "c.png", "/a/b/c.png"}, {"/a/b/", "/c", "/c"}, {"/a/b/", "c", "/a/b/c"},
        {"/", "c", "/c"}, {"", "c", "c"}, {"a", "", "a"},
    };
    for (const auto& c : joins)
        EXPECT_EQ(VLFilename::concatPaths(c.first, c.second), VLString(c.joined)) << c.first;

    // At the root ".." has nowhere to climb and is dropped, while a leading ".." of a relative
    // path has nothing to cancel and stays. A path that cancels out entirely becomes ".", not an
    // empty string.
    struct Optimise {
        const char* path;
        const char* optimised;
    } optimised[] = {
        {"/a/./b/../c", "/a/c"}, {"/../../etc", "/etc"}, {"a//b/", "a/b"}, {"../x", "../x"},
        {"a/..", "."},
    };
    for (const auto& c : optimised)
        EXPECT_EQ(VLFilename::optimizePath(c.path), VLString(c.optimised)) << c.path;

    EXPECT_EQ(VLFilename::getExtension("/x/song.v2.song"), VLString(".song"));
    // The dot that begins a hidden file's name does not start an extension; otherwise the whole
    // name would count as one.
    EXPECT_EQ(VLFilename::getExtension("/x/.hidden"), VLString(""));
    EXPECT_EQ(VLFilename::getBaseName("/x/song.txt"), VLString("song"));
    EXPECT_EQ(VLFilename::getFolder("/song.txt"), VLString("/"));
    EXPECT_EQ(VLFilename::replaceExtension("/x/a.sng", ".song"), VLString("/x/a.song"));
}

TEST(VLFilename, NamesFromOutsideStayInTheirFolder)
{
    const char* hostile[] = {"../../etc/passwd", "..", "...", "a/b\\c", "", "  ", "tab\tname",
                             "C:evil*?|<>\""};
    for (const char* name : hostile)
    {
        VLString safe = VLFilename::makeSafeFileName(name);
        // An empty result would be as bad as a slash: joined to the folder, it names the folder
        // itself.
        EXPECT_FALSE(safe.isEmpty()) << name;
        // find gives a negative index when the character is absent, so below zero means that no
        // slash is left.
        EXPECT_LT(safe.find(u'/'), 0) << name;
        EXPECT_FALSE(safe == VLString("..") || safe == VLString(".")) << name;
        EXPECT_TRUE(VLFilename::isInside("/data/songs",
                                         VLFilename::concatPaths("/data/songs", safe)))
            << name;
    }
    EXPECT_EQ(VLFilename::makeSafeFileName("Amazing Grace"), VLString("Amazing Grace"));
    // The path begins with the folder's text but resolves to /data/secret, so comparing prefixes
    // without resolving ".." would wrongly accept it.
    EXPECT_FALSE(VLFilename::isInside("/data/songs", "/data/songs/../secret"));
    EXPECT_TRUE(VLFilename::getProgramDir().length() > 1);
}

TEST_F(TempFolder, AtomicWriteReplacesWholeOrNotAtAll)
{
    VLString target = path("playlist.xml");
    writeBytes(target, "old content");
    writeBytes(target, "new");
    EXPECT_EQ(readBytes(target), "new");
    EXPECT_EQ(VLFolder::list(m_folder).size(), 1); // no temporary file left behind

    // A folder where the file should go cannot be replaced: the write fails and says so.
    VLString blocked = path("sub");
    // Creating sub/inner also makes sub, so one call leaves a folder with something in it at the
    // target path.
    ASSERT_EQ(VLFolder::create(VLFilename::concatPaths(blocked, "inner")), VL_STATUS_SUCCESS);
    EXPECT_NE(VLFile::writeAtomically(blocked, "x", 1), VL_STATUS_SUCCESS);
    EXPECT_TRUE(VLFileInfo::isFolder(blocked));
    // The write does not make a missing parent folder; a caller has to create it first.
    EXPECT_NE(VLFile::writeAtomically(path("missing/x.txt"), "x", 1), VL_STATUS_SUCCESS);

    std::vector<uint8_t> bytes;
    // The file holds three bytes and the limit is two: the read is refused with its own status and
    // not cut short to "ne".
    EXPECT_EQ(VLFile::readAll(target, bytes, 2), VL_STATUS_TOO_LARGE);
}

TEST_F(TempFolder, AtomicWriteKeepsLinksAndPermissions)
{
    // Saving through a symbolic link replaces the file behind it and keeps the link.
    const VLString real = path("real.song");
    const VLString link = path("link.song");
    writeBytes(real, "old");
    // A replacement made under a temporary name starts with permissions of its own, so 0640
    // survives below only if the write carries the old file's mode over.
    ASSERT_EQ(::chmod(real.toUtf8().c_str(), 0640), 0);
    ASSERT_EQ(::symlink(real.toUtf8().c_str(), link.toUtf8().c_str()), 0);

    writeBytes(link, "new");

    struct stat info{};
    // lstat looks at the link itself, where stat would follow it and report a regular file even
    // with the link intact. The mode is read with stat further down for the opposite reason.
    ASSERT_EQ(::lstat(link.toUtf8().c_str(), &info), 0);
    EXPECT_TRUE(S_ISLNK(info.st_mode));
    EXPECT_EQ(readBytes(real), "new");
    ASSERT_EQ(::stat(real.toUtf8().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0640u);
    EXPECT_EQ(VLFolder::list(m_folder).size(), 2); // no temporary file left behind
}

TEST_F(TempFolder, TextFileDetectsByteOrderMarks)
{
    struct Case {
        const char* name;
        // Literals are split where the next character would join the escape: "\x9F" "e" would
        // otherwise read e as a hex digit, and "\0" "2" would become one octal escape. The UTF-16
        // cases give their length, 26 (a 2-byte mark and 12 characters of 2 bytes), because the
        // text would end at its first zero byte.
        std::string bytes;
    } cases[] = {
        {"utf8 mark", "\xEF\xBB\xBFGr\xC3\xBC\xC3\x9F" "e\r\nline 2"},
        {"utf8 plain", "Gr\xC3\xBC\xC3\x9F" "e\nline 2\n"},
        {"utf16le", std::string("\xFF\xFEG\0r\0\xFC\0\xDF\0e\0\n\0l\0i\0n\0e\0 \0" "2\0", 26)},
        {"utf16be", std::string("\xFE\xFF\0G\0r\0\xFC\0\xDF\0e\0\r\0l\0i\0n\0e\0 \0" "2", 26)},
        {"windows-1252", "Gr\xFC\xDF" "e\rline 2"},
    };
    for (const auto& c : cases)
    {
        VLString file = path("in.txt");
        writeBytes(file, c.bytes);
        VLTextFile text;
        ASSERT_EQ(text.open(file), VL_STATUS_SUCCESS) << c.name;
        VLString line;
        // The cases end their first line with CR LF, LF or a lone CR, and the line must come back
        // the same, with no part of the line end in it.
        ASSERT_TRUE(text.readLine(line)) << c.name;
        EXPECT_EQ(line, VLString(u"Gr\u00fc\u00dfe")) << c.name;
        ASSERT_TRUE(text.readLine(line)) << c.name;
        EXPECT_EQ(line, VLString("line 2")) << c.name;
        // "utf8 plain" and "utf16le" end their last line, the others do not. Either way there are
        // two lines: a final line end does not open an empty third.
        EXPECT_FALSE(text.readLine(line)) << c.name;
    }
}

TEST_F(TempFolder, TextThatOnlyLooksLikeUtf8IsReadAsWindows1252)
{
    // Each begins like a UTF-8 sequence but encodes no character (a surrogate, an overlong
    // form, a value past U+10FFFF), so the file is older 8-bit text.
    struct Case {
        // ED A0 80 would be U+D800, E0 80 82 an overlong U+0002, F4 90 80 80 U+110000. Read byte
        // by byte instead, 80 is the euro sign and 82 the low quotation mark; 90 has no character
        // in Windows-1252 and becomes U+0090. The last case holds ED 9F BF, U+D7FF, just below the
        // surrogates, so the check must not refuse everything that starts with ED.
        const char* bytes;
        const char16_t* text;
    } cases[] = {
        {"Ad\xED\xA0\x80", u"Ad\u00ED\u00A0\u20AC"},
        {"\xE0\x80\x82 ok", u"\u00E0\u20AC\u201A ok"},
        {"\xF0\x80\x80\x80", u"\u00F0\u20AC\u20AC\u20AC"},
        {"\xF4\x90\x80\x80", u"\u00F4\u0090\u20AC\u20AC"},
        {"caf\xC3\xA9 \xED\x9F\xBF", u"caf\u00E9 \uD7FF"}, // valid UTF-8 stays UTF-8
    };
    for (const auto& c : cases)
    {
        VLString file = path("in.txt");
        writeBytes(file, c.bytes);
        VLTextFile text;
        ASSERT_EQ(text.open(file), VL_STATUS_SUCCESS) << c.bytes;
        EXPECT_EQ(text.readAll(), VLString(c.text)) << c.bytes;
        // Reading it whole hands the text over, but its length is still the text's.
        EXPECT_EQ(text.size(), VLString(c.text).length()) << c.bytes;
        EXPECT_TRUE(text.atEnd()) << c.bytes;
    }
}

TEST_F(TempFolder, OneOlderLineLeavesTheOtherLinesUtf8)
{
    // A UTF-8 file with one line pasted from an older program: each line is decided alone.
    writeBytes(path("mixed.txt"), "Gr\xC3\xBC\xC3\x9F" "e\ncaf\xE9 \x80\r\n\xE2\x82\xAC 5\rend");
    VLTextFile text;
    ASSERT_EQ(text.open(path("mixed.txt")), VL_STATUS_SUCCESS);
    // The two euro signs come from different bytes: 80 in the older line, E2 82 AC in the one
    // after it. Deciding for the whole file would garble one or the other. readAll also keeps LF,
    // CR LF and CR as they stood.
    EXPECT_EQ(text.readAll(), VLString(u"Gr\u00fc\u00dfe\ncaf\u00e9 \u20ac\r\n\u20ac 5\rend"));
}

// Pieces are read 64 KiB at a time: files of many reads, with every encoding, must give the
// text that a whole read gives, each piece ending at a line feed or the end of the file.
TEST_F(TempFolder, TextReadInPiecesEqualsTheWholeRead)
{
    // The lines come to about 235 KB, which takes at least four reads of 64 KiB, so lines are cut
    // by the ends of reads. Every seventh has two-byte characters and CR LF, which must not be
    // torn there.
    std::string utf8Lines;
    for (int i = 0; i < 20000; ++i)
        utf8Lines += "line " + std::to_string(i) + (i % 7 == 0 ? " Gr\xC3\xBC\xC3\x9F" "e\r\n" : "\n");
    // Nine code units, the mark included, make 18 bytes. They are in the machine's own byte order,
    // which is what the case calls utf16le on a little-endian one.
    std::string utf16(reinterpret_cast<const char*>(u"\uFEFFa=1\nb=\u00fc\n"), 18);
    struct Case {
        const char* name;
        // "utf8 mark" ends inside a three-byte character, so the decoder meets the end of the file
        // with a sequence still open. No text is fixed for it: both ways of reading have to agree.
        std::string bytes;
    } cases[] = {
        {"utf8 plain", utf8Lines},
        {"utf8 mark", "\xEF\xBB\xBF" + utf8Lines + "last \xE2\x82"},
        {"one older line", utf8Lines + "caf\xE9\n" + utf8Lines + "end"},
        {"utf16le", utf16},
        {"lone carriage returns", "a=1\rb=2\r"},
        {"short", "x"},
        {"empty", ""},
    };
    for (const auto& c : cases)
    {
        VLString file = path("in.txt");
        writeBytes(file, c.bytes);
        VLTextFile whole;
        ASSERT_EQ(whole.open(file), VL_STATUS_SUCCESS) << c.name;
        std::u16string pieces;
        int unfinished = 0; // pieces that did not end at a line feed
        ASSERT_EQ(VLTextFile::readInPieces(file,
                                           [&](std::u16string_view piece) {
                                               // back() needs at least one character, so this
                                               // relies on no piece being empty, and on the empty
                                               // file giving no piece at all.
                                               unfinished += piece.back() != u'\n';
                                               pieces += piece;
                                           }),
                  VL_STATUS_SUCCESS)
            << c.name;
        EXPECT_EQ(VLString(pieces), whole.readAll()) << c.name;
        // Only the last piece may lack a line feed. A lone CR does not end a piece, so
        // "a=1\rb=2\r" counts as unfinished although its last line is ended.
        EXPECT_LE(unfinished, 1) << c.name;
    }
    EXPECT_NE(VLTextFile::readInPieces(path("missing.txt"), [](std::u16string_view) {}), VL_STATUS_SUCCESS);
}

TEST_F(TempFolder, TextFileWritesInItsModeAndCommitsOnClose)
{
    VLString file = path("out.sng");
    VLTextFile unicode;
    ASSERT_EQ(unicode.open(file, 33), VL_STATUS_SUCCESS);
    unicode.write(u"\u00c4");
    unicode.printf("%d\r\n", 7);
    EXPECT_FALSE(VLFileInfo::exists(file)); // nothing replaced before close
    ASSERT_EQ(unicode.close(), VL_STATUS_SUCCESS);
    // The mark, then C4 00, 37 00, 0D 00 and 0A 00: ten bytes, low byte first. write and printf
    // share one encoding, and the CR LF given to printf goes out unchanged.
    EXPECT_EQ(readBytes(file), std::string("\xFF\xFE\xC4\0" "7\0\r\0\n\0", 10));

    VLTextFile utf8;
    ASSERT_EQ(utf8.open(file, 17), VL_STATUS_SUCCESS);
    utf8.writeLine(u"\u00c4");
    utf8.discard();
    EXPECT_EQ(readBytes(file).size(), 10u); // a discarded write leaves the old file

    // The object that discarded its write is opened again here: discard must leave it closed and
    // with none of the old text, or the line would appear twice below.
    ASSERT_EQ(utf8.open(file, VLTextFile::ModeWriteText), VL_STATUS_SUCCESS);
    utf8.writeLine(u"\u00c4");
    ASSERT_EQ(utf8.close(), VL_STATUS_SUCCESS);
    // This mode writes UTF-8 without a mark, and writeLine ends the line with LF alone.
    EXPECT_EQ(readBytes(file), "\xC3\x84\n");

    VLTextFile reader;
    ASSERT_EQ(reader.open(file), VL_STATUS_SUCCESS);
    VLString line;
    // With true the line keeps its line end; the calls without it above get the bare text.
    ASSERT_TRUE(reader.readLine(line, true));
    EXPECT_EQ(line, VLString(u"\u00c4\n"));
    EXPECT_NE(VLTextFile().open(path("absent.txt")), VL_STATUS_SUCCESS);
}

// A new text file is published in its encoding under the first name of the sequence that no
// file holds, and the files there stay as they were.
TEST_F(TempFolder, NewTextFileTakesTheFirstFreeNameAndReplacesNothing)
{
    writeBytes(path("copy-0.txt"), "another's");
    // closeAsNew asks for a name by attempt number: 0 gives copy-0.txt, which is taken, so 1
    // follows and copy-1.txt is used.
    const auto nameFor = [this](int attempt) {
        return VLFilename::concatPaths(m_folder, VLString("copy-") + VLString::number(attempt) + VLString(".txt"));
    };
    VLTextFile file;
    // Opening succeeds although copy-0.txt exists, since the name is settled only in closeAsNew. A
    // check made here could be out of date by then.
    ASSERT_EQ(file.openNew(nameFor(0), VLTextFile::ModeWriteUnicode), VL_STATUS_SUCCESS);
    file.write(u"\u00c4");
    VLString chosen;
    ASSERT_EQ(file.closeAsNew(nameFor, chosen), VL_STATUS_SUCCESS);
    EXPECT_EQ(chosen, path("copy-1.txt"));
    EXPECT_EQ(readBytes(chosen), std::string("\xFF\xFE\xC4\0", 4));
    EXPECT_EQ(readBytes(path("copy-0.txt")), "another's");
    // Just the old file and the new one: no temporary file stays behind.
    EXPECT_EQ(VLFolder::list(m_folder).size(), 2);
    // A new file has nothing to read, so the reading mode is refused.
    EXPECT_NE(file.openNew(nameFor(0), VLTextFile::ModeRead), VL_STATUS_SUCCESS);
}

TEST_F(TempFolder, IniFileRoundTripKeepsOrderAndComments)
{
    VLString file = path("songdb.ini");
    writeBytes(file, "; index of songs\n"
                     "[b-uuid]\n"
                     "filename = b.song\n"
                     "title=Be Thou My Vision\n"
                     "\n"
                     "[a-uuid]\n"
                     "filename=a.song\n"
                     "tempo=72\n");
    VLIniFile ini;
    ASSERT_EQ(ini.load(file), VL_STATUS_SUCCESS);
    EXPECT_EQ(ini.getSections().join(","), VLString("b-uuid,a-uuid"));
    EXPECT_EQ(ini.getString("b-uuid", "filename"), VLString("b.song"));
    EXPECT_EQ(ini.getInteger("a-uuid", "tempo"), 72);
    // title exists in b-uuid but not in a-uuid, so the default comes back: a lookup does not fall
    // through to another section.
    EXPECT_EQ(ini.getInteger("a-uuid", "title", -1), -1);
    EXPECT_FALSE(ini.hasKey("a-uuid", "Tempo")); // names compare with case

    // A line feed inside a value would start a new line in the file and be read back as something
    // else, so it is written as a space.
    ini.setString("a-uuid", "title", "line\nbreak");
    ini.setString("c-uuid", "filename", "c.song");
    ini.removeKey("b-uuid", "title");
    ASSERT_EQ(ini.save(), VL_STATUS_SUCCESS);
    // The new title goes after the last key of its section, the new section to the end of the
    // file, and the spaces around "=" are gone. The comment and the blank line stay where they
    // were, even after the key above the blank line is removed.
    EXPECT_EQ(readBytes(file), "; index of songs\n"
                               "[b-uuid]\n"
                               "filename=b.song\n"
                               "\n"
                               "[a-uuid]\n"
                               "filename=a.song\n"
                               "tempo=72\n"
                               "title=line break\n"
                               "[c-uuid]\n"
                               "filename=c.song\n");
    VLIniFile again(file, true, false);
    EXPECT_EQ(again.getKeys("a-uuid").join(","), VLString("filename,tempo,title"));
}

// Sections are found through an index: it must follow removals, repeated names, a change of
// case rule and copies.
TEST(IniFile, SectionIndexFollowsChanges)
{
    VLIniFile ini;
    ini.loadFromString("top=0\n[A]\nx=1\n[b]\nx=2\n[a]\nx=3\n");
    EXPECT_EQ(ini.getString("A", "x"), VLString("1"));
    EXPECT_EQ(ini.getString("a", "x"), VLString("3"));
    // Keys above the first header belong to the section with the empty name.
    EXPECT_EQ(ini.getString("", "top"), VLString("0"));
    EXPECT_FALSE(ini.hasRepeatedSectionNames());
    VLStringArray walked;
    ini.forEachSection([&walked](const VLString& name) { walked.add(name); });
    EXPECT_EQ(walked.join(","), ini.getSections().join(","));

    // The rule changes after loading, so the index has to be built anew: [A] and [a], two sections
    // until now, become one repeated name.
    ini.setCaseSensitive(false);
    EXPECT_TRUE(ini.hasRepeatedSectionNames());
    EXPECT_EQ(ini.getString("a", "x"), VLString("1")); // the first of either spelling
    EXPECT_EQ(ini.getString("B", "x"), VLString("2"));
    // One call removes one section, the first match [A]. [a] with x=3 remains and must now be
    // found under either spelling, or the index would still point at what was removed.
    ASSERT_TRUE(ini.removeSection("a"));
    EXPECT_FALSE(ini.hasRepeatedSectionNames());
    EXPECT_EQ(ini.getString("A", "x"), VLString("3")); // the next one of that name
    ASSERT_TRUE(ini.removeSection("A"));
    EXPECT_FALSE(ini.hasSection("a"));
    EXPECT_FALSE(ini.removeSection("a"));

    // The copy is taken before ini changes and needs an index of its own; one shared with ini
    // would lose b and gain c.
    VLIniFile copy = ini;
    ini.removeSection("b");
    ini.setString("c", "x", "4");
    EXPECT_EQ(copy.getString("b", "x"), VLString("2"));
    EXPECT_FALSE(copy.hasSection("c"));
    copy = ini;
    // Assignment brings the case rule along with the sections, so "C" finds [c].
    EXPECT_EQ(copy.getString("C", "x"), VLString("4"));
    // top=0 still stands above the first header, yet the unnamed section is not in the list.
    EXPECT_EQ(copy.getSections().join(","), VLString("c"));
    copy.setString("c", "y", "5");
    EXPECT_FALSE(ini.hasKey("c", "y"));
}

TEST(IniFile, EveryLineEndSeparatesLines)
{
    VLIniFile ini;
    // "\r\r\n" is a lone CR followed by CR LF, so an empty line lies between c and d, and d still
    // belongs to [s].
    ini.loadFromString("a=1\rb=2\r\n[s]\rc=3\r\r\nd=4\n");
    EXPECT_EQ(ini.getString("", "a"), VLString("1"));
    EXPECT_EQ(ini.getString("", "b"), VLString("2"));
    EXPECT_EQ(ini.getString("s", "c"), VLString("3"));
    EXPECT_EQ(ini.getString("s", "d"), VLString("4"));
    // What it writes reads back to the same text.
    VLIniFile again;
    again.loadFromString(ini.toString());
    // The line ends may be changed by the first writing, so two writings are compared and not the
    // text first given.
    EXPECT_EQ(again.toString(), ini.toString());
}

// A file of many sections is read in pieces; it must read as the same text given whole, and a
// file that cannot be read leaves what was loaded before.
TEST_F(TempFolder, IniFileOfManyReadsEqualsItsText)
{
    std::string text = "version=2\n";
    // Some 350 KB of sections, several times the 64 KiB of one read, with both line ends mixed, so
    // headers, values and two-byte characters can fall across two reads.
    for (int i = 0; i < 5000; ++i)
        text += "[uuid-" + std::to_string(i) + "]\r\nfilename = song " + std::to_string(i) +
                ".song\n; a comment\ntitle=Gr\xC3\xBC\xC3\x9F" "e " + std::to_string(i) + "\n\n";
    writeBytes(path("big.ini"), text);
    VLIniFile read;
    ASSERT_EQ(read.load(path("big.ini")), VL_STATUS_SUCCESS);
    VLIniFile given;
    given.loadFromString(VLString(text));
    EXPECT_EQ(read.toString(), given.toString());
    EXPECT_EQ(read.getString("uuid-4321", "title"), VLString(u"Gr\u00fc\u00dfe 4321"));
    EXPECT_EQ(read.getSections().size(), 5000);

    EXPECT_NE(read.load(path("missing.ini")), VL_STATUS_SUCCESS);
    EXPECT_EQ(read.getString("uuid-4321", "filename"), VLString("song 4321.song"));
}

// Values changed in place, longer and shorter, again and again: every other line stays.
TEST(IniFile, ValuesChangedAgainAndAgainKeepTheirNeighbours)
{
    VLIniFile ini;
    ini.loadFromString("[s]\n; note\na=first\nb=second\nc=third\n");
    for (int i = 0; i < 1000; ++i)
    {
        // The length runs from 0 to 36 and then drops back to 0, so the value grows by one
        // character at a time and regularly shrinks to nothing.
        ini.setString("s", "b", VLString(std::string(static_cast<size_t>(i % 37), 'x')));
        // Ten keys, k0 to k900, are added between the changes, so the section also gains lines
        // while b keeps changing.
        if (i % 100 == 0)
            ini.setString("s", "k" + VLString::number(i), "v");
    }
    ini.removeKey("s", "a");
    ini.setString("s", "c", "3");
    VLIniFile again;
    again.loadFromString(ini.toString());
    EXPECT_EQ(again.toString(), ini.toString());
    // 999 is 27 times 37, so the last value set is the empty one.
    EXPECT_EQ(ini.getString("s", "b"), VLString(std::string(999 % 37, 'x')));
    EXPECT_EQ(ini.getString("s", "c"), VLString("3"));
    EXPECT_EQ(ini.getString("s", "k900"), VLString("v"));
    EXPECT_FALSE(ini.hasKey("s", "a"));
    // "[s]", a line feed and "; note" are exactly ten characters: the comment has kept its place
    // under the header although the line after it was removed.
    EXPECT_EQ(ini.toString().left(10), VLString("[s]\n; note"));
}

TEST_F(TempFolder, ConfigFileRoundTripsEveryValueType)
{
    VLConfigFile written;
    written.append("PRODUCT_COMPANY", VLValue(u"Orvanta \u00e9"));
    written.append("PRODUCT_MAJOR_VERSION", VLValue(int64_t(-2)));
    written.append("PRODUCT_BUILD", VLValue(uint64_t(133)));
    written.append("RATIO", VLValue(0.75));
    written.append("BLOB", VLValue(std::vector<uint8_t>{0, 1, 255}));
    written.append("NOTHING", VLValue());
    // append does not replace: both entries of this name are stored, in order, and count()
    // includes each. find gives the later one, so a value can be overridden by appending.
    written.append("PRODUCT_COMPANY", VLValue("Later wins"));
    VLString file = path("product.bcf");
    ASSERT_EQ(written.save(file), VL_STATUS_SUCCESS);

    VLConfigFile read;
    ASSERT_EQ(read.load(file), VL_STATUS_SUCCESS);
    ASSERT_EQ(read.count(), written.count());
    for (int i = 0; i < read.count(); ++i)
        EXPECT_EQ(read.entry(i), written.entry(i)) << i;
    EXPECT_EQ(read.find("PRODUCT_COMPANY")->toString(), VLString("Later wins"));
    // find returns a pointer, null for an absent name, so a caller has to check it before use.
    EXPECT_EQ(read.find("ABSENT"), nullptr);
}

TEST_F(TempFolder, CorruptConfigFilesAreRejectedAndChangeNothing)
{
    VLConfigFile sample;
    sample.append("PRODUCT_COMPANY", VLValue("Orvanta"));
    sample.append("PRODUCT_BUILD", VLValue(int64_t(7)));
    std::vector<uint8_t> good;
    ASSERT_EQ(sample.toBytes(good), VL_STATUS_SUCCESS);

    // Writes over bytes of a good file without changing its length, so each case breaks one field.
    // The offset and the bytes must lie within good; nothing here checks that.
    auto patched = [&](size_t offset, std::vector<uint8_t> bytes) {
        std::vector<uint8_t> copy = good;
        for (size_t i = 0; i < bytes.size(); ++i)
            copy[offset + i] = bytes[i];
        return copy;
    };
    // Offset 30, where the four-byte length of the first value begins: 15 is the length of
    // "PRODUCT_COMPANY". The version stands at 4, the count at 8, the first name's length at 12
    // and its tag at 29.
    const size_t valueLength = 12 + 2 + 15 + 1; // header, name length, name, tag
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        // Caps are checked before the bytes at hand: a length of 0x10000000 is too large, while
        // 0xF0 (240) is within the cap but runs past the end, which is a parse error. Checked the
        // other way round, both would be parse errors.
        vl_status expected;
    } cases[] = {
        {"empty", {}, VL_STATUS_PARSE_ERROR},
        {"bad magic", patched(0, {'X'}), VL_STATUS_PARSE_ERROR},
        {"future version", patched(4, {2}), VL_STATUS_PARSE_ERROR},
        {"count past the cap", patched(8, {0xFF, 0xFF, 0xFF, 0xFF}), VL_STATUS_TOO_LARGE},
        {"count past the bytes", patched(8, {50}), VL_STATUS_PARSE_ERROR},
        {"zero name length", patched(12, {0, 0}), VL_STATUS_PARSE_ERROR},
        {"unknown tag", patched(12 + 2 + 15, {9}), VL_STATUS_PARSE_ERROR},
        {"string past the end", patched(valueLength, {0xF0, 0, 0, 0}), VL_STATUS_PARSE_ERROR},
        {"string past the cap", patched(valueLength, {0, 0, 0, 0x10}), VL_STATUS_TOO_LARGE},
        {"truncated", std::vector<uint8_t>(good.begin(), good.end() - 1), VL_STATUS_PARSE_ERROR},
        {"trailing bytes", [&] { auto b = good; b.push_back(0); return b; }(), VL_STATUS_PARSE_ERROR},
    };
    for (const auto& c : cases)
    {
        VLConfigFile file;
        file.append("KEPT", VLValue(1));
        EXPECT_EQ(file.fromBytes(c.bytes.data(), c.bytes.size()), c.expected) << c.name;
        // "trailing bytes" fails only after both entries were read in full. The count is still 1
        // because entries are taken over only when the whole input is good.
        EXPECT_EQ(file.count(), 1) << c.name;
    }
    // Every truncation of a good file is refused, none crashes.
    for (size_t size = 0; size < good.size(); ++size)
    {
        VLConfigFile file;
        EXPECT_NE(file.fromBytes(good.data(), size), VL_STATUS_SUCCESS) << size;
    }
    VLConfigFile missing;
    EXPECT_NE(missing.load(path("absent.bcf")), VL_STATUS_SUCCESS);
}

TEST(ConfigFile, NamesAndTextsThatWouldPassTheirCapsWhenWrittenBackAreRefused)
{
    // One entry: name, then a string value.
    auto file = [](const std::string& name, const std::string& text) {
        std::vector<uint8_t> bytes = {'V', 'L', 'C', 'F', 1, 0, 0, 0, 1, 0, 0, 0};
        // The name's length takes two bytes, low one first: 256 is written as 0 and 1. With the
        // low byte alone it would look like an empty name.
        bytes.push_back(static_cast<uint8_t>(name.size()));
        bytes.push_back(static_cast<uint8_t>(name.size() >> 8));
        bytes.insert(bytes.end(), name.begin(), name.end());
        bytes.push_back(4);
        for (int shift = 0; shift < 32; shift += 8)
            bytes.push_back(static_cast<uint8_t>(text.size() >> shift));
        bytes.insert(bytes.end(), text.begin(), text.end());
        return bytes;
    };
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        // The cap holds for the text as it would be written back. Half of kMaxValueBytes in bad
        // bytes fits when read, but each becomes a three-byte U+FFFD, which makes one and a half
        // times the cap.
        vl_status expected;
    } cases[] = {
        {"name at the cap", file(std::string(255, 'n'), "v"), VL_STATUS_SUCCESS},
        {"name past the cap", file(std::string(256, 'n'), "v"), VL_STATUS_TOO_LARGE},
        // 100 bad bytes are 100 U+FFFD, 300 bytes once written
        {"invalid name that grows past the cap", file(std::string(100, '\xFF'), "v"), VL_STATUS_TOO_LARGE},
        {"invalid text that grows past the cap",
         file("n", std::string(VLConfigFile::kMaxValueBytes / 2, '\xFF')), VL_STATUS_TOO_LARGE},
    };
    for (const auto& c : cases)
    {
        VLConfigFile read;
        ASSERT_EQ(read.fromBytes(c.bytes.data(), c.bytes.size()), c.expected) << c.name;
        std::vector<uint8_t> written;
        // Whatever is accepted must also be writable; otherwise a program could load its settings
        // and then be unable to save them.
        if (c.expected == VL_STATUS_SUCCESS)
            EXPECT_EQ(read.toBytes(written), VL_STATUS_SUCCESS) << c.name;
        else
            EXPECT_EQ(read.count(), 0) << c.name;
    }
}

// A file another process holds a lease on (as a file server does for a client that has it open)
// takes long to open: a reader that may wait reads it once the lease is given up, never taking it
// for one not there; any other is told at once.
TEST_F(TempFolder, AFileSlowToOpenIsReadOnceItOpens)
{
    const VLString file = path("leased.txt");
    writeBytes(file, "the notices");
    // The holder reports through this pipe whether it has the lease. Without it the parent might
    // open the file before the lease is in place and find nothing to wait for.
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t holder = ::fork();
    ASSERT_GE(holder, 0);
    if (holder == 0) {
        ::signal(SIGIO, SIG_IGN); // the lease is kept when an open asks it to go
        // A write lease is granted only while no one else has the file open, so the holder takes
        // it before the parent makes its first read.
        const int fd = ::open(file.toUtf8().c_str(), O_RDWR | O_CLOEXEC);
        const char held = fd >= 0 && ::fcntl(fd, F_SETLEASE, F_WRLCK) == 0 ? 'y' : 'n';
        (void)!::write(ready[1], &held, 1);
        ::usleep(700 * 1000);
        ::_exit(0); // the lease goes with the process
    }
    ::close(ready[1]);
    char held = 'n';
    // Blocks until the holder has tried. If it died without a word, the pipe would end and the
    // read would give 0, since the parent has closed its own writing end.
    ASSERT_EQ(::read(ready[0], &held, 1), 1);
    ::close(ready[0]);
    // The holder is waited for on this way out too, so that no process of this test is left
    // behind.
    if (held != 'y') {
        ::waitpid(holder, nullptr, 0);
        GTEST_SKIP() << "this file system takes no leases";
    }
    std::vector<uint8_t> bytes;
    // This read has to come within the 700 ms for which the holder sleeps; it must return at once
    // and report the file as busy, not as missing.
    EXPECT_EQ(VLFile::readAll(file, bytes), vl_status_getFileErrorStatusForCode(EWOULDBLOCK));
    // Waits until the holder's exit gives up the lease, then reads as usual into the same vector.
    EXPECT_EQ(VLFile::readAll(file, bytes, VLFile::kDefaultMaxReadBytes, VLAtomicFile::LeaseWait::untilGiven),
              VL_STATUS_SUCCESS);
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "the notices");
    ::waitpid(holder, nullptr, 0);
}

TEST_F(TempFolder, TempFilesAreFreshAndRemoved)
{
    // The name comes with a file already created for it, as isFile shows below. That reserves it,
    // so the second call with the same arguments has to choose another.
    VLString first = VLTempFile::getTempFileName("report", ".vlrpt", m_folder);
    VLString second = VLTempFile::getTempFileName("report", ".vlrpt", m_folder);
    EXPECT_NE(first, second);
    EXPECT_TRUE(first.endsWith(".vlrpt"));
    EXPECT_TRUE(VLFilename::getFileName(first).startsWith("report"));
    EXPECT_TRUE(VLFileInfo::isFile(first));
    // Prefix and extension are made harmless like any name from outside: neither "../" nor a slash
    // may lead out of the folder.
    EXPECT_TRUE(VLFilename::isInside(m_folder, VLTempFile::getTempFileName("../../x", "/.y", m_folder)));
    VLString scoped;
    {
        VLTempFile temp("tmp", ".song", m_folder);
        // The path is kept outside the block because temp, whose destructor removes the file, is
        // gone when it is checked.
        scoped = temp.path();
        EXPECT_TRUE(VLFileInfo::isFile(scoped));
    }
    EXPECT_FALSE(VLFileInfo::exists(scoped));
}
