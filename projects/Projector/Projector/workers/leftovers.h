/* Leftover folders: the folders a Projector makes for itself while it runs (received images
 * under $TMPDIR, slide conversions' work folders under the slide cache) carry the process id of
 * their maker in their name, "<prefix><pid>-XXXXXX". A Projector that ends normally removes its
 * own; one that was killed cannot, and the next Projector to start removes those whose maker
 * no longer runs.
 *
 * A folder is left alone when its maker still runs (or a process of another user has its id),
 * when it belongs to another user or is no plain folder, and when its name holds no process id
 * (such a folder's maker cannot be told).
 *
 * Work the killed maker started may still run and write into its folder (a slide conversion's
 * guard normally ends it with the Projector, but a guard can be killed too): before a folder is
 * removed, the process groups of this user's processes whose temporary folder (TMPDIR) lies
 * inside it are ended, and the folder is kept for a later start should any of them not end.
 * Any thread. */
#ifndef PROJECTOR_LEFTOVERS_H
#define PROJECTOR_LEFTOVERS_H

#include <functional>
#include <string>

namespace projector {

// Prefixes of the folders that a Projector makes for itself.
inline constexpr const char* kReceivedImagesPrefix = "projector-images-";
inline constexpr const char* kSlideWorkPrefix = "work-";

// parent + "/" + prefix + this process's id + "-XXXXXX": a template for mkdtemp or
// QTemporaryDir.
std::string ownedFolderTemplate(const std::string& parent, const char* prefix);

// Removes, with what they hold, the folders of parent named prefix + pid + "-" + anything whose
// process pid no longer runs, after ending the work still running in them; beforeRemoval (when
// given) removes what belongs to a folder outside it first. The number of folders removed.
int sweepLeftoverFolders(const std::string& parent, const char* prefix,
                         const std::function<void(const std::string& folder)>& beforeRemoval = {});

// Ends the process groups of this user's processes whose TMPDIR is folder or lies inside it,
// and waits a little until none is left. False when some are still there.
bool endProcessesWorkingIn(const std::string& folder);

} // namespace projector

#endif
