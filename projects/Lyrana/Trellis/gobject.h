/* The page object tree of the page layout engine: GObject, the base of every element of a
 * printable page, and its containers (GObjectList, GObjectLine, GObjectArray, GBlock).
 * Layout runs in two steps: fit measures an object against the room left and records its size;
 * draw paints it where its container puts it. Fonts, colours and alignment an object does not
 * set itself come from its owner, up to the page. Units are device units of the context.
 * Page objects belong to the window thread; only GObjectArray::add may be called from others. */
#ifndef TRELLIS_GOBJECT_H
#define TRELLIS_GOBJECT_H

#include <mutex>

#include <desktop/dc.h>
#include <desktop/wintypes.h>
#include <vellrt/vlarray.h>
#include <vellrt/vllist.h>
#include <vellrt/vlthreadowner.h>

class GFont;

/* Flag bits of GObject::flags. */
inline constexpr unsigned GOBJ_HALIGN = 0x3;        // 0 inherit, 1 left, 2 centre, 3 right
inline constexpr unsigned GOBJ_VALIGN = 0xC;        // 0 inherit, 4 top, 8 middle, 12 bottom
inline constexpr unsigned GOBJ_BORDER = 0xF0;
inline constexpr unsigned GOBJ_BORDER_LEFT = 0x80;
inline constexpr unsigned GOBJ_BORDER_RIGHT = 0x40;
inline constexpr unsigned GOBJ_BORDER_TOP = 0x20;
inline constexpr unsigned GOBJ_BORDER_BOTTOM = 0x10;
inline constexpr unsigned GOBJ_FIT_HEIGHT = 0x80000;
inline constexpr unsigned GOBJ_FIT_WIDTH = 0x100000;
inline constexpr unsigned GOBJ_NATURAL_SIZE = 0x200000;
inline constexpr unsigned GOBJ_KEEP_ASPECT = 0x400000;
inline constexpr unsigned GOBJ_SCALE = 0x800000;
inline constexpr unsigned GOBJ_KEEP_WITH_NEXT = 0x1000000;
inline constexpr unsigned GOBJ_SHRINK = 0x2000000;
inline constexpr unsigned GOBJ_EXPAND = 0x4000000;
inline constexpr unsigned GOBJ_KEEP_TOGETHER = 0x8000000;
inline constexpr unsigned GOBJ_SPACE_BEFORE = 0x10000000;
inline constexpr unsigned GOBJ_LAST = 0x20000000;
inline constexpr unsigned GOBJ_FIRST = 0x40000000;
inline constexpr unsigned GOBJ_CHANGED = 0x80000000;

/* Results of fit. */
inline constexpr int GFIT_FITS = 0;
inline constexpr int GFIT_TOO_WIDE = -1;
inline constexpr int GFIT_ENDS_LINE = 1;

class GObject {
public:
    explicit GObject(GObject* owner = nullptr) noexcept : m_owner(owner) {}
    virtual ~GObject() = default;
    // A copy would share the children a container owns.
    GObject(const GObject&) = delete;
    GObject& operator=(const GObject&) = delete;

    /* Inherited attributes: the owner's, or null / none without an owner. */
    virtual GFont* font() const;
    /* Font switches pass the font up to the paragraph that applies it. */
    virtual void setCurrentFont(GFont* font);
    virtual COLORREF bgColor() const;
    /* The owner's when it has one that is not none, else the window text colour. */
    virtual COLORREF fgColor() const;
    virtual COLORREF borderColor() const;

    /* 0 fits in rect's width, -1 wider, 1 ends the current line. Records the size. */
    virtual int fit(CDC* dc, CRect rect) = 0;
    virtual int draw(CDC* dc, CRect rect) = 0;
    /* Second drawing pass, after every object is drawn. */
    virtual int drawBorders(CDC* dc, CRect rect);

    virtual void setVAlign(int value) { m_flags = (m_flags & ~GOBJ_VALIGN) | (unsigned(value) & GOBJ_VALIGN); }
    /* Own bits when set, else the owner's. */
    virtual int getVAlign() const;
    virtual void setHAlign(int value) { m_flags = (m_flags & ~GOBJ_HALIGN) | (unsigned(value) & GOBJ_HALIGN); }
    virtual int getHAlign() const;

    const CSize& size() const noexcept { return m_size; }
    void size(int cx, int cy) noexcept { m_size = CSize(cx, cy); }
    void size(const CSize& s) noexcept { m_size = s; }
    int width() const noexcept { return m_size.cx; }
    int height() const noexcept { return m_size.cy; }

