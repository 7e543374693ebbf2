// Keeps a child widget over its parent's whole client area as the parent is resized.
#ifndef PROJECTOR_PARENTCOVER_H
#define PROJECTOR_PARENTCOVER_H

class QWidget;

namespace projector {

// The child takes the parent's client area now and after each resize (no-op without parent).
void keepCoveringParent(QWidget* child);

} // namespace projector

#endif
