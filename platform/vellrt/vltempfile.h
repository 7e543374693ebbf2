/* Temporary files: fresh names made safely (the file is created exclusively, so no other
 * process can take the name between naming and use), and an object that removes its file.
 * Any thread. */
#ifndef VELLRT_VLTEMPFILE_H
#define VELLRT_VLTEMPFILE_H

#include <Basalt/vl_status.h>
#include <vellrt/vlstring.h>

namespace vell {

class VLTempFile {
public:
    // Creates an empty file folder/prefix + random text + extension (folder empty: the
    // system's temporary folder) and returns its path; empty when none could be made.
    // prefix and extension are cleaned so that the file stays in the folder.
    static VLString getTempFileName(const VLString& prefix, const VLString& extension,
                                    const VLString& folder = VLString());

    // A temporary file removed when the object dies (unless released).
    VLTempFile(const VLString& prefix, const VLString& extension, const VLString& folder = VLString());
    VLTempFile(const VLTempFile&) = delete;
    VLTempFile& operator=(const VLTempFile&) = delete;
    ~VLTempFile();

    const VLString& path() const noexcept { return m_path; }
    bool isValid() const noexcept { return !m_path.isEmpty(); }
    // Keeps the file; the object forgets it.
    VLString release();

private:
    VLString m_path;
};

} // namespace vell

#endif
