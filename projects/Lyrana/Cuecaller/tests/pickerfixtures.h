// A song database in a temporary folder, filled with songs written straight into its "Song
// Files" folder, for the picker's tests and benchmark.
#ifndef CUECALLER_TESTS_PICKERFIXTURES_H
#define CUECALLER_TESTS_PICKERFIXTURES_H

#include <Cantica/song.h>
#include <Cantica/songdatabase.h>
#include <Cantica/songfiletype.h>
#include <Cantica/songline.h>
#include <Cantica/songsection.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace pickertest {

// Builds a real song database on disk for tests: a spec becomes a song, the song is saved as a
// file in a fresh temporary folder, and the database is opened over that folder. The library holds
// the database and deletes the folder when it goes, so it must outlive any reference that open()
// returned. Songs are added first and open() comes after; calling it again closes the database and
// reopens it over the files then present. Empty or null fields of a spec mean a default text or a
// value left unset.
struct SongSpec {
    SongSpec(std::string title_, std::string firstLine_ = {}, std::vector<std::string> indexTexts_ = {},
             std::string tempo_ = {}, vell::VLLocalTime updated_ = {})
        : title(std::move(title_)), firstLine(std::move(firstLine_)), indexTexts(std::move(indexTexts_)),
          tempo(std::move(tempo_)), updated(updated_)
    {
    }
    std::string title;
    std::string firstLine;
    std::vector<std::string> indexTexts;
    std::string tempo;
    vell::VLLocalTime updated;
};

class SongLibrary {
public:
    SongLibrary()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "cuecaller-picker-XXXXXX").string();
        // mkdtemp replaces the six X characters in place, which is why it gets a writable string
        // rather than a literal.
        m_folder = ::mkdtemp(pattern.data());
        std::filesystem::create_directories(m_folder / "Song Files");
    }
    ~SongLibrary()
    {
        // Closed before its files are deleted. The error code form of remove_all keeps a failed
        // deletion from throwing out of the destructor.
        database.close();
        std::error_code ignored;
        std::filesystem::remove_all(m_folder, ignored);
    }

    void add(const SongSpec& spec)
    {
        cantica::Song song;
        song.generateUUID();
        song.info().setTitle(vell::VLString(spec.title));
        for (const std::string& text : spec.indexTexts)
            song.info().addIndex(vell::VLString(text));
        if (!spec.tempo.empty())
            song.info().setAttribute("tempo", vell::VLString(spec.tempo));
        if (!spec.updated.isNull())
            song.updated(spec.updated);
        auto verse = std::make_unique<cantica::SongSection>(1);
        auto line = std::make_unique<cantica::SongLine>();
        // A song without a first line still gets a text: the title "Dawn" gives "Dawn line".
        line->setText(vell::VLString(spec.firstLine.empty() ? spec.title + " line" : spec.firstLine));
        verse->addLine(std::move(line));
        song.addSection(std::move(verse));
        song.generateSectionIDs();
        // Written directly: the atomic save flushes every file, which is slow for thousands.
        const std::filesystem::path file = m_folder / "Song Files" / ("song " + std::to_string(m_count++) + ".song");
        // The stream is a temporary, so the file is written and closed when this statement ends.
        // The time must be set after that, as a later write would replace it.
        std::ofstream(file, std::ios::binary)
            << song.saveToText(cantica::kSongFileSong, cantica::XmlProlog::write).toUtf8();
        // The database takes a song's update time from its file.
        if (!spec.updated.isNull()) {
            const auto since1970 = std::chrono::seconds(spec.updated.toTime().seconds());
            std::filesystem::last_write_time(
                file, std::filesystem::file_time_type::clock::from_sys(std::chrono::system_clock::time_point(since1970)));
        }
    }

    // Opens the database over the songs written so far.
    cantica::SongDatabase& open()
    {
        database.close();
        database.open(vell::VLString(m_folder.string()));
        return database;
    }

    cantica::SongDatabase database;

private:
    std::filesystem::path m_folder;
    // Numbers the file names, so two songs with the same title get separate files.
    int m_count = 0;
};

} // namespace pickertest

#endif
