/* ListDisplayConfig: the stored appearance of the sortable list window (colours, the column
 * title font and the row styles), read from the per-user registry hive when the program starts
 * and written back when it ends. The song database keeps three numbered row styles
 * ("selectionFontStyle0" ...), the display profile program one without a number.
 * Colours are 0x00BBGGRR. Main thread. */
#ifndef LISTWINDOW_LISTDISPLAYCONFIG_H
#define LISTWINDOW_LISTDISPLAYCONFIG_H

#include <vector>

#include <Trellis/gfont.h>
#include <ListWindow/listrow.h>
#include <vellrt/vlstring.h>

namespace util {
class VLAppConfig;
}

class ListDisplayConfig {
public:
    /* group: the registry group ("DisplayConfig/Hymnarium", "Stylewright/DisplayConfig");
     * numberedStyles: the value names of the row styles carry their number. The defaults of
     * styleCount styles are set; with three numbered styles those of the song database. */
    ListDisplayConfig(const vell::VLString& group, int styleCount, bool numberedStyles);

    /* Reads every value; what is missing keeps its default. */
    void load(const util::VLAppConfig& config);
    /* Writes every value; false when a write failed. */
    bool save(util::VLAppConfig& config) const;

    const vell::VLString& group() const noexcept { return m_group; }
    int styleCount() const noexcept { return int(m_styles.size()); }
    /* Style i; style 0 for an index outside the styles. */
    const ListRowStyle& style(int index) const;
    ListRowStyle& style(int index);

    /* The row font of a style (row face and size, the style's font style and colour). */
    GFont rowFont(int styleIndex) const;
    /* The column title font (face, size, style, colour). */
    GFont columnTitleFont() const;

    DWORD mainFgColor = 0xFFFFFF;
    DWORD mainBgColor = 0x505050;
    vell::VLString mainFontName = "Arial";
    double mainFontSize = 8.0;
    int mainFontStyle = 0;
    DWORD mainFontColor = 0xFFFFFF;
    vell::VLString columnTitleFontName = "Arial";
    double columnTitleFontSize = 8.0;
    int columnTitleFontStyle = 1;
    DWORD columnTitleFontColor = 0x80FFFF;
    DWORD columnTitleBgColor = 0x969696;
    DWORD columnTitleSelectedFontColor = 0xFFFFFF;
    vell::VLString selectionFontName = "Arial";
    double selectionFontSize = 8.0;

private:
    vell::VLString styleValueName(const char* base, int index) const;

    vell::VLString m_group;
    bool m_numbered = false;
    std::vector<ListRowStyle> m_styles;
};

#endif
