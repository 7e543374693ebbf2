/* Four-sided spacing records: GPadding (left, right, top, bottom) for the inner spacing of
 * components, GMargin (top, bottom, left, right) for page margins (millimetres when printing,
 * pixels in the window framework). */
#ifndef TRELLIS_GPADDING_H
#define TRELLIS_GPADDING_H

struct GPadding {
    int left = 0;
    int right = 0;
    int top = 0;
    int bottom = 0;

    GPadding() noexcept = default;
    GPadding(int l, int r, int t, int b) noexcept : left(l), right(r), top(t), bottom(b) {}
    friend bool operator==(const GPadding& a, const GPadding& b) noexcept
    {
        return a.left == b.left && a.right == b.right && a.top == b.top && a.bottom == b.bottom;
    }
};

class GMargin {
public:
    int top = 0;
    int bottom = 0;
    int left = 0;
    int right = 0;

    GMargin(int t = 0, int b = 0, int l = 0, int r = 0) noexcept : top(t), bottom(b), left(l), right(r) {}
    GMargin(const GMargin&) noexcept = default;
    GMargin& operator=(const GMargin&) noexcept = default;
    virtual ~GMargin() = default;
};

#endif
