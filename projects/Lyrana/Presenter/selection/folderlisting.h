// Listing one folder of the image or media folder for the selection views: ".." inside a
// subfolder, then the subfolders, then the files, hidden names left out. Pictures are checked by
// their header only; the full decode waits until an entry's playlist item is built. Reading a
// folder and making thumbnails read files: the views do both on worker threads (FolderWork).
#ifndef PRESENTER_SELECTION_FOLDERLISTING_H
#define PRESENTER_SELECTION_FOLDERLISTING_H

#include <Presenter/selection/selectionitems.h>

#include <vellrt/vlstring.h>

#include <QImage>
#include <QSize>

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace presenter {

using FolderItems = std::vector<std::unique_ptr<FolderSelectionItem>>;

// The folder that current (relative, "" or "." for the top) names inside root.
vell::VLString joinFolder(const vell::VLString& root, const vell::VLString& current);
// current after opening the entry named name: ".." goes to the parent, any other name below.
vell::VLString openFolder(const vell::VLString& current, const vell::VLString& name);

// One entry as a folder is read: plain values, handed from the worker that reads to the window.
struct ListedEntry {
    bool folder = false;
    vell::VLString name;
    vell::VLString path;
    int64_t stamp = 0; // the file's size and modification time
};
using Listing = std::vector<ListedEntry>;
// Files whose header was read before, by path, with their stamp then.
using CheckedFiles = std::unordered_map<std::u16string, int64_t>;

// Any thread: reads folder (current inside root) as listFolder lists it. A file of checked with
// the same stamp is not read again. Only regular files are ever opened: a pipe or device, or a
// link to one, is no picture and is left out of the image kind.
Listing readFolder(FolderSelectionItem::Kind kind, const vell::VLString& root, const vell::VLString& current,
                   const CheckedFiles& checked = {});
// The image kind's files of items that were read before, with their stamps.
CheckedFiles checkedFiles(const FolderItems& items);
// Window thread: the entries of listing; a file of previous that is unchanged (same path and
// stamp) keeps its thumbnail.
FolderItems itemsOf(FolderSelectionItem::Kind kind, const Listing& listing, const FolderItems* previous);

// The entries of folder (current inside root). Image kind: files with a picture extension
// (hasImageExtension) whose header reads as a picture; media kind: every file. Subfolders and
// files each in the order of their names; a folder that cannot be read gives only "..". A file
// of previous that is unchanged (same size and time) keeps its thumbnail.
FolderItems listFolder(FolderSelectionItem::Kind kind, const vell::VLString& root, const vell::VLString& current,
                       const FolderItems* previous = nullptr);

// Any thread: the picture of a file scaled to fit box with its proportions kept, decoded at that
// size where the format allows (JPEG); empty when it does not decode or is no regular file.
QImage loadThumbnail(const vell::VLString& path, QSize box);

// Whether the name ends in one of the picture extensions of the image view, in any case.
bool hasImageExtension(const vell::VLString& name);

} // namespace presenter

#endif
