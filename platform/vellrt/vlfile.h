/* Files, folders and paths: path arithmetic (VLFilename), queries (VLFileInfo), whole-file
 * operations with atomic replacement (VLFile), folders (VLFolder), text files with
 * byte-order-mark detection (VLTextFile) and a plain appending file for logs (VLStdioFile).
 *
 * Paths are VLString outside and UTF-8 at the system call. Saving never leaves a half-written
 * file: VLFile::writeAtomically and VLTextFile's write modes go through VLAtomicFile
 * (vlatomicfile.h), which writes a temporary file beside the target and renames it into place
 * only when every byte was written. Threads: the static
 * functions may be called from any thread; a file object belongs to one thread. */
#ifndef VELLRT_VLFILE_H
#define VELLRT_VLFILE_H

#include <Basalt/vl_status.h>
#include <vellrt/vlatomicfile.h>
#include <vellrt/vlstring.h>
#include <vellrt/vlstringarray.h>

#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace vell {

class VLFilename {
public:
    // Joins two parts with exactly one "/" between them. An absolute second part is returned
    // as it is. pathType is kept for callers of the older interface; every type joins with "/".
    static VLString concatPaths(const VLString& first, const VLString& second, int pathType = 1);
    // Resolves "." and ".." and doubled separators without touching the disk;
    // "/a/./b/../c" -> "/a/c". ".." never climbs above the root of an absolute path.
    static VLString optimizePath(const VLString& path);
    static bool isAbsolute(const VLString& path);
    // "/a/b/c.txt" -> "/a/b" ("" for a bare name, "/" for a file in the root).
    static VLString getFolder(const VLString& path);
    // "/a/b/c.txt" -> "c.txt"
    static VLString getFileName(const VLString& path);
    // "/a/b/c.tar.gz" -> ".gz"; "" when the name has no dot (a leading dot does not count).
    static VLString getExtension(const VLString& path);
    // "/a/b/c.txt" -> "c"
    static VLString getBaseName(const VLString& path);
    // The path with its extension replaced (extension given with its dot, or empty).
    static VLString replaceExtension(const VLString& path, const VLString& extension);

    // Makes a name that came from outside (a song title, a peer) safe as one file name:
    // "/", "\", control characters and the characters other systems refuse become "_",
    // "." and ".." and names of dots become "_", surrounding blanks go, and the result is never
    // empty (fallback) and at most 200 UTF-8 bytes. The result always stays in its folder.
    static VLString makeSafeFileName(const VLString& name, const VLString& fallback = "unnamed");
    // True when child, once optimised, lies inside folder (or is the folder).
    static bool isInside(const VLString& folder, const VLString& child);

    // Well-known folders.
    static VLString getProgramPath();       // the running executable (/proc/self/exe)
    static VLString getProgramDir();        // its folder
    static VLString getCurrentDir();
    static VLString getHomeDir();           // $HOME
    static VLString getTempDir();           // $TMPDIR or /tmp
    static VLString getUserDocumentsDir();  // $XDG_DOCUMENTS_DIR, else ~/Documents
    static VLString getUserConfigDir();     // $XDG_CONFIG_HOME, else ~/.config
    static VLString getUserDataDir();       // $XDG_DATA_HOME, else ~/.local/share
    // The machine-wide data folder: /var/lib when writable, else the user's data folder.
    static VLString getCommonAppDataDir();
};

class VLFileInfo {
public:
    static bool exists(const VLString& path);
    static bool isFile(const VLString& path);
    static bool isFolder(const VLString& path);
    // Size in bytes; -1 when the file cannot be examined.
    static int64_t getSize(const VLString& path);
    // Last modification, seconds since 1970 (UTC); -1 when the file cannot be examined.
    static int64_t getModifiedTime(const VLString& path);
};

class VLFile {
public:
    // Removing a file that does not exist succeeds.
    static vl_status remove(const VLString& path);
    // Renames within one file system; replaces an existing target.
    static vl_status rename(const VLString& from, const VLString& to);
    static vl_status copy(const VLString& from, const VLString& to);
    // Reads the whole regular file; VL_STATUS_TOO_LARGE above maxBytes, VL_STATUS_NOT_A_FILE
    // for a folder, pipe or device (never blocking on a pipe), VL_STATUS_ACCESS_DENIED, or the
    // errno (ENOENT ...) when it cannot be read. A file under another process's lease: see
    // VLAtomicFile::openRegularFileForReading.
    static vl_status readAll(const VLString& path, std::vector<uint8_t>& bytes,
                             size_t maxBytes = kDefaultMaxReadBytes,
                             VLAtomicFile::LeaseWait leaseWait = VLAtomicFile::LeaseWait::none);
    // Replaces the file with the bytes through VLAtomicFile (see vlatomicfile.h): a reader sees
    // the old file or the new one, never a part; a link is followed and kept; an existing file
    // keeps its permissions, a new one gets those given (before the umask); a file marked
    // read-only is refused. Returns 0 or the status of the step that failed; on any failure
    // path is untouched and the temporary file removed.
    static vl_status writeAtomically(const VLString& path, const void* data, size_t size,
                                     unsigned permissions = 0666);

    static constexpr size_t kDefaultMaxReadBytes = 256u * 1024u * 1024u;
};

class VLFolder {
public:
    // Creates the folder, with missing parents when asked; an existing folder succeeds.
    static vl_status create(const VLString& path, bool withParents = true);
    // Removes an empty folder, or the folder and everything in it when recursive.
    static vl_status remove(const VLString& path, bool recursive = false);
    // Names (not paths) of the entries, sorted; files, folders or both.
    static VLStringArray list(const VLString& path, bool files = true, bool folders = true);
};

