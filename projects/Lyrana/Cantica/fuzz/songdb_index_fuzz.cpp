// libFuzzer target for the song database index ("songdb-" + host + ".ini"): any bytes open as
// an index over a Song Files folder with two songs; every entry and text can be read, and the
// index the database writes opens again with the same songs.
#include <Cantica/songdatabase.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;

void writeFile(const fs::path& path, const void* data, size_t size)
{
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file || std::fwrite(data, 1, size, file) != size || std::fclose(file) != 0)
        std::abort();
}

// The database folder, with its Song Files folder and two songs, made once.
const fs::path& databaseFolder()
{
    static const fs::path folder = [] {
        std::string pattern = (fs::temp_directory_path() / "vlfuzz-songdb-XXXXXX").string();
        if (!::mkdtemp(pattern.data()))
            std::abort();
        const fs::path files = fs::path(pattern) / "Song Files";
        fs::create_directories(files);
        static const char kGrace[] = "<?xml version=\"1.0\"?>\n<song><uuid>a-uuid</uuid><info><title>Grace</title>"
                                     "</info><block type=\"1\"><line>Amazing grace</line></block></song>\n";
        static const char kHoly[] = "Holy, holy, holy\r\nLord God almighty\r\n";
        writeFile(files / "a.song", kGrace, sizeof kGrace - 1);
        writeFile(files / "holy.song", kHoly, sizeof kHoly - 1);
        return fs::path(pattern);
    }();
    return folder;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const fs::path& folder = databaseFolder();
    const vell::VLString dir(folder.string());
    writeFile(folder / cantica::SongDatabase::indexFileName().toUtf8(), data, size);
    int songs = 0;
    {
        cantica::SongDatabase database;
        database.open(dir);
        for (auto files = database.files(); files.hasNext();) {
            const cantica::SongDBFileEntry* entry = files.next();
            entry->title();
            entry->filename();
        }
        for (const cantica::SongDBTextEntry* text : database.textEntries())
            if (!text)
                std::abort();
        songs = database.fileCount();
        if (songs > 2)
            std::abort(); // one entry per song file, whatever the index says
    }
    cantica::SongDatabase again;
    again.open(dir);
    if (again.fileCount() != songs)
        std::abort();
    return 0;
}
