// The bible tree: opening a node inserts its children after it, closing takes out the run of
// its descendants at once.
#include <Presenter/selection/bibletree.h>

#include <Cantica/bible.h>
#include <Cantica/biblebook.h>
#include <Cantica/biblechapter.h>
#include <Cantica/bibleverse.h>

namespace presenter {

namespace {

// Keeps the open part of the bible tree as one flat list in display order. build fills it with
// closed top nodes; open asks childrenOf for the next level and inserts it right behind the node,
// and collapse erases the run that descendantCount measures. The nodes' parent pointers are the
// only record of depth, so the code relies on a node's descendants always standing directly behind
// it without a gap.
std::vector<cantica::BibleObject*> childrenOf(cantica::BibleObject* object)
{
    std::vector<cantica::BibleObject*> children;
    switch (object ? object->type() : 0) {
    case cantica::kBibleObjectBible: {
        auto* bible = static_cast<cantica::Bible*>(object);
        for (int i = 0; i < bible->bookCount(); ++i)
            children.push_back(bible->book(i));
        break;
    }
    case cantica::kBibleObjectBook: {
        auto* book = static_cast<cantica::BibleBook*>(object);
        const int chapters = book->chapterCount(); // reads the book file on first use
        for (int i = 0; i < chapters; ++i)
            children.push_back(book->chapter(i));
        break;
    }
    case cantica::kBibleObjectChapter: {
        auto* chapter = static_cast<cantica::BibleChapter*>(object);
        for (int i = 0; i < chapter->verseCount(); ++i)
            children.push_back(chapter->verse(i));
        break;
    }
    default:
        break;
    }
    // A null child gets no node, so a node can have fewer rows than its count says.
    std::erase(children, nullptr);
    return children;
}

} // namespace

void BibleTree::build(const std::vector<cantica::Bible*>& bibles)
{
    clear();
    for (cantica::Bible* bible : bibles)
        if (bible && !bible->hidden())
            m_items.push_back(std::make_unique<BibleSelectionItem>(bible, nullptr));
}

void BibleTree::open(int index)
{
    BibleSelectionItem* node = at(index);
    if (!node || node->isOpen() || node->type() == cantica::kBibleObjectVerse)
        return;
    // The nodes live on the heap, so node and the parent pointers made from it stay valid when the
    // insertion moves the list's storage. Three children of the node at 1 land at 2, 3 and 4.
    std::vector<std::unique_ptr<BibleSelectionItem>> children;
    for (cantica::BibleObject* child : childrenOf(node->object()))
        children.push_back(std::make_unique<BibleSelectionItem>(child, node));
    m_items.insert(m_items.begin() + index + 1, std::make_move_iterator(children.begin()),
                   std::make_move_iterator(children.end()));
    node->setOpen(true);
}

int BibleTree::collapse(int index, bool remove)
{
    // Counted before anything is erased, because the count walks the very nodes that go. The node
    // itself stands before the erased run, so index still names it afterwards.
    const int descendants = descendantCount(index);
    if (remove && descendants >= 0 && at(index)) {
        m_items.erase(m_items.begin() + index + 1, m_items.begin() + index + 1 + descendants);
        at(index)->setOpen(false);
    }
    return descendants;
}

int BibleTree::descendantCount(int index) const
{
    const BibleSelectionItem* node = at(index);
    if (!node)
        return 0;
    // The descendants are the run after the node whose chain of parents reaches it.
    auto below = [node](const BibleSelectionItem* item) {
        for (const BibleSelectionItem* p = item->parent(); p; p = p->parent())
            if (p == node)
                return true;
        return false;
    };
    // With a bible at 0, its open book at 1, chapters at 2 and 3, the next book at 4 and another
    // bible at 5, the run from 0 ends at 5 and gives 4, and the run from 1 ends at 4 and gives 2.
    int end = index + 1;
    while (end < count() && below(m_items[size_t(end)].get()))
        ++end;
    return end - index - 1;
}

} // namespace presenter
