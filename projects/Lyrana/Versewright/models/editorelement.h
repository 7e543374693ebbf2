/* EditorElement: the base of every element of the editable song tree (song, header, footer,
 * section, line, chord): its owner, its changed flag and where it was last measured and drawn.
 * The tree belongs to the editor's window thread and takes no locks. */
#ifndef VERSEWRIGHT_MODELS_EDITORELEMENT_H
#define VERSEWRIGHT_MODELS_EDITORELEMENT_H

#include <desktop/wintypes.h>

#include <cstddef>

class XDC;

namespace cantica {
class SongDisplayProfile;
}

namespace versewright {

class EditorElement {
public:
    EditorElement() = default;
    // A copy keeps owner, size and rectangle and starts unchanged.
    EditorElement(const EditorElement& other) noexcept;
    EditorElement& operator=(const EditorElement& other) noexcept;
    virtual ~EditorElement();

    // Stores the flag; a change (true) also marks the owner, so an edit climbs line → section
    // → song. Clearing never climbs.
    virtual void setModified(bool changed);
    // Computes and stores size for the drawing context and profile; no size depends on the
    // available rectangle.
    virtual CSize measure(XDC& dc, const CRect& available, cantica::SongDisplayProfile* profile) = 0;
    // Draws into target and records it as rect (the header records none).
    virtual void draw(XDC& dc, const CRect& target, cantica::SongDisplayProfile* profile) = 0;

    // Whether p lies in rect (left and top inclusive, right and bottom exclusive).
    bool contains(CPoint p) const noexcept;

    EditorElement* owner = nullptr; // not owned; null for the song and an element in no tree
    bool modified = false;
    CSize size;
    CRect rect;
};

// Whether any of r lies in the drawing context's clip box: elements still record where they
// are drawn, but paint nothing outside it (a view repaints only the rows that changed).
bool intersectsClip(const XDC& dc, const CRect& r);

// The shared "nearest" rule of the section and line hit tests: in exact mode the first
// element whose rect holds p; in nearest mode the first whose bottom is at or below p.y, else
// the last one; -1 for an empty list.
template <class List>
int hitTestList(const List& elements, CPoint p, bool nearest)
{
    const int count = int(elements.size());
    for (int i = 0; i < count; ++i) {
        const auto& element = *elements[std::size_t(i)];
        if (nearest ? element.rect.bottom >= p.y : element.contains(p))
            return i;
    }
    return nearest ? count - 1 : -1;
}

} // namespace versewright

#endif
