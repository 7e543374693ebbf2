// FolderSelectionView: the image and media views, twins that browse their database folder as a
// grid of cells (thumbnails of pictures, icons of other files), walk into subfolders, preview an
// entry, make it live, add it to the playlist and use a picture as a background (menu 810).
// A folder watcher lists the current folder again after every change below the database folder.
// The folder is read and the thumbnails are made beside the work (FolderWork): the grid shows
// what has come, a placeholder frame for a thumbnail still being made, and keeps each thumbnail
// until its file changes (size or modification time).
#ifndef PRESENTER_SELECTION_FOLDERSELECTIONVIEW_H
#define PRESENTER_SELECTION_FOLDERSELECTIONVIEW_H

#include <Presenter/selection/filechangelistener.h>
#include <Presenter/selection/folderlisting.h>
#include <Presenter/selection/folderwork.h>
#include <Presenter/selection/selectionwidget.h>

#include <Trellis/cachedimage.h>

#include <map>
#include <memory>

namespace presenter {

// Window thread only.
class FolderSelectionView : public SelectionWidget {
public:
    // Lists the top of root and watches root's subtree.
    FolderSelectionView(IPresenter& app, FolderSelectionItem::Kind kind, const vell::VLString& root, QWidget* parent);
    ~FolderSelectionView() override;

    void clear() override;
    // Both views ignore openNode. A folder opens with GoLive::Yes; a file is previewed (and made
    // live with GoLive::Yes).
    void selectItem(int index, GoLive goLive, OpenNode openNode) override;
    void deselect() override;
    int selectedIndex() const override { return m_selected; }
    void addSelectedToPlaylist(AddedRow row) override;
    void goLiveSelected() override;
    // The picture commands of menu 810 on the selected entry.
    void onMenuCommand(int id) override;

    void onKey(int key) override;
    // The image view answers 0x8004, the media view 0x8005: the current folder is listed again.
    void onAppMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

    // The current folder is read again beside the work; once it is read, the selection stays on
    // the entry of the same name, else none.
    void relist();
    // Whether a listing is being read (the entries shown are those of the one before).
    bool listingPending() const { return m_work->listing(); }
    // Thumbnails made so far (tests: a repaint makes none).
    int thumbnailsMade() const noexcept { return m_work->thumbnailsMade(); }
    const FolderItems& items() const noexcept { return m_items; }
    // How many listings the view took (the first one asked for by the constructor).
    int listingCount() const noexcept { return m_listings; }
    const vell::VLString& currentFolder() const noexcept { return m_current; }
    int columns() const noexcept { return m_columns; }
    const FileChangeListener* watcher() const noexcept { return m_watcher.get(); }
    // The index of the entry whose last drawn cell holds point; -1 when none.
    int entryAt(QPoint point) const;
    // What the view writes while its top folder lists nothing: which files it shows and the
    // folder they go into. Empty while it lists anything (a subfolder lists ".." at least).
    QString emptyText() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    bool isImageView() const noexcept { return m_kind == FolderSelectionItem::kImageFile; }
    UINT changeMessage() const noexcept;
    void layout();
    void listed(unsigned ticket, const Listing& listing);
    void thumbnailMade(const vell::VLString& path, int64_t stamp, const QImage& thumbnail);
    QSize thumbnailBox() const;
    // The picture a cell shows: the entry's thumbnail once it is made, or its type's icon; null
    // while the thumbnail is being made (wanted then names it).
    QImage cellPicture(FolderSelectionItem& item, std::vector<FolderWork::Thumbnail>& wanted);
    // The picture an entry gives as a background (menu 810); null when none.
    CachedImageRef backgroundPicture(const FolderSelectionItem& item) const;
    CachedImageRef icon(int fileType) const;
    void rowIntoView(bool forward);

    FolderSelectionItem::Kind m_kind;
    vell::VLString m_root;
    vell::VLString m_current;
    FolderItems m_items;
    int m_selected = -1;
    int m_listings = 0;
    unsigned m_ticket = 0;
    int m_cellWidth = 1;
    int m_cellHeight = 1;
    int m_columns = 1;
    int m_textHeight = 0;
    std::vector<std::pair<int, QRect>> m_drawnCells;
    mutable std::map<int, CachedImageRef> m_icons; // by file type
    std::unique_ptr<FileChangeListener> m_watcher;
    std::unique_ptr<FolderWork> m_work;
};

class ImageSelectionView : public FolderSelectionView {
public:
    // The configuration's image database folder.
    ImageSelectionView(IPresenter& app, QWidget* parent);
    ImageSelectionView(IPresenter& app, const vell::VLString& root, QWidget* parent)
        : FolderSelectionView(app, FolderSelectionItem::kImageFile, root, parent) {}
};

class MediaSelectionView : public FolderSelectionView {
public:
    // The configuration's media database folder.
    MediaSelectionView(IPresenter& app, QWidget* parent);
    MediaSelectionView(IPresenter& app, const vell::VLString& root, QWidget* parent)
        : FolderSelectionView(app, FolderSelectionItem::kMediaFile, root, parent) {}
};

} // namespace presenter

#endif
