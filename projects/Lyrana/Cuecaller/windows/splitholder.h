/* SplitHolder: a manager window whose whole client area is one splitter: the main window and
 * its two panes. The splitter follows every size change, never below its minimum, and the
 * holder's minimum size is the splitter's. Window thread. */
#ifndef CUECALLER_WINDOWS_SPLITHOLDER_H
#define CUECALLER_WINDOWS_SPLITHOLDER_H

#include <Panekit/pkmanagerwnd.h>
#include <Panekit/pksplitterwnd.h>

namespace cuecaller {

class SplitHolder : public PKManagerWnd {
public:
    PKSplitterWnd* splitter() const noexcept { return m_splitter; }

    CSize getMinSize() override;
    void onSize(UINT type, int cx, int cy) override;
    // The splitter fills the client area; no flow layout.
    void onLayoutChildren() override;

protected:
    /* Makes the splitter (kStacked or side by side) as a child filling the client area. */
    PKSplitterWnd* makeSplitter(int flags);
    /* After the panes are added: the holder's minimum becomes the splitter's. */
    void takeSplitterMinimum();

private:
    PKSplitterWnd* m_splitter = nullptr; // owned as a child of the manager
};

} // namespace cuecaller

#endif
