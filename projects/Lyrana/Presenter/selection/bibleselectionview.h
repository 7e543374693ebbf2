// BibleSelectionView: the installed bibles as a tree that opens level by level (bible, book,
// chapter, verse). Choosing a verse shows it and makes it live at once; Insert adds the chosen
// node to the playlist.
#ifndef PRESENTER_SELECTION_BIBLESELECTIONVIEW_H
#define PRESENTER_SELECTION_BIBLESELECTIONVIEW_H

#include <Presenter/selection/bibletree.h>
#include <Presenter/selection/selectionwidget.h>

#include <Trellis/cachedimage.h>

#include <array>

namespace presenter {

// Window thread only.
class BibleSelectionView : public SelectionWidget {
public:
    // Filled from theBibleDB, which must be open; bibles imported later appear at the next start.
    BibleSelectionView(IPresenter& app, QWidget* parent);
    ~BibleSelectionView() override;

    void clear() override;
    // An open node closes (unless keepExpanded), a closed one opens; a verse goes live.
    void selectItem(int index, bool goLive, bool keepExpanded) override;
    void deselect() override;
    int selectedIndex() const override { return m_selected; }
    // Insert and clicks do this view's work: these three do nothing.
    void addSelectedToPlaylist(bool) override {}
    void goLiveSelected() override {}
    void onMenuCommand(int) override {}

    void onKey(int key) override;
    // The tree from the given bibles (the constructor uses theBibleDB's).
    void build(const std::vector<cantica::Bible*>& bibles);
    const BibleTree& tree() const noexcept { return m_tree; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    int rowAt(QPoint point) const;
    void measure();

    BibleTree m_tree;
    int m_selected = -1;
    int m_lineHeight = 18;
    std::array<CachedImageRef, 3> m_icons; // bible, book, chapter
};

} // namespace presenter

#endif
