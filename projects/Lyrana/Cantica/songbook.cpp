// Song book file reading (the file is only checked to be readable).
#include <Cantica/songbook.h>

#include <cerrno>
#include <cstdio>
#include <memory>

namespace cantica {

int SongBook::loadFromFile(const vell::VLString& path)
{
    std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path.toUtf8().c_str(), "r"), &std::fclose);
    if (!file)
        return errno;
    char buffer[4096];
    while (std::fgets(buffer, sizeof buffer, file.get())) {
    }
    return 0;
}

} // namespace cantica
