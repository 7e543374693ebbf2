// Shared pieces of the song file tests: a temporary folder, file bytes, a song that uses every
// member the files carry, and a readable dump of a song to compare songs with.
#ifndef CANTICA_TESTS_SONGFILETESTHELPERS_H
#define CANTICA_TESTS_SONGFILETESTHELPERS_H

#include <Cantica/song.h>

#include "printers.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <unistd.h>

namespace songtest {

using namespace cantica;

namespace fs = std::filesystem;

class TempFolder {
public:
    TempFolder()
    {
        std::string pattern = (fs::temp_directory_path() / "cantica-files-XXXXXX").string();
        m_path = mkdtemp(pattern.data());
    }
    ~TempFolder()
    {
        std::error_code ignored;
        fs::permissions(m_path, fs::perms::owner_all, fs::perm_options::add, ignored);
        fs::remove_all(m_path, ignored);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const fs::path& path() const { return m_path; }
    vell::VLString file(const std::string& name) const { return vell::VLString((m_path / name).string()); }

private:
    fs::path m_path;
};

inline std::string readBytes(const vell::VLString& path)
{
    std::ifstream in(path.toUtf8(), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void writeBytes(const vell::VLString& path, const std::string& bytes)
{
    std::ofstream out(path.toUtf8(), std::ios::binary | std::ios::trunc);
    out << bytes;
}

inline vell::VLString dataFile(const std::string& name)
{
    return vell::VLString(std::string(SUITE_TEST_DATA_DIR) + "/" + name);
}

inline SongLine* addLine(SongSection& section, const vell::VLString& text,
                         std::initializer_list<std::pair<const char*, int>> chords = {})
{
    auto line = std::make_unique<SongLine>();
    line->setText(text);
    for (const auto& [name, offset] : chords)
        line->addChord(SongChord(name, offset));
    SongLine* added = line.get();
    section.addLine(std::move(line));
    return added;
}

// A song with something in every member that the XML song forms write, non-ASCII text and
// markup characters included.
inline Song richSong()
{
    Song song;
    song.uuid(u"6f1c2a9e-0b7d-4c1e-9a55-3d2e8f7a1b40");
    song.updated(vell::VLLocalTime(2023, 5, 6, 7, 8, 9));
    SongInfo& info = song.info();
    info.setTitle(u"Grüße & <Lob> \"Ωμέγα\"");
    info.setAuthor(u"Zoë O'Neil");
    info.setCopyright(u"© 2020 天上");
    info.setKey(u"Eb");
    info.setAttribute(u"tempo", vell::VLValue(u"96"));
    info.sequence(u"V1,C1,V2");
    info.addIndex(u"Singt dem Herrn");
    info.addCategory(u"Praise & Worship");
    SongReference reference(u"scripture", u"Ps 100 <1-5>");
    reference.setAttribute(u"version", u"a \"b\" & c");
    info.addReference(reference);

    auto verse = std::make_unique<SongSection>(1);
    addLine(*verse, u"Come and sing", {{"G", 0}, {"D", 9}});
    SongLine* marked = addLine(*verse, u"Tom & Jerry <3 ", {{"Am7", 4}, {"C#m7b5/G#", 6}});
    marked->singers(2);
    marked->indent(1);
    marked->repeat(2);
    marked->setAttribute(u"style", u"quiet \"soft\"");
    addLine(*verse, u"天上的主 Grüße", {{"C", 0}, {"F/A", 2}});

    auto chorus = std::make_unique<SongSection>(2);
    chorus->setSingers(3);
    chorus->repeat(3);
    chorus->indent(1);
    chorus->target(3);
    chorus->spaceBefore(1);
    addLine(*chorus, u"Hallelujah", {{"Bb", 0}, {"F", 5}});
    addLine(*chorus, u"  sing  ");

    auto bridge = std::make_unique<SongSection>(3);
    bridge->target(7);
    bridge->spaceBefore(2);
    bridge->keepWithPrevious(true);
    addLine(*bridge, u"Ending line");

    auto tag = std::make_unique<SongSection>(5);
    addLine(*tag, u"Amen");

    song.addSection(std::move(verse));
    song.addSection(std::move(chorus));
    song.addSection(std::move(bridge));
    song.addSection(std::move(tag));
    song.generateSectionIDs();
    return song;
}

// Everything the song files carry, one item per line, for comparing songs in tests.
inline std::string dumpSong(const Song& song, bool withIdentity = true)
{
    std::ostringstream out;
    if (withIdentity) {
        out << "uuid " << song.uuid().toUtf8() << "\n";
        out << "updated " << song.updated().toString().toUtf8() << "\n";
    }
    const SongInfo& info = song.info();
    for (const auto& [name, value] : info.attributes())
        out << "info " << name.toUtf8() << "=" << value.toUtf8() << "\n";
    for (int i = 0; i < info.getIndexCount(); ++i)
        out << "index " << info.getIndex(i).toUtf8() << "\n";
    for (int i = 0; i < info.getCategoryCount(); ++i)
        out << "category " << info.getCategory(i).toUtf8() << "\n";
    for (int i = 0; i < info.getReferenceCount(); ++i) {
        const SongReference reference = info.getReference(i);
        out << "reference " << reference.value().toUtf8();
        for (const auto& [name, value] : reference.attributes())
            out << " " << name.toUtf8() << "=" << value.toUtf8();
        out << "\n";
    }
    for (int i = 0; i < song.getSectionCount(); ++i) {
        const SongSection* section = song.getSection(i);
        out << "section " << section->id().toUtf8() << " type " << section->type() << " singers "
            << section->singers() << " repeat " << section->repeat() << " indent " << section->indent()
            << " target " << section->target() << " space " << section->spaceBefore() << " keep "
            << section->keepWithPrevious() << "\n";
        for (int j = 0; j < section->getLineCount(); ++j) {
            const SongLine* line = section->getLine(j);
            out << "  line [" << line->text().toUtf8() << "] singers " << line->singers() << " indent "
                << line->indent() << " repeat " << line->repeat();
            for (const vell::VLNamedValue& attribute : line->attributes())
                out << " " << attribute.name.toUtf8() << "=" << attribute.value.toString().toUtf8();
            for (int k = 0; k < line->getChordCount(); ++k)
                out << " " << line->getChord(k)->storedText().toUtf8() << "@" << line->getChord(k)->offset();
            out << "\n";
        }
    }
    return out.str();
}

} // namespace songtest

#endif
