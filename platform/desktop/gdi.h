/* Drawing objects of the original desktop platform on Qt: pens, brushes, logical fonts and
 * their platform fonts, text metrics and the text-drawing format bits. Values, cheap to copy;
 * selecting one into a device context copies it. Any thread that owns the painting. */
#ifndef DESKTOP_GDI_H
#define DESKTOP_GDI_H

#include <QBrush>
#include <QFont>
#include <QPen>
#include <QString>

#include <desktop/wintypes.h>

class CDC;

// Pen styles.
inline constexpr int PS_SOLID = 0;
inline constexpr int PS_NULL = 5;

// Background modes.
inline constexpr int TRANSPARENT = 1;
inline constexpr int OPAQUE = 2;

// Text-drawing format bits (the platform's word, as DrawText takes it).
inline constexpr UINT DT_TOP = 0x0;
inline constexpr UINT DT_LEFT = 0x0;
inline constexpr UINT DT_CENTER = 0x1;
inline constexpr UINT DT_RIGHT = 0x2;
inline constexpr UINT DT_VCENTER = 0x4;   // single-line text only
inline constexpr UINT DT_BOTTOM = 0x8;    // single-line text only
inline constexpr UINT DT_WORDBREAK = 0x10;
inline constexpr UINT DT_SINGLELINE = 0x20;
inline constexpr UINT DT_NOCLIP = 0x100;
inline constexpr UINT DT_CALCRECT = 0x400;
inline constexpr UINT DT_NOPREFIX = 0x800;

// Font weights and the default character set.
inline constexpr LONG FW_NORMAL = 400;
inline constexpr LONG FW_BOLD = 700;
inline constexpr BYTE DEFAULT_CHARSET = 1;
inline constexpr int LF_FACESIZE = 32;

/* The logical-font record: the description of a font. Height in logical units (negative: the
 * character height, positive: the cell height); for point fonts in tenths of a point. */
struct LOGFONT {
    LONG lfHeight = 0;
    LONG lfWidth = 0;
    LONG lfEscapement = 0;
    LONG lfOrientation = 0;
    LONG lfWeight = 0;
    BYTE lfItalic = 0;
    BYTE lfUnderline = 0;
    BYTE lfStrikeOut = 0;
    BYTE lfCharSet = 0;
    BYTE lfOutPrecision = 0;
    BYTE lfClipPrecision = 0;
    BYTE lfQuality = 0;
    BYTE lfPitchAndFamily = 0;
    WCHAR lfFaceName[LF_FACESIZE] = {};
};

/* Metrics of the selected font, in pixels of the device. */
struct TEXTMETRICW {
    LONG tmHeight = 0;
    LONG tmAscent = 0;
    LONG tmDescent = 0;
    LONG tmInternalLeading = 0;
    LONG tmExternalLeading = 0;
    LONG tmAveCharWidth = 0;
    LONG tmMaxCharWidth = 0;
    LONG tmWeight = 0;
    BYTE tmItalic = 0;
    BYTE tmUnderlined = 0;
    BYTE tmStruckOut = 0;
};

class CPen {
public:
    /* A null pen: draws nothing. */
    CPen() = default;
    CPen(int style, int width, COLORREF color) { CreatePen(style, width, color); }
    bool CreatePen(int style, int width, COLORREF color);
    bool isNull() const noexcept { return m_null; }
    int width() const noexcept { return m_width; }
    COLORREF color() const noexcept { return m_color; }
    /* The Qt pen; square caps and mitred joins like the platform's geometric pens. */
    QPen qpen() const;

private:
    bool m_null = true;
    int m_width = 1;
    COLORREF m_color = 0;
};

class CBrush {
public:
    /* A null (hollow) brush: fills nothing. */
    CBrush() = default;
    explicit CBrush(COLORREF color) { CreateSolidBrush(color); }
    bool CreateSolidBrush(COLORREF color);
    bool isNull() const noexcept { return m_null; }
    COLORREF color() const noexcept { return m_color; }
    QBrush qbrush() const;

private:
    bool m_null = true;
    COLORREF m_color = 0;
};

/* A platform font made from a logical font. Faces are resolved to installed metric-compatible
 * ones: "Arial" to Liberation Sans, "Times New Roman" to Liberation Serif, "Courier New" to
 * Liberation Mono. */
class CFont {
public:
    CFont() = default;
    /* From a record in logical units (pixels of the device). */
    bool CreateFontIndirect(const LOGFONT* logFont);
    /* From a record whose height is in tenths of a point, for the device of dc (its vertical
     * resolution turns points into pixels; 96 DPI without a device). The stored record then
     * holds the height in pixels, as the platform does. */
    bool CreatePointFontIndirect(const LOGFONT* logFont, const CDC* dc = nullptr);
    bool GetLogFont(LOGFONT* logFont) const;
    void DeleteObject() noexcept;
    bool isNull() const noexcept { return m_null; }
    const QFont& qfont() const noexcept { return m_font; }

    /* The installed family that stands in for a face name. */
    static QString resolveFamily(const QString& face);
    static QString faceName(const LOGFONT& logFont);
    static void setFaceName(LOGFONT& logFont, const QString& face);

private:
    bool m_null = true;
    LOGFONT m_log;
    QFont m_font;
};

#endif
