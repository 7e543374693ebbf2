// Files: loading in every encoding, lossless parse-then-save, save failures that leave the
// old file alone, and damaged documents that must fail cleanly.
#include "xmltesthelpers.h"

#include <Markloom/xmlwriter.h>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <random>
#include <sstream>
#include <thread>

namespace {

namespace fs = std::filesystem;

class TempFolder {
public:
    TempFolder() {
        std::string pattern = (fs::temp_directory_path() / "markloom-XXXXXX").string();
        m_path = mkdtemp(pattern.data());
    }
    ~TempFolder() {
        std::error_code ignored;
        fs::remove_all(m_path, ignored);
    }
    fs::path operator/(const std::string& name) const { return m_path / name; }
    const fs::path& path() const { return m_path; }

private:
    fs::path m_path;
};

std::string readBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

void writeBytes(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

vell::VLString pathText(const fs::path& path) {
    return vell::VLString(path.string());
}

constexpr const char* kSongTree =
    "song(@xmlns=\"orvanta/song\" \"\\n\" info(\"\\n\\t\" title(\"Gro\u00DFe Freude & "
    "\u201CLob\u201D\") \"\\n\") \"\\n\" block(@type=\"Verse\" line(@singers=\"All\" \"Amen \" "
    "chord(\"G\") \"Amen\")) \"\\n\")";

TEST(XmlFile, LoadsSongFilesInEveryEncoding) {
    for (const char* name : {"utf8-with-bom.song", "windows-1252.song", "utf16le-with-bom.song"}) {
        xml::XmlFile file;
        ASSERT_EQ(file.load(pathText(fs::path(SUITE_TEST_DATA_DIR) / name)), VL_STATUS_SUCCESS)
            << name << ": " << file.errorText().toUtf8();
        EXPECT_EQ(xmltest::dumpDocument(file), kSongTree) << name;
    }
}

TEST(XmlFile, ConstructorWithPathLoadsAtOnce) {
    xml::XmlFile file(pathText(fs::path(SUITE_TEST_DATA_DIR) / "utf8-with-bom.song"));
    EXPECT_EQ(file.status(), VL_STATUS_SUCCESS);
    EXPECT_NE(file.findNode(u"song"), nullptr);
}

TEST(XmlFile, ReportsFilesThatCannotBeRead) {
    TempFolder folder;
    xml::XmlFile file;
    EXPECT_EQ(file.load(pathText(folder / "missing.xml")), VL_STATUS_NOT_FOUND);
    EXPECT_EQ(file.load(pathText(folder.path())), VL_STATUS_NOT_A_FILE) << "a folder";
    EXPECT_NE(file.errorText().toUtf8().find("Not a regular file"), std::string::npos)
        << file.errorText().toUtf8();
    writeBytes(folder / "empty.xml", "");
    EXPECT_EQ(file.load(pathText(folder / "empty.xml")), VL_STATUS_PARSE_ERROR);
    writeBytes(folder / "cut.xml", "<?xml version=\"1.0\"?>\n<song>\n<title>Amaz");
    EXPECT_EQ(file.load(pathText(folder / "cut.xml")), VL_STATUS_PARSE_ERROR);
    EXPECT_EQ(file.errorLine(), 3);
    EXPECT_EQ(file.childCount(), 0);
}

// A named pipe among the files (no writer on it) is refused at once; a loader that opened it
// as a file would wait for ever.
TEST(XmlFile, LoadingANamedPipeNeverWaits) {
    TempFolder folder;
    const fs::path fifo = folder / "song.xml";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
    std::future<vl_status> loaded = std::async(std::launch::async, [&] {
        xml::XmlFile file;
        return file.load(pathText(fifo));
    });
    if (loaded.wait_for(std::chrono::seconds(30)) != std::future_status::ready) {
        ADD_FAILURE() << "load waits on the pipe";
        const int writer = open(fifo.c_str(), O_WRONLY | O_NONBLOCK);  // lets it go on
        if (writer >= 0)
            close(writer);
    }
    EXPECT_EQ(loaded.get(), VL_STATUS_NOT_A_FILE);
}

// Parse, save, parse again: the trees must be equal, and saving the second tree must give
// the same bytes (nothing drifts from one save to the next).
void expectLosslessRoundTrip(const std::string& sourceBytes, const TempFolder& folder) {
    xml::XmlFile first;
    ASSERT_EQ(first.loadFromBytes(sourceBytes, true), VL_STATUS_SUCCESS) << first.errorText().toUtf8();
    const vell::VLString path = pathText(folder / "round.xml");
    ASSERT_EQ(first.save(path), VL_STATUS_SUCCESS);
    const std::string saved = readBytes(folder / "round.xml");

    xml::XmlFile second;
    ASSERT_EQ(second.load(path), VL_STATUS_SUCCESS) << second.errorText().toUtf8() << "\n" << saved;
    EXPECT_EQ(xmltest::dumpDocument(second), xmltest::dumpDocument(first)) << saved;
    EXPECT_EQ(xml::toXmlText(second), saved);
}

TEST(XmlFile, ParseThenSaveIsLossless) {
    TempFolder folder;
    const std::string documents[] = {
        readBytes(fs::path(SUITE_TEST_DATA_DIR) / "windows-1252.song"),
        readBytes(fs::path(SUITE_TEST_DATA_DIR) / "utf16le-with-bom.song"),
        // Markup characters and references in text and attributes, decoded once, encoded once.
        "<?xml version=\"1.0\"?>\n<song title=\"Tom &amp; Jerry &lt;3 &quot;q&quot; it's&#10;x\">"
        "Gr\xC3\xBC\xC3\x9F" "e &lt;b&gt; &amp;amp; &#x1F600; &#233; &nbsp; a & b "
        "<![CDATA[<raw> & ]]> ]]&gt;</song>",
        // Tabs, line ends and blanks inside values and text survive.
        "<?xml version=\"1.0\"?><a v=\"&#9;x&#13;&#10;y  z\">\r\n\t line \r\n</a>",
    };
    for (const auto& document : documents)
        expectLosslessRoundTrip(document, folder);
}

TEST(XmlFile, TreeBuiltInCodeSurvivesSaveAndLoad) {
    TempFolder folder;
    xml::XmlFile file;
    xml::XmlNode* song = file.addNode(u"song");
    song->setAttr(u"title", u"a&b <\"c\"> \u00E9");
    song->addNode(u"line")->addString(u"x < y && z ]]> \U0001F600");
    const vell::VLString path = pathText(folder / "built.xml");
    ASSERT_EQ(file.save(path), VL_STATUS_SUCCESS);

    xml::XmlFile loaded;
    ASSERT_EQ(loaded.load(path), VL_STATUS_SUCCESS) << loaded.errorText().toUtf8();
    EXPECT_EQ(xmltest::dumpDocument(loaded), xmltest::dumpDocument(file));
}

// A parsed tree lives in its document's block memory and shares each name with the document;
// objects added later come from the heap. Editing such a mixed tree, copying parts of it out,
// and clearing, reloading and dropping it must keep every name and object valid (the
// sanitizers watch the memory).
TEST(XmlFile, ParsedTreeEditedAfterTheParse) {
    xml::XmlFile file;
    ASSERT_EQ(file.loadFromString(u"<?xml version=\"1.0\"?><song a=\"1\"><title>Old</title>"
                                  u"<lines><line n=\"1\">x</line><line n=\"2\">y</line></lines>"
                                  u"</song>",
                                  true),
              VL_STATUS_SUCCESS);
    xml::XmlNode* song = file.findNode(u"song");
    xml::XmlNode* lines = song->findNode(u"lines");
    song->setAttr(u"A", 2);            // a parsed attribute takes a new value
    song->setAttr(u"b", u"added");     // and a heap one joins it
    song->findAttr(u"a")->name(u"key");
    song->findNode(u"title")->clearElements();
    song->findNode(u"title")->addString(u"New title, long enough for the heap");
    lines->addNode(u"line")->addString(u"z");
    lines->findNode(u"line")->name(u"first");  // one element renamed; its siblings keep theirs
    lines->findNode(u"line")->clearAttributes();

    // Copies take the name only, and it stays theirs after the document is gone.
    auto copiedSong = std::make_unique<xml::XmlNode>(*song);
    xml::XmlNode copiedLine(*lines->findNode(u"LINE"));
    xml::XmlAttr copiedAttr(*song->findAttr(u"key"));
    // Parsed text and values stay in the document's memory; a copy owns its own.
    auto* parsedText = static_cast<xml::XmlString*>(lines->findNode(u"line")->elements().next());
    xml::XmlString copiedText(*parsedText);
    xml::XmlAttr copiedParsedAttr(*lines->findNode(u"first")->findAttr(u"n"));

    const std::string edited =
        "song(@key=\"2\" @b=\"added\" title(\"New title, long enough for the heap\") "
        "lines(first(@n=\"1\" \"x\") line(\"y\") line(\"z\")))";
    EXPECT_EQ(xmltest::dumpDocument(file), edited);
    const std::string saved = xml::toXmlText(file);

    xml::XmlFile reloaded;
    ASSERT_EQ(reloaded.loadFromBytes(saved, true), VL_STATUS_SUCCESS);
    EXPECT_EQ(xmltest::dumpDocument(reloaded), edited);

    // A load over the mixed tree, then the document dropped with a heap element in it.
    ASSERT_EQ(file.loadFromBytes(saved, true), VL_STATUS_SUCCESS);
    file.findNode(u"song")->addNode(u"extra")->setAttr(u"n", u"a value beyond a few units");
    EXPECT_EQ(file.findNode(u"song")->findNode(u"lines")->childCount(), 3);
    file.clear();
    EXPECT_EQ(file.childCount(), 0);
    EXPECT_EQ(copiedSong->name(), vell::VLString(u"song"));
    EXPECT_EQ(copiedLine.name(), vell::VLString(u"line"));
    EXPECT_EQ(copiedAttr.name(), vell::VLString(u"key"));
    EXPECT_EQ(copiedAttr.value(), vell::VLString(u"2"));
    // The next document reuses the memory the first one's text was in.
    ASSERT_EQ(file.loadFromBytes("<other>" + std::string(3000, 'q') + "</other>", false),
              VL_STATUS_SUCCESS);
    EXPECT_EQ(copiedText.value(), vell::VLString(u"y"));
    EXPECT_EQ(copiedParsedAttr.value(), vell::VLString(u"1"));
}

TEST(XmlFile, SaveFailureIsReportedAndLeavesTheOldFile) {
    TempFolder folder;
    xml::XmlFile file;
    file.addNode(u"song")->addString(vell::VLString(std::u16string(5000, u'x')));

    EXPECT_EQ(file.save(pathText(folder / "no-such-folder" / "a.xml")), VL_STATUS_NOT_FOUND);
    EXPECT_EQ(file.status(), VL_STATUS_NOT_FOUND);
    EXPECT_FALSE(file.errorText().isEmpty());
    // Not even root may create files here.
    EXPECT_EQ(file.save(u"/proc/markloom-save-test.xml"), VL_STATUS_NOT_FOUND);

    // A folder in the way: the temporary file is written, the rename fails.
    fs::create_directory(folder / "taken.xml");
    writeBytes(folder / "taken.xml" / "inside", "keep");
    EXPECT_NE(file.save(pathText(folder / "taken.xml")), VL_STATUS_SUCCESS);
    EXPECT_EQ(readBytes(folder / "taken.xml" / "inside"), "keep");

    // A write that fails half-way (file size limit): the old file stays whole.
    const std::string old = "<?xml version=\"1.0\"?>\n<song>old</song>";
    writeBytes(folder / "song.xml", old);
    struct rlimit saved;
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    struct rlimit small = saved;
    small.rlim_cur = 1000;
    auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const vl_status status = file.save(pathText(folder / "song.xml"));
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previousHandler);
    EXPECT_EQ(status, static_cast<vl_status>(EFBIG));
    EXPECT_EQ(readBytes(folder / "song.xml"), old);

    // No temporary file is left behind by any of the failures.
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder.path()))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"song.xml", "taken.xml"}));
}

