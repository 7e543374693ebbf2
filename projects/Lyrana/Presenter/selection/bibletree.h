// The bible selection view's tree without a window: the installed bibles that are not hidden,
// opened level by level (bible, book, chapter, verse) and flattened in display order, each node
// followed by its open children.
#ifndef PRESENTER_SELECTION_BIBLETREE_H
#define PRESENTER_SELECTION_BIBLETREE_H

#include <Presenter/selection/selectionitems.h>

#include <memory>
#include <vector>

namespace cantica {
class Bible;
}

namespace presenter {

// Window thread only.
class BibleTree {
public:
    // One closed node per bible that is not hidden, in the order given.
    void build(const std::vector<cantica::Bible*>& bibles);
    void clear() { m_items.clear(); }

    // Inserts the node's children (a bible's books, a book's chapters, which reads the book file
    // on first use, a chapter's verses) right after it and marks it open, also without children.
    // Nothing for an open node or a verse.
    void open(int index);
    // The number of nodes below the node (all open descendants). With remove, they leave the
    // list and the node is closed; without, they stay (counting only).
    int collapse(int index, bool remove);
    int descendantCount(int index) const;

    int count() const noexcept { return static_cast<int>(m_items.size()); }
    BibleSelectionItem* at(int index) const noexcept
    {
        return index >= 0 && index < count() ? m_items[size_t(index)].get() : nullptr;
    }

private:
    std::vector<std::unique_ptr<BibleSelectionItem>> m_items;
};

} // namespace presenter

#endif
