// A child widget that follows its parent's size.
#include "parentcover.h"

#include <QEvent>
#include <QWidget>

namespace projector {

namespace {

// Fits a child to its parent's rect once, then again on each resize, which an event filter on the
// parent reports. The filter is owned by the child.
class CoverFilter : public QObject {
public:
    CoverFilter(QWidget* child) : QObject(child), m_child(child) {}

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Resize && watched == m_child->parentWidget())
            m_child->setGeometry(m_child->parentWidget()->rect());
        // False passes the event on, so the parent still handles its own resize.
        return false;
    }

private:
    QWidget* m_child;
};

} // namespace

void keepCoveringParent(QWidget* child)
{
    QWidget* parent = child ? child->parentWidget() : nullptr;
    if (!parent)
        return;
    child->setGeometry(parent->rect());
    parent->installEventFilter(new CoverFilter(child));
}

} // namespace projector
