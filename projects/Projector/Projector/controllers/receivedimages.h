/* ReceivedImages: the image files that peers send whole (520, 532). Each is written into a
 * folder of this process that only its user can open (mode 0700, named "projector-images-" +
 * the process id + "-XXXXXX", see leftovers.h), under a name the Projector
 * makes itself: "tmp" + a number never used twice in the process + "." + the extension of the
 * image type its bytes hold, and only when they hold one of the allow-list
 * (beamcore::imageContentExtension): a JPEG named ".jfif" or with no extension is stored as
 * ".jpg", and what the sender named it never counts. Nothing that came over the network ever
 * becomes part of a path.
 *
 * The pictures are loaded through a cache of their own that keeps nothing nobody holds: a
 * replaced image is freed as soon as the display lets it go, and since no name comes back, a
 * new image is never mistaken for an old one of the same name.
 *
 * Threads: the window thread. */
#ifndef PROJECTOR_RECEIVEDIMAGES_H
#define PROJECTOR_RECEIVEDIMAGES_H

#include <Trellis/cachedimage.h>
#include <vellrt/vlstring.h>
#include <vellrt/vlthreadowner.h>
#include <vellrt/vlvalue.h>

#include <cstdint>
#include <string>

namespace projector {

class ReceivedImages {
public:
    // The folder is made when a file is stored into none, under parentFolder (empty: $TMPDIR,
    // else /tmp), and removed when its last file is.
    explicit ReceivedImages(std::string parentFolder = std::string());
    ReceivedImages(const ReceivedImages&) = delete;
    ReceivedImages& operator=(const ReceivedImages&) = delete;
    // Deletes the files left and the folder.
    ~ReceivedImages();

    enum class Result { Stored, RefusedType, NotStored };
    // Writes bytes into a new file; its path goes to path. RefusedType when they hold no image
    // type of the allow-list.
    Result store(const vell::VLBytes& bytes, vell::VLString& path);
    // Deletes the file (when it is one of ours) and empties path; the folder goes with its
    // last file.
    void remove(vell::VLString& path);
    // The picture of a stored file, from the store's own cache.
    CachedImageRef load(const vell::VLString& path);
    // Frees the pictures nobody holds any more (after the display let one go).
    void releaseUnused() { m_cache.trim(); }
    // Pictures the store's cache still has (held or not).
    size_t cachedCount() const { return m_cache.size(); }

    // Where the folder is made when no parent is given: $TMPDIR, else /tmp.
    static std::string defaultParentFolder();
    // The folder while it holds a file, else empty.
    const std::string& folder() const noexcept { return m_folder; }

private:
    bool makeFolder();

    std::string m_parentFolder;
    std::string m_folder;
    uint64_t m_nextNumber = 1;
    CachedImageManager m_cache{0};
    vell::VLThreadOwner m_owner; // the window thread that made the store
};

} // namespace projector

#endif
