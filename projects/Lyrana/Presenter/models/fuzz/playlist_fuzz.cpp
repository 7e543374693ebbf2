// libFuzzer target for playlist files: any bytes give a status and never crash; a playlist
// that reads is written, and its own text reads back whole, with every item shown as it was
// after the first read (describeAsShown: its row, titles, sample box, overrides and every
// section with its settings), and is written again the same. Songs are found for any UUID but
// one beginning with "gone" and one small bible is installed, so song and passage items are
// built too, and items whose song is missing keep their UUID, texts and section settings.
#include <Presenter/models/filetypes.h>
#include <Presenter/models/playlistmodel.h>

#include <Cantica/bible.h>
#include <Cantica/song.h>
#include <Cantica/songline.h>
#include <Cantica/songsection.h>
#include <Hearth/appconfig.h>
#include <desktop/offscreenapp.h>

#include "../../../../../platform/vellrt/fuzz/fuzztempfile.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

using vell::VLString;

namespace {

const char kBible[] = R"(<?xml version="1.0" encoding="UTF-8"?>
<bible n="Fuzz Bible"><b n="Jonah"><c n="2"><v n="1">Then Jonah prayed</v><v n="2">and said</v></c></b></bible>
)";

struct Installed {
    util::VLAppConfig store{VLString("PlaylistFuzz")};
    presenter::FileTypes types{store};
    cantica::Bible bible;
    presenter::PlaylistLookup lookup;

    Installed()
    {
        const fuzzsupport::ScratchFile file(".xml");
        file.write(reinterpret_cast<const uint8_t*>(kBible), std::strlen(kBible));
        if (bible.importFromFile(VLString(file.path())) != VL_STATUS_SUCCESS)
            std::abort();
        lookup.songByUuid = [](const VLString& uuid) {
            return uuid.isEmpty() || uuid.startsWith(VLString("gone")) ? cantica::SongRef() : songWith(uuid);
        };
        lookup.bibleByTitle = [this](const VLString& title) { return title == bible.title() ? &bible : nullptr; };
    }

    static cantica::SongRef songWith(const VLString& uuid)
    {
        cantica::Song song;
        song.info().setTitle(VLString("Found"));
        song.uuid(uuid);
        auto section = std::make_unique<cantica::SongSection>();
        auto line = std::make_unique<cantica::SongLine>();
        line->setText(VLString("a line"));
        section->addLine(std::move(line));
        song.addSection(std::move(section));
        song.generateSectionIDs();
        return cantica::SongRef(std::move(song));
    }
};

Installed* installed = nullptr;

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    desktop::ensureOffscreenApplication();
    installed = new Installed; // lives as long as the process
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const fuzzsupport::ScratchFile input(".playlist");
    presenter::PlaylistModel playlist;
    const presenter::PlaylistReadResult read =
        playlist.read(VLString(input.write(data, size)), installed->types, installed->lookup);
    if (!read.backupPath.isEmpty())
        std::remove(read.backupPath.toUtf8().c_str());
    if (read.restored != playlist.count())
        std::abort();
    if (read.status != VL_STATUS_SUCCESS)
        return 0;
    presenter::PlaylistModel again;
    const VLString written = playlist.toText();
    const presenter::PlaylistReadResult reread = again.readText(written, installed->types, installed->lookup);
    // Saved and opened again, it shows what Open showed, and writes the same text.
    const std::string shown = presenter::describeAsShown(playlist);
    const std::string shownAgain = presenter::describeAsShown(again);
    const VLString writtenAgain = again.toText();
    if (!reread.complete() || shownAgain != shown || writtenAgain != written) {
        std::fprintf(stderr,
                     "the written playlist reads back with status %d, %d of %d items, %d dropped\n"
                     "shown after the first read:\n%s\nshown after a save and a read:\n%s\n"
                     "written:\n%s\nwritten again:\n%s\n",
                     int(reread.status), again.count(), playlist.count(), reread.dropped, shown.c_str(),
                     shownAgain.c_str(), written.toUtf8().c_str(), writtenAgain.toUtf8().c_str());
        std::abort();
    }
    return 0;
}
