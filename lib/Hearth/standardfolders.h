/* The standard folders of the desktop (the machine's data folder, the user's documents, the
 * temporary folder) and safe folder creation. Safe to call from any thread. */
#ifndef HEARTH_STANDARDFOLDERS_H
#define HEARTH_STANDARDFOLDERS_H

#include <Basalt/vl_status.h>
#include <vellrt/vlstring.h>

namespace util {

/* Where the folders the suite was designed around live on a Linux desktop:
 *
 *   folder                          | Linux location
 *   --------------------------------+------------------------------------------------------------
 *   common application data         | $XDG_DATA_HOME when set, else /var/lib when writable,
 *   (machine-wide product data)     | else ~/.local/share
 *   user's documents ("personal")   | $XDG_DOCUMENTS_DIR, else ~/Documents
 *   user's application data         | $XDG_CONFIG_HOME, else ~/.config
 *   user's local application data   | $XDG_DATA_HOME, else ~/.local/share
 *   temporary files                 | $TMPDIR, else /tmp
 *   folder of the running program   | the folder of /proc/self/exe
 */
class VLStandardFolders {
public:
    static vell::VLString commonAppDataDir();
    static vell::VLString userDocumentsDir();
    static vell::VLString userAppDataDir();
    static vell::VLString userLocalAppDataDir();
    static vell::VLString tempDir();
    static vell::VLString programPath();
    static vell::VLString programDir();

    // A name that comes from outside (a product file, a locale, a caller) made safe as one
    // folder or file name: no "/", no "..", no control characters, never empty. The fallback
    // is used when nothing usable is left.
    static vell::VLString cleanName(const vell::VLString& name,
                                    const vell::VLString& fallback = "unnamed");
    // folder joined with each cleaned name in turn; the result always lies inside folder.
    static vell::VLString joinCleanNames(const vell::VLString& folder, const vell::VLString& name1,
                                         const vell::VLString& name2 = vell::VLString());

    // Creates the folder with its missing parents; an existing folder succeeds. An empty path
    // gives VL_STATUS_INVALID_ARGUMENT, a file in the way VL_STATUS_OPERATION_FAILED, and a
    // folder the system refuses its errno (EACCES, EROFS ...). The status is also stored as the
    // thread's last status.
    static vl_status ensureFolder(const vell::VLString& path);
};

} // namespace util

#endif
