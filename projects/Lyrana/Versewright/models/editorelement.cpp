// The base element's changed flag and hit test.
#include "editorelement.h"

#include <Trellis/xdc.h>

namespace versewright {

// Edits climb the owner pointers through virtual calls, so an override such as EditorLine's also
// runs on the way up; a null owner ends the climb.
EditorElement::EditorElement(const EditorElement& other) noexcept
    : owner(other.owner), modified(false), size(other.size), rect(other.rect)
{
}

EditorElement& EditorElement::operator=(const EditorElement& other) noexcept
{
    owner = other.owner;
    modified = false;
    size = other.size;
    rect = other.rect;
    return *this;
}

EditorElement::~EditorElement() = default;

void EditorElement::setModified(bool changed)
{
    modified = changed;
    if (changed && owner)
        owner->setModified(true);
}

bool EditorElement::contains(CPoint p) const noexcept
{
    // With left 0 and right 10, x 9 is inside and 10 is not, so neighbours sharing an edge never
    // both match.
    return p.x >= rect.left && p.x < rect.right && p.y >= rect.top && p.y < rect.bottom;
}

bool intersectsClip(const XDC& dc, const CRect& r)
{
    if (!dc.dc())
        return false;
    const CRect clip = dc.dc()->GetClipBox();
    return r.left < clip.right && clip.left < r.right && r.top < clip.bottom && clip.top < r.bottom;
}

} // namespace versewright
