/* SelectFromDBWnd: the song database picker, a self-drawn pop-up over the main window: Cancel
 * and Select buttons, the filter line, a header of seven columns that sorts by a click, and
 * the rows of the picker model in the leader's appearance record. The user picks a row by a
 * double click, Enter or Select; Escape clears the filter, or cancels when it is empty. It
 * runs modally in a local event loop while the main window is disabled. Window thread. */
#ifndef CUECALLER_PICKER_SELECTFROMDBWND_H
#define CUECALLER_PICKER_SELECTFROMDBWND_H

#include <Cuecaller/picker/pickermodel.h>

#include <Panekit/pkchildwnd.h>
#include <Trellis/cachedimage.h>

#include <vector>

class QEventLoop;

namespace cuecaller {

class LeaderDisplayConfig;

class SelectFromDBWnd : public PKChildWnd {
public:
    /* Reads the rows of the database now (database and config must outlive the picker). */
    SelectFromDBWnd(int width, int height, const cantica::SongDatabase& database, const LeaderDisplayConfig& config,
                    const DateTimePatterns& patterns);
    ~SelectFromDBWnd() override;

    PickerModel& model() noexcept { return m_model; }
    const PickerModel& model() const noexcept { return m_model; }

    /* Centred over parent, which is disabled meanwhile; returns the chosen shown row's index,
     * -1 when cancelled. The focus goes back where it was. */
    int runModal(PKBaseWnd* parent);
    /* The chosen row's file entry after runModal; null when none. */
    cantica::SongDBFileEntry* chosenFile() const;

    // Where the last drawing put things (client coordinates).
    const CRect& selectBox() const noexcept { return m_selectBox; }
    const CRect& cancelBox() const noexcept { return m_cancelBox; }
    const CRect& filterLabel() const noexcept { return m_filterLabel; }
    const std::vector<CRect>& headerCells() const noexcept { return m_headerCells; }
    int rowHeight() const noexcept { return m_rowHeight; }
    // How many distinct texts were measured when the window was made.
    int measuredTexts() const noexcept { return m_measuredTexts; }
    const std::vector<int>& columnWidths() const noexcept { return m_widths; }

    void getCreateStyle(DWORD& style, DWORD& exStyle, CSize& size) override;
    void onCreate() override;
    void onDraw(XDC& dc) override;
    void onKey(int down, int key, int repeat, int flags) override;
    void onChar(int character, int repeat) override;
    void onLeftMouseButton(int action, CPoint point) override;
    void onMouseWheel(UINT keyFlags, int delta, CPoint point) override;
    void onVScroll(int position) override;
    void onScrollUp() override;
    void onScrollDown() override;
    void onScrollPageUp() override;
    void onScrollPageDown() override;
    void onScrollPageHome() override;
    void onScrollPageEnd() override;

private:
    void measureColumns();
    void react(PickerOutcome outcome);
    void scrolled(bool moved);
    void endModal(int result);
    CRect drawButton(XDC& dc, const vell::VLString& text, int left, int top, int limit, DWORD fill, DWORD textColor);
    void drawHeader(XDC& dc, const CRect& client, int top);

    const LeaderDisplayConfig& m_config;
    PickerModel m_model;
    int m_measuredTexts = 0;
    std::vector<int> m_widths;
    std::vector<CRect> m_headerCells;
    int m_headerHeight = 1;
    int m_rowHeight = 1;
    CRect m_selectBox;
    CRect m_cancelBox;
    CRect m_filterLabel;
    CachedImageRef m_sortAscending;
    CachedImageRef m_sortDescending;
    QEventLoop* m_loop = nullptr;
    int m_result = -1;
};

} // namespace cuecaller

#endif
