/* PKToolBarWnd: a child window that shows a row of entries (PKToolBarEntry), each an image
 * with a caption under it, or a narrow gap. It only displays them: it has no mouse handling.
 * Threads: as PKBaseWnd (the owning thread). */
#ifndef PANEKIT_PKTOOLBARWND_H
#define PANEKIT_PKTOOLBARWND_H

#include <memory>
#include <vector>

#include <Trellis/gfont.h>
#include <Trellis/ximage.h>
#include <vellrt/vlstring.h>

#include <Panekit/pkchildwnd.h>

struct PKToolBarEntry {
    UINT id = 0;
    bool separator = false;
    XImage image;
    vell::VLString caption;
    CRect rect; // client coordinates, set by the layout
};

class PKToolBarWnd : public PKChildWnd {
public:
    /* Stored and minimum size 48 x 32. Create it with createAt. */
    PKToolBarWnd();
    ~PKToolBarWnd() override;

    /* An entry whose image is loaded from the file (empty when it does not load). */
    void addButton(UINT id, const vell::VLString& imageFile, const vell::VLString& caption);
    void addSeparator();
    /* Deletes every entry; no layout, no repaint. */
    void clearButtons();
    /* Lays the entries out in one row of cells (a separator is 8 pixels wide). */
    void updateButtons();

    int getEntryCount() const { return int(m_entries.size()); }
    /* Null outside 0 .. count - 1. */
    const PKToolBarEntry* getEntry(int index) const;

    void onCreate() override {}
    /* The background, then each entry's image centred over its caption. */
    void onDraw(XDC& dc) override;
    void onSize(UINT type, int cx, int cy) override;

private:
    GFont m_font;
    CSize m_margin{2, 2};
    CSize m_cellSize{48, 64};
    CSize m_imageSize{32, 32};
    std::vector<std::unique_ptr<PKToolBarEntry>> m_entries;
    DWORD m_bgColor = 0xC8C8C8;
};

#endif