    GObject* owner() const noexcept { return m_owner; }
    void owner(GObject* owner) noexcept { m_owner = owner; }

    unsigned flags() const noexcept { return m_flags; }
    void flags(unsigned bits) noexcept { m_flags = bits; }
    void setFlags(unsigned bits) noexcept { m_flags |= bits; }
    void setFlags(unsigned bits, bool on) noexcept { m_flags = on ? (m_flags | bits) : (m_flags & ~bits); }
    void clearFlags(unsigned bits) noexcept { m_flags &= ~bits; }

    bool isFirst() const noexcept { return m_flags & GOBJ_FIRST; }
    bool isLast() const noexcept { return m_flags & GOBJ_LAST; }
    bool changed() const noexcept { return m_flags & GOBJ_CHANGED; }
    bool keepTogether() const noexcept { return m_flags & GOBJ_KEEP_TOGETHER; }
    bool keepWithNext() const noexcept { return m_flags & GOBJ_KEEP_WITH_NEXT; }
    bool shrink() const noexcept { return m_flags & GOBJ_SHRINK; }
    bool expand() const noexcept { return m_flags & GOBJ_EXPAND; }
    unsigned border() const noexcept { return m_flags & GOBJ_BORDER; }
    void setShrink(bool on) noexcept { setFlags(GOBJ_SHRINK, on); }
    void setExpand(bool on) noexcept { setFlags(GOBJ_EXPAND, on); }

    /* Marks this object and its owners out of date, up to the first one already marked. */
    void setChangedFlag() noexcept;
    void clearChangedFlag() noexcept { m_flags &= ~GOBJ_CHANGED; }

protected:
    /* Debug builds: the caller is on the thread that built the object. */
    void assertOwningThread() const noexcept { VL_ASSERT_OWNING_THREAD(m_thread); }

private:
    CSize m_size;
    GObject* m_owner = nullptr;
    unsigned m_flags = 0;
    vell::VLThreadOwner m_thread;
};

/* An ordered list of objects, owning them or not. Fits and draws nothing itself. */
class GObjectList : public GObject {
public:
    GObjectList(GObject* owner, bool ownsObjects) noexcept : GObject(owner), m_ownsObjects(ownsObjects) {}
    ~GObjectList() override;

    int fit(CDC* dc, CRect rect) override;
    int draw(CDC* dc, CRect rect) override;
    /* Appends object; with setOwner the list becomes its owner. */
    virtual void add(GObject* object, bool setOwner);
    /* Deletes the objects when owning them, then empties the list. */
    virtual void clear();

    const vell::VLList<GObject*>& objects() const noexcept { return m_objects; }
    bool ownsObjects() const noexcept { return m_ownsObjects; }

private:
    void deleteObjects();

    vell::VLList<GObject*> m_objects;
    bool m_ownsObjects;
};

/* One laid-out line of a paragraph: refers to the paragraph's objects and owns none. Its size
 * is the sum of their widths by the tallest of them. */
class GObjectLine : public GObjectList {
public:
    explicit GObjectLine(GObject* owner = nullptr, bool ownsObjects = false) noexcept
        : GObjectList(owner, ownsObjects) {}

    /* Draws the objects left to right at the full line height. */
    int draw(CDC* dc, CRect rect) override;
    void add(GObject* object, bool setOwner) override;
    void clear() override;
};

/* An array of objects whose appends take the array's lock. */
class GObjectArray : public GObject {
public:
    GObjectArray(GObject* owner, bool ownsObjects) noexcept : GObject(owner), m_ownsObjects(ownsObjects) {}
    ~GObjectArray() override;

    int fit(CDC* dc, CRect rect) override;
    int draw(CDC* dc, CRect rect) override;
    /* Any thread. */
    void add(GObject* object, bool setOwner);
    /* Window thread, when no other thread appends. */
    void clear();
    int count() const;
    GObject* at(int index) const;

private:
    mutable std::mutex m_mutex;
    vell::VLArray<GObject*> m_objects;
    bool m_ownsObjects;
};

/* A list of owned objects for subclasses that lay them out themselves. */
class GBlock : public GObject {
public:
    explicit GBlock(GObject* owner = nullptr) noexcept : GObject(owner) {}
    ~GBlock() override;

    void add(GObject* object, bool setOwner);
    void clear();
    const vell::VLList<GObject*>& objects() const noexcept { return m_objects; }

private:
    vell::VLList<GObject*> m_objects;
};

#endif