/* A text file read whole with byte-order-mark detection, or written with a chosen encoding.
 *
 * Open modes (bits):
 *   0    read. Encoding by mark: EF BB BF UTF-8, FF FE UTF-16LE, FE FF UTF-16BE; without a
 *        mark each line is read as UTF-8 when its bytes are valid UTF-8, else as
 *        Windows-1252 (older files), so one stray byte does not garble the other lines.
 *   1    write: replaces the file atomically (VLAtomicFile) when close() succeeds.
 *   2    append: adds to the end of the file in place (created when missing).
 *   0x10 encoding UTF-8 without mark (the default for writing); mode 17 = write UTF-8.
 *   0x20 encoding UTF-16LE with mark; mode 33 = write UTF-16LE.
 * Files above 256 MiB are refused for reading (VL_STATUS_TOO_LARGE). */
class VLTextFile {
public:
    enum Mode : int {
        ModeRead = 0,
        ModeWrite = 1,
        ModeAppend = 2,
        EncodingUtf8 = 0x10,
        EncodingUtf16 = 0x20,
        ModeWriteText = ModeWrite | EncodingUtf8,        // 17
        ModeWriteUnicode = ModeWrite | EncodingUtf16,    // 33
    };

    VLTextFile() = default;
    VLTextFile(const VLTextFile&) = delete;
    VLTextFile& operator=(const VLTextFile&) = delete;
    // Closes (and so commits) a file still open for writing.
    ~VLTextFile();

    // Reading: as VLFile::readAll. Writing: as VLAtomicFile::begin. Appending: the errno, or
    // VL_STATUS_ACCESS_DENIED / VL_STATUS_READ_ONLY_FILE_SYSTEM. VL_STATUS_ALREADY_OPEN when
    // this object has a file open.
    vl_status open(const VLString& path, int mode = ModeRead);
    // For writing: commits the text (rename into place); a failed write anywhere before
    // reports that failure here and leaves the target as it was. For reading: releases.
    vl_status close();
    // Drops what was written and leaves the target untouched.
    void discard();
    // A new file that never replaces one: written as in a write mode (mode), begun beside
    // pathInFolder (VLAtomicFile::beginNew), and published by closeAsNew under the first of
    // nameFor(0), nameFor(1) ... that no file holds (VLAtomicFile::commitAsNew, at most
    // maxAttempts names), whose path goes to chosenPath. A failure anywhere is reported by
    // closeAsNew and leaves nothing.
    vl_status openNew(const VLString& pathInFolder, int mode);
    vl_status closeAsNew(const std::function<VLString(int attempt)>& nameFor, VLString& chosenPath,
                         int maxAttempts = 10000);
    bool isOpen() const noexcept { return m_open; }
    // The first failure since open, 0 when none.
    vl_status status() const noexcept { return m_status; }
    const VLString& path() const noexcept { return m_path; }

    // Reading. The next line into line (without its end unless keepLineEnds); false at the end.
    // Lines end at "\n", "\r\n" or a lone "\r".
    bool readLine(VLString& line, bool keepLineEnds = false);
    // The text from the reading position to the end.
    VLString readAll();
    // Reads a file as open(path, ModeRead) would decode it, handing the text to `piece` in parts
    // that each end with a line feed (or at the end of the file), so a large file is never held
    // whole, neither as bytes nor as text. The statuses of open; a failure in the middle of
    // the file comes after some pieces were handed on. Any thread.
    static vl_status readInPieces(const VLString& path, const std::function<void(std::u16string_view)>& piece);
    // Length of the whole decoded text in UTF-16 code units.
    int size() const noexcept { return static_cast<int>(m_length); }
    bool atEnd() const noexcept { return m_position >= m_text.size(); }

    // Writing. Text is written in the file's encoding exactly as given (no line-end change).
    bool write(const VLString& text);
    bool writeLine(const VLString& text, const char* lineEnd = "\n");
    // printf-style UTF-8 text.
    bool printf(const char* format, ...) __attribute__((format(printf, 2, 3)));

private:
    // Forgets what an earlier open held and takes the path and mode of a new one.
    void startOver(const VLString& path, int mode);
    bool writeBytes(const std::string& bytes);
    bool fail(vl_status status);

    VLString m_path;
    VLAtomicFile m_atomic; // the file being written (write mode)
    int m_mode = 0;
    bool m_open = false;
    bool m_markWritten = false;
    vl_status m_status = VL_STATUS_SUCCESS;
    int m_fd = -1; // the file being appended to (append mode)
    std::u16string m_text;
    size_t m_length = 0; // of the text as decoded: readAll may hand m_text over
    size_t m_position = 0;
};

/* A plain stdio file for logs and trace files: written in place, UTF-8. */
class VLStdioFile {
public:
    VLStdioFile() = default;
    VLStdioFile(const VLStdioFile&) = delete;
    VLStdioFile& operator=(const VLStdioFile&) = delete;
    ~VLStdioFile();

    // mode as fopen's ("a", "w", "r", ...); "e" (close-on-exec) is always added.
    vl_status open(const VLString& path, const char* mode = "a");
    vl_status close();
    bool isOpen() const noexcept { return m_file != nullptr; }
    bool write(const VLString& text);
    bool writeLine(const VLString& text);
    bool printf(const char* format, ...) __attribute__((format(printf, 2, 3)));
    bool vprintf(const char* format, va_list args) __attribute__((format(printf, 2, 0)));
    vl_status flush();
    // Bytes in the file so far (the write position for an appending file).
    int64_t size() const;

private:
    std::FILE* m_file = nullptr;
};

} // namespace vell

#endif
