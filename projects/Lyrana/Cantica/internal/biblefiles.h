// Writing many new files into one folder with a single flush. A bible's book files are new
// files that nothing refers to until "bible.ini" is written, so they need not each be flushed
// on their own (the atomic writer flushes every file and its folder, which on a virtual disk
// costs more than the rest of an import together); the file system is flushed once before
// the descriptor is written.
#ifndef CANTICA_INTERNAL_BIBLEFILES_H
#define CANTICA_INTERNAL_BIBLEFILES_H

#include <Basalt/vl_status.h>
#include <vellrt/vlstring.h>

#include <string>

namespace cantica::internal {

class NewFileBatch {
public:
    // Opens folder first, so that the flush reports every write-back error that follows.
    explicit NewFileBatch(const vell::VLString& folder);
    ~NewFileBatch();
    NewFileBatch(const NewFileBatch&) = delete;
    NewFileBatch& operator=(const NewFileBatch&) = delete;

    // Creates path, which must not exist yet, with the bytes; not flushed. 0, or why it could
    // not be created or written (a part written is removed again).
    vl_status write(const vell::VLString& path, const std::string& bytes);
    // Flushes the file system of the folder when a file was written. 0, or the failure of
    // opening the folder or of writing back.
    vl_status flush();

private:
    int m_folderFd = -1;
    vl_status m_openStatus = VL_STATUS_SUCCESS;
    bool m_written = false;
};

} // namespace cantica::internal

#endif
