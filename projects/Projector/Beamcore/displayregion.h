/* The four regions of a projector display, their names (also registry path parts), and one
 * region's text: its number, its block of lines and whether it must be laid out again. The
 * names and the number check are for any thread; a region object belongs to the thread of the
 * display that holds it. */
#ifndef BEAMCORE_DISPLAYREGION_H
#define BEAMCORE_DISPLAYREGION_H

#include <Beamcore/displayfont.h>
#include <Beamcore/textblock.h>
#include <vellrt/vlstring.h>

#include <optional>

class DisplayStatus;

inline constexpr int REGION_BODY = 0;
inline constexpr int REGION_HEADER = 1;
inline constexpr int REGION_FOOTER = 2;
inline constexpr int REGION_ALERT = 3;
inline constexpr int REGION_COUNT = 4;

class DisplayRegion {
public:
    // "Body", "Header", "Footer", "Alert"; empty for any other number.
    static vell::VLString name(int region);
    // True for 0 to 3: a region number from outside is checked before it indexes anything.
    static constexpr bool isValid(int region) noexcept { return region >= 0 && region < REGION_COUNT; }

    explicit DisplayRegion(int number = REGION_BODY) noexcept : m_number(number) {}

    int number() const noexcept { return m_number; }
    // Appends a line without the blanks, tabs, carriage returns and line feeds at its end.
    void addline(const vell::VLString& text);
    void clear();
    // Fits the block into width x height with the region's font, starting at the font's size
    // and not going below the region's minimum; the size used becomes the region's current
    // size in the status. With a page height, only what can be seen of the page is laid out
    // (TextBlock::calculate): the Header is held at the top of the page, the Footer and the
    // Alert at the bottom, the Body by its font's vertical alignment. A fit whose lines,
    // font, minimum and room are those of the last one is kept, not laid out again (an alert
    // that stays up costs nothing when the other regions change).
    void calculate(beamcore::TextMeasurer& measurer, int width, int height, DisplayStatus& status,
                   int pageHeight = 0);
    // The region has been drawn: it is no longer changed.
    void rendered() noexcept { m_changed = false; }

    // Lines wait to be laid out or drawn (an empty region has nothing to do).
    bool changed() const noexcept { return !isEmpty() && (m_changed || m_block.changed()); }
    bool isEmpty() const noexcept { return m_block.linecount() == 0; }
    beamcore::TextExtent size() const noexcept { return m_block.size(); }
    const beamcore::TextBlock& block() const noexcept { return m_block; }

private:
    // What the last fit was made for, and the size it chose.
    struct Fit {
        int width = 0;
        int height = 0;
        int pageHeight = 0;
        DisplayFont font;
        double minimumPoints = 0.0;
        double points = 0.0;
    };

    bool m_changed = true;
    int m_number;
    beamcore::TextBlock m_block;
    std::optional<Fit> m_fit;
};

#endif
