// Listing one folder of the image or media folder for the selection views: ".." inside a
// subfolder, then the subfolders, then the files, hidden names left out. Pictures are checked by
// their header only; the full decode waits until an entry's playlist item is built.
#ifndef PRESENTER_SELECTION_FOLDERLISTING_H
#define PRESENTER_SELECTION_FOLDERLISTING_H

#include <Presenter/selection/selectionitems.h>

#include <vellrt/vlstring.h>

#include <QImage>
#include <QSize>

#include <memory>
#include <vector>

namespace presenter {

using FolderItems = std::vector<std::unique_ptr<FolderSelectionItem>>;

// The folder that current (relative, "" or "." for the top) names inside root.
vell::VLString joinFolder(const vell::VLString& root, const vell::VLString& current);
// current after opening the entry named name: ".." goes to the parent, any other name below.
vell::VLString openFolder(const vell::VLString& current, const vell::VLString& name);

// The entries of folder (current inside root). Image kind: files with a picture extension
// (hasImageExtension) whose header reads as a picture; media kind: every file. Subfolders and
// files each in the order of their names; a folder that cannot be read gives only "..". A file
// of previous that is unchanged (same size and time) keeps its thumbnail.
FolderItems listFolder(FolderSelectionItem::Kind kind, const vell::VLString& root, const vell::VLString& current,
                       const FolderItems* previous = nullptr);

// The picture of a file scaled to fit box with its proportions kept, decoded at that size where
// the format allows (JPEG); empty when it does not decode.
QImage loadThumbnail(const vell::VLString& path, QSize box);

// Whether the name ends in one of the picture extensions of the image view, in any case.
bool hasImageExtension(const vell::VLString& name);

} // namespace presenter

#endif
