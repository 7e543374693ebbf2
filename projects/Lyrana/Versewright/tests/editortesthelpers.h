// Shared pieces of the editor tests: a temporary folder, file bytes, the editor's display
// profile, an offscreen page to measure and draw on, tree builders and a readable tree dump.
#ifndef VERSEWRIGHT_TESTS_EDITORTESTHELPERS_H
#define VERSEWRIGHT_TESTS_EDITORTESTHELPERS_H

#include <Versewright/models/editorsong.h>

#include <Cantica/songdisplayprofile.h>

#include <Trellis/xdc.h>
#include <desktop/dc.h>
#include <desktop/offscreenapp.h>

#include <QImage>
#include <QPainter>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <unistd.h>

namespace editortest {

using namespace versewright;
namespace fs = std::filesystem;

class TempFolder {
public:
    TempFolder()
    {
        std::string pattern = (fs::temp_directory_path() / "versewright-XXXXXX").string();
        m_path = mkdtemp(pattern.data());
    }
    ~TempFolder()
    {
        std::error_code ignored;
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

// The built-in "Versewright" profile as the song model makes it, as a copy each test may
// change.
inline cantica::SongDisplayProfile editorProfile()
{
    static TempFolder folder;
    static bool loaded = false;
    if (!loaded) {
        cantica::SongDisplayProfile::loadProfileList(vell::VLString(folder.path().string()));
        loaded = true;
    }
    cantica::SongDisplayProfile profile = *cantica::SongDisplayProfile::getProfileByName(u"Versewright", 0);
    profile.infoWidth(0);
    return profile;
}

// An offscreen page at 96 DPI with a drawing context on it.
class Page {
public:
    explicit Page(int width = 800, int height = 600)
    {
        desktop::ensureOffscreenApplication();
        m_image = desktop::newImage(QSize(width, height), 96);
        m_image.fill(Qt::white);
        m_painter = std::make_unique<QPainter>(&m_image);
        m_cdc = std::make_unique<CDC>(m_painter.get());
        m_xdc = XDC(m_cdc.get());
    }
    ~Page()
    {
        m_cdc.reset();
        m_painter.reset();
    }
    XDC& dc() { return m_xdc; }
    CRect rect() const { return CRect(0, 0, m_image.width(), m_image.height()); }
    // The image after painting stopped.
    const QImage& finish()
    {
        m_cdc.reset();
        m_painter.reset();
        return m_image;
    }
    // Measures the song with the profile as the editor does, then draws it from the top left.
    void render(EditorSong& song, cantica::SongDisplayProfile& profile)
    {
        profile.infoWidth(0);
        song.measure(m_xdc, rect(), &profile);
        song.draw(m_xdc, rect(), &profile);
    }

private:
    QImage m_image;
    std::unique_ptr<QPainter> m_painter;
    std::unique_ptr<CDC> m_cdc;
    XDC m_xdc;
};

// A line with chords given as (name, offset).
inline EditorLine* makeLine(const vell::VLString& text, std::initializer_list<std::pair<const char*, int>> chords = {})
{
    auto* line = new EditorLine();
    line->text = text;
    for (const auto& [name, offset] : chords)
        line->setChord(new EditorChord(vell::VLString(name), offset));
    return line;
}

// "offset:name" for every chord, in order.
inline std::string chordDump(const EditorLine& line)
{
    std::string out;
    for (int i = 0; i < line.getChordCount(); ++i) {
        if (!out.empty())
            out += ' ';
        const EditorChord& chord = *line.getChord(i);
        out += std::to_string(chord.offset()) + ":" + chord.storedText().toUtf8();
    }
    return out;
}

// The song in one line: sections joined by " | ", lines by " / ", each line's chords in braces
// and its indent after "^".
inline std::string compactDump(const EditorSong& song)
{
    std::string out;
    for (const auto& section : song.sections) {
        if (section != song.sections.front())
            out += " | ";
        std::string lines;
        for (const auto& line : section->lines) {
            lines += (lines.empty() ? "" : " / ") + line->text.toUtf8();
            if (line->getChordCount() > 0)
                lines += "{" + chordDump(*line) + "}";
            if (line->indent > 0)
                lines += "^" + std::to_string(line->indent);
        }
        out += lines;
    }
    return out;
}

// Everything of the tree the files carry, one text per element.
inline std::string treeDump(const EditorSong& song)
{
    std::string out = "uuid=" + song.uuid.toUtf8() + " auto=" + (song.autoSequence ? "1" : "0") + " seq="
        + song.sequence.toUtf8() + " title=" + song.info.title().toUtf8() + " key=" + song.info.keyName(0).toUtf8()
        + "\n";
    for (const auto& section : song.sections) {
        out += "[" + section->id.toUtf8() + " type=" + std::to_string(section->type)
            + " singers=" + std::to_string(section->singers) + " target=" + std::to_string(section->target)
            + " repeat=" + std::to_string(section->repeat()) + " indent=" + std::to_string(section->indent)
            + " space=" + std::to_string(section->spaceBefore) + " keep=" + (section->keepWithPrevious ? "1" : "0")
            + "]\n";
        for (const auto& line : section->lines) {
            out += "  '" + line->text.toUtf8() + "' singers=" + std::to_string(line->singers)
                + " indent=" + std::to_string(line->indent) + " repeat=" + std::to_string(line->repeat) + " {"
                + chordDump(*line) + "}\n";
        }
    }
    return out;
}

} // namespace editortest

#endif