// A file marked read-only is refused as an editor refuses it, even in a writable folder, and
// the refusal is not mistaken for a missing file.
TEST(XmlFile, SaveRefusesAFileMarkedReadOnly) {
    TempFolder folder;
    const std::string old = "<?xml version=\"1.0\"?>\n<song>old</song>";
    writeBytes(folder / "locked.xml", old);
    fs::permissions(folder / "locked.xml", fs::perms::owner_read | fs::perms::group_read);
    xml::XmlFile file;
    file.addNode(u"song");
    EXPECT_EQ(file.save(pathText(folder / "locked.xml")), VL_STATUS_FILE_READ_ONLY);
    EXPECT_NE(file.errorText().toUtf8().find("marked read-only"), std::string::npos)
        << file.errorText().toUtf8();
    EXPECT_EQ(readBytes(folder / "locked.xml"), old);
}

TEST(XmlFile, SaveReplacesTheFileBehindALink) {
    TempFolder folder;
    writeBytes(folder / "real.xml", "old");
    fs::permissions(folder / "real.xml", fs::perms::owner_read | fs::perms::owner_write);
    fs::create_symlink("real.xml", folder / "link.xml");
    xml::XmlFile file;
    file.addNode(u"a");
    ASSERT_EQ(file.save(pathText(folder / "link.xml")), VL_STATUS_SUCCESS);
    EXPECT_TRUE(fs::is_symlink(folder / "link.xml"));
    EXPECT_EQ(readBytes(folder / "real.xml"), "<?xml version=\"1.0\" encoding=\"utf-8\" ?>\n<a />");
    // The replaced file keeps its private permissions.
    EXPECT_EQ(fs::status(folder / "real.xml").permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);
}

