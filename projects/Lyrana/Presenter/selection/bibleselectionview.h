// BibleSelectionView: the installed bibles as a tree that opens level by level (bible, book,
// chapter, verse). Choosing a verse shows it and makes it live at once; Insert adds the chosen
// chapter or verse to the playlist. Its menu (813) imports a bible into the bible database, which the tree
// lists at once; a book whose file was cut short is shown as read, with a notice.
#ifndef PRESENTER_SELECTION_BIBLESELECTIONVIEW_H
#define PRESENTER_SELECTION_BIBLESELECTIONVIEW_H

#include <Presenter/selection/bibletree.h>
#include <Presenter/selection/selectionwidget.h>

#include <Trellis/cachedimage.h>

#include <array>

namespace cantica {
class BibleDatabase;
}

namespace presenter {

// Window thread only.
class BibleSelectionView : public SelectionWidget {
public:
    // Filled from theBibleDB, which must be open.
    BibleSelectionView(IPresenter& app, QWidget* parent);
    // Filled from bibles, which must be open and outlive the view.
    BibleSelectionView(IPresenter& app, cantica::BibleDatabase& bibles, QWidget* parent);
    ~BibleSelectionView() override;

    void clear() override;
    // An open node closes (unless OpenNode::KeepOpen), a closed one opens; a verse goes live.
    void selectItem(int index, GoLive goLive, OpenNode openNode) override;
    void deselect() override;
    int selectedIndex() const override { return m_selected; }
    // Insert and clicks do this view's work: these three do nothing.
    void addSelectedToPlaylist(AddedRow) override {}
    void goLiveSelected() override {}
    // The imports of menu 813: the database's dialogs choose what is imported (with the
    // database's progress, questions and notices, over this view's window); the tree is built
    // again when a bible came in.
    void onMenuCommand(int id) override;
    // The tree is built again from the bibles listed now.
    void biblesReadAgain() override;

    void onKey(int key) override;
    // What the view says while no bible is installed (a first run): that there is none and the
    // entries of its menu that import one.
    static QString noBibleText();
    // The tree from the given bibles (the constructor uses its database's).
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
    // Tells the operator when the book at index was read from a file cut short.
    void warnWhenTruncated(int index) const;

    cantica::BibleDatabase& m_bibles;
    BibleTree m_tree;
    int m_selected = -1;
    int m_lineHeight = 18;
    std::array<CachedImageRef, 3> m_icons; // bible, book, chapter
};

} // namespace presenter

#endif
