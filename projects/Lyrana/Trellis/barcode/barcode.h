/* Barcode: the modules (bars and spaces, narrow, wide or guard) of a one-dimensional barcode,
 * filled by one of the encoders (Barcode128, Barcode39, Barcode93, BarcodeEan13, BarcodeI2of5)
 * and drawn as filled columns through an XDC. Nothing but the bars is drawn: callers add the
 * quiet zone and any human-readable text. A barcode object belongs to one thread. */
#ifndef TRELLIS_BARCODE_BARCODE_H
#define TRELLIS_BARCODE_BARCODE_H

#include <array>
#include <cstdint>
#include <string>

#include <desktop/wintypes.h>
#include <vellrt/vlstring.h>

class XDC;

/* Bits of one module byte. */
inline constexpr uint8_t BARCODE_BAR = 0x1;   // a bar; otherwise a space
inline constexpr uint8_t BARCODE_WIDE = 0x2;  // drawn ratio columns wide instead of one
inline constexpr uint8_t BARCODE_GUARD = 0x4; // drawn down to the guard end

class Barcode {
public:
    /* How many modules one symbol can hold. */
    static constexpr int kMaxModules = 4096;

    Barcode() noexcept = default;
    Barcode(const Barcode&) noexcept = default;
    Barcode& operator=(const Barcode&) noexcept = default;
    virtual ~Barcode() = default;

    /* Zeroes every module and the module count. */
    void Clear() noexcept;
    /* The modules in use. */
    int GetBufferLength() const noexcept { return m_count; }
    /* The module at index; the caller keeps index below GetBufferLength(). */
    const uint8_t& GetAt(int index) const noexcept { return m_modules[size_t(index)]; }
    int GetRatio() const noexcept { return m_ratio; }
    /* Stores ratio (1 for 0 or less) and returns the ratio before. */
    int SetRatio(int ratio) noexcept;
    /* The columns drawn: one per narrow module, ratio per wide one. */
    int GetEncodeLength() const noexcept;
    /* The drawn width for columns of columnWidth. */
    int GetWidth(int columnWidth) const noexcept;

    /* Fills one column of columnWidth per narrow module (ratio per wide one) from x to the
     * right: bars in barColor, spaces in spaceColor, from y down to yEnd, guard modules down to
     * guardYEnd. Nothing when no modules are in use. */
    virtual void Draw(XDC& dc, int x, int y, int yEnd, int guardYEnd, COLORREF barColor, COLORREF spaceColor,
                      int columnWidth) const;
    /* Fills the modules from text; false (module count 0) when the text cannot be encoded.
     * The base encodes nothing and returns false. */
    virtual bool Encode(const vell::VLString& text);

protected:
    /* Appends one module at position; -1 (nothing written) when the array is full. Encoders
     * thread the position through and fail on -1, so nothing is written past the array. */
    int put(int position, uint8_t module) noexcept;
    /* Appends elements alternating bar, space, bar ... (or space first when startWithBar is
     * false), each given as its width in modules ('1' to '4'), as narrow modules. -1 when full. */
    int putWidths(int position, const char* widths, bool startWithBar = true) noexcept;
    /* Ends a successful encode with count modules; returns true. */
    bool finish(int count) noexcept;
    /* Ends a failed encode: module count 0; returns false. */
    bool fail() noexcept;
    /* The text one byte per character (ISO 8859-1); false when a character lies above 255,
     * which no symbology here can carry. */
    static bool toBytes(const vell::VLString& text, std::string& bytes);

private:
    std::array<uint8_t, kMaxModules> m_modules{};
    int m_count = 0;
    int m_ratio = 3;
};

#endif