// A parsed tree may be loaded on a worker thread and dropped on another, while the worker has
// ended; the memory it lives in must go with it cleanly.
TEST(XmlFile, DocumentsOutliveTheThreadThatLoadedThem) {
    std::vector<std::unique_ptr<xml::XmlFile>> documents;
    std::thread worker([&] {
        for (int i = 0; i < 3; ++i) {
            auto file = std::make_unique<xml::XmlFile>();
            std::string text = "<?xml version=\"1.0\"?><list>";
            for (int n = 0; n < 2000 * (i + 1); ++n)
                text += "<item n=\"" + std::to_string(n) + "\">some text to fill the block</item>";
            ASSERT_EQ(file->loadFromBytes(text + "</list>", true), VL_STATUS_SUCCESS);
            documents.push_back(std::move(file));
        }
        documents.erase(documents.begin());  // dropped on the loading thread
    });
    worker.join();
    ASSERT_EQ(documents.size(), 2u);
    EXPECT_EQ(documents[1]->findNode(u"list")->childCount(), 6000);
    EXPECT_EQ(documents[1]->findNode(u"list")->findNode(u"ITEM")->findAttr(u"n")->value(),
              vell::VLString(u"0"));
    documents.clear();  // dropped on another thread
}

// A dump (xmltest::dumpDocument) with the characters XML 1.0 does not allow replaced by U+FFFD,
// as every writer replaces them. Tab, line feed and carriage return are escaped in a dump, so
// every byte below 0x20 left in it is such a character.
std::string withOnlyXml10Characters(const std::string& dump) {
    std::string out;
    for (size_t i = 0; i < dump.size(); ++i) {
        const auto c = static_cast<unsigned char>(dump[i]);
        if (c < 0x20) {
            out += "\xEF\xBF\xBD";
        } else if (dump.compare(i, 2, "\xEF\xBF") == 0 && i + 2 < dump.size() &&
                   (dump[i + 2] == '\xBE' || dump[i + 2] == '\xBF')) {
            out += "\xEF\xBF\xBD";  // U+FFFE, U+FFFF
            i += 2;
        } else {
            out += dump[i];
        }
    }
    return out;
}

