// Song files and the file system: saves through symbolic links and onto read-only files, named
// pipes and folders in the songs folder, refused reads that say why, and the size limit.
#include <Cantica/song.h>
#include <Cantica/songfile.h>

#include "songfiletesthelpers.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <sys/stat.h>

using namespace cantica;

using vell::VLString;
using namespace songtest;

TEST(SongFileAccess, SavesThroughASymbolicLinkIntoTheFileItLeadsTo)
{
    TempFolder folder;
    const VLString real = folder.file("real.song");
    const VLString link = folder.file("link.song");
    writeBytes(real, "old");
    fs::create_symlink(real.toUtf8(), link.toUtf8());

    Song song = richSong();
    for (int type : {kSongFileSong, kSongFileText, kSongFileSng}) {
        SCOPED_TRACE(type);
        ASSERT_EQ(song.saveToFile(link, type), VL_STATUS_SUCCESS);
        EXPECT_TRUE(fs::is_symlink(link.toUtf8()));
        Song loaded;
        ASSERT_EQ(loaded.loadFromFile(real), VL_STATUS_SUCCESS);
        EXPECT_EQ(loaded.loadedFileType(), type);
    }
}

TEST(SongFileAccess, ASongFileMarkedReadOnlyIsNotReplaced)
{
    TempFolder folder;
    const VLString path = folder.file("locked.song");
    writeBytes(path, "old");
    fs::permissions(path.toUtf8(), fs::perms::owner_read | fs::perms::group_read);

    Song song = richSong();
    EXPECT_EQ(song.saveToFile(path, kSongFileSong), VL_STATUS_FILE_READ_ONLY);
    EXPECT_EQ(readBytes(path), "old");
}

TEST(SongFileAccess, ANamedPipeOrAFolderIsRefusedWithoutWaiting)
{
    TempFolder folder;
    const VLString pipe = folder.file("pipe.song");
    ASSERT_EQ(mkfifo(pipe.toUtf8().c_str(), 0600), 0);

    // Every loader that takes a path; none may block on the pipe, which has no writer.
    Song song;
    EXPECT_EQ(song.loadFromFile(pipe), VL_STATUS_NOT_A_FILE);
    EXPECT_EQ(song.filename(), pipe);
    EXPECT_EQ(song.loadFromXmlFile(pipe), VL_STATUS_NOT_A_FILE);
    EXPECT_EQ(song.loadFromTextFile(pipe), VL_STATUS_NOT_A_FILE);
    EXPECT_EQ(song.loadFromFile(VLString(folder.path().string())), VL_STATUS_NOT_A_FILE);
    EXPECT_EQ(song.getSectionCount(), 0);
}

TEST(SongFileAccess, ReadFailuresSayWhatHappened)
{
    struct Case {
        vl_status read;
        vl_status reported;
    };
    const Case cases[] = {
        {static_cast<vl_status>(ENOENT), VL_STATUS_NOT_FOUND},
        {static_cast<vl_status>(ENOTDIR), VL_STATUS_NOT_FOUND},
        {VL_STATUS_ACCESS_DENIED, VL_STATUS_ACCESS_DENIED},
        {static_cast<vl_status>(EACCES), VL_STATUS_ACCESS_DENIED},
        {static_cast<vl_status>(EROFS), VL_STATUS_READ_ONLY_FILE_SYSTEM},
        {VL_STATUS_NOT_A_FILE, VL_STATUS_NOT_A_FILE},
        {VL_STATUS_TOO_LARGE, VL_STATUS_TOO_LARGE},
        {static_cast<vl_status>(EIO), static_cast<vl_status>(EIO)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(songReadFailureStatus(c.read), c.reported) << c.read;

    // A file the user may not read (root reads everything, so only for other users).
    if (geteuid() != 0) {
        TempFolder folder;
        const VLString path = folder.file("private.song");
        writeBytes(path, "words");
        fs::permissions(path.toUtf8(), fs::perms::none);
        Song song;
        EXPECT_EQ(song.loadFromFile(path), VL_STATUS_ACCESS_DENIED);
        EXPECT_EQ(song.loadFromTextFile(path), VL_STATUS_ACCESS_DENIED);
    }
}

TEST(SongFileAccess, FilesAndTextsLargerThanAnySongAreRefused)
{
    TempFolder folder;
    // Short lines cost the most memory per byte once read; the limit refuses them unread.
    std::string lines;
    while (lines.size() <= kMaxSongBytes)
        lines += "la\n\n";
    for (const std::string& head : {std::string(), std::string("<?xml version=\"1.0\"?><song>")}) {
        SCOPED_TRACE(head);
        const VLString path = folder.file("huge.song");
        writeBytes(path, head + lines);
        Song song;
        EXPECT_EQ(song.loadFromFile(path), VL_STATUS_TOO_LARGE);
        EXPECT_EQ(song.getSectionCount(), 0);
        EXPECT_EQ(song.loadFromXmlFile(path), VL_STATUS_TOO_LARGE);
        EXPECT_EQ(song.loadFromText(VLString::fromUtf8(head + lines)), VL_STATUS_TOO_LARGE);
    }
    const VLString path = folder.file("huge.txt");
    writeBytes(path, lines);
    Song song;
    EXPECT_EQ(song.loadFromTextFile(path), VL_STATUS_TOO_LARGE);

    // A long song well inside the limit still loads.
    writeBytes(path, lines.substr(0, kMaxSongBytes / 4));
    EXPECT_EQ(song.loadFromFile(path), VL_STATUS_SUCCESS);
    EXPECT_GT(song.getSectionCount(), 1000);
}