// Damaged copies of a valid document never crash or leak (the sanitizers watch); each either
// parses, and then survives a save and reload unchanged (but for characters XML 1.0 does not
// allow, which are written as U+FFFD), or fails with an empty tree.
TEST(XmlFile, DamagedDocumentsParseOrFailCleanly) {
    const std::string valid =
        "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
        "<!DOCTYPE song [<!ENTITY e \"x\">]>\n"
        "<song xmlns=\"orvanta/song\">\n"
        "<uuid>6f1c</uuid><!-- comment -->\n"
        "<info><title>Gro\xC3\x9F &amp; &#x1F600; &lt;</title><reference type='ccli'>1</reference></info>\n"
        "<block type=\"Chorus\" repeat=\"2\"><line indent=\"1\">Ha<chord>Am7</chord>llelujah</line>"
        "<line><![CDATA[a <b> c]]></line></block>\n"
        "</song>\n";
    const size_t rootEnd = valid.find("</song>") + 7;

    // Every cut before the end of the root element is a parse error.
    for (size_t length = 0; length < valid.size(); ++length) {
        xml::XmlFile file;
        const vl_status status = file.loadFromBytes(std::string_view(valid).substr(0, length), true);
        if (length < rootEnd) {
            EXPECT_EQ(status, VL_STATUS_PARSE_ERROR) << "cut at " << length;
            EXPECT_EQ(file.childCount(), 0);
        } else {
            EXPECT_EQ(status, VL_STATUS_SUCCESS) << "cut at " << length;
        }
    }

    std::mt19937 random(20240611u);
    int parsed = 0;
    for (int round = 0; round < 3000; ++round) {
        std::string damaged = valid;
        const int edits = 1 + static_cast<int>(random() % 4);
        for (int e = 0; e < edits && !damaged.empty(); ++e) {
            const size_t at = random() % damaged.size();
            switch (random() % 4) {
            case 0: damaged[at] = static_cast<char>(random()); break;
            case 1: damaged[at] = "<>/&\"'=!?[]-;#x \n"[random() % 17]; break;
            case 2: damaged.erase(at, 1 + random() % 8); break;
            case 3: damaged.resize(at); break;
            }
        }
        xml::XmlFile file;
        const vl_status status = file.loadFromBytes(damaged, true);
        if (status != VL_STATUS_SUCCESS) {
            // An edit inside the declaration may name an encoding that does not exist.
            EXPECT_TRUE(status == VL_STATUS_PARSE_ERROR || status == VL_STATUS_NOT_SUPPORTED)
                << std::hex << status;
            EXPECT_EQ(file.childCount(), 0);
            continue;
        }
        ++parsed;
        const std::string saved = xml::toXmlText(file);
        xml::XmlFile again;
        ASSERT_EQ(again.loadFromBytes(saved, true), VL_STATUS_SUCCESS)
            << again.errorText().toUtf8() << "\n" << saved;
        EXPECT_EQ(xmltest::dumpDocument(again), withOnlyXml10Characters(xmltest::dumpDocument(file))) << saved;
    }
    EXPECT_GT(parsed, 0) << "some damage (in text, say) leaves the document well-formed";
}

} // namespace
