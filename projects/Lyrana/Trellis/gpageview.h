/* GPageView: a scrolling window showing a GPage, and printing or previewing it page by page.
 * A program derives its view from it and fills the page in BuildPage. Scrolling is by pixels
 * (Qt's scroll bars take the whole int range, so no scroll unit is needed). The scroll
 * arithmetic and the printable rectangle are pure functions below, so they are checked without
 * a window. Everything here runs on the UI thread. */
#ifndef TRELLIS_GPAGEVIEW_H
#define TRELLIS_GPAGEVIEW_H

#include <functional>
#include <memory>

#include <QAbstractScrollArea>
#include <QFont>
#include <QRect>

#include <desktop/wintypes.h>

#include "gpadding.h"
#include "printrect.h"

class CDC;
class GPage;
class QPrintDialog;
class QPrinter;

/* A scroll position moved by delta, kept within 0 .. total - visible (0 when all is visible). */
int gScrollClamp(int position, int delta, int total, int visible) noexcept;
/* Step of a page scroll: the visible size less one line step, or the line step when that is
 * negative. */
int gScrollPageStep(int visible, int lineStep) noexcept;

/* Wheel deltas turned into whole lines: small deltas add up until they make a line. */
class GWheelAccumulator {
public:
    /* Lines to scroll for this delta; positive up. */
    int add(int delta) noexcept;

private:
    int m_pending = 0;
};

class GPageView : public QAbstractScrollArea {
    Q_OBJECT
public:
    /* Screen margins around the page, in pixels. */
    static constexpr int kMarginX = 12;
    static constexpr int kMarginY = 6;

    explicit GPageView(QWidget* parent = nullptr);
    ~GPageView() override;

    GPage& page() noexcept { return *m_page; }
    bool pageBuilt() const noexcept { return m_pageBuilt; }
    void setPageBuilt(bool built) noexcept { m_pageBuilt = built; }
    bool printing() const noexcept { return m_printing; }
    const GMargin& printMargins() const noexcept { return m_printMargins; }
    void setPrintMargins(const GMargin& margins) noexcept { m_printMargins = margins; }

    /* BuildPage, then lays the page out for the window; does not repaint. */
    void Rebuild();
    /* Both scroll bars for a scroll area of size (the page plus the screen margins). */
    void SetScrollSizes(const CSize& total);
    CPoint GetScrollPosition() const;
    void ScrollToPosition(const CPoint& point);
    void AdjustScrollPosition(int dx, int dy);
    void OnScrollUp() { AdjustScrollPosition(0, -lineStep().cy); }
    void OnScrollDown() { AdjustScrollPosition(0, lineStep().cy); }
    void OnScrollLeft() { AdjustScrollPosition(-lineStep().cx, 0); }
    void OnScrollRight() { AdjustScrollPosition(lineStep().cx, 0); }
    void OnScrollPageUp();
    void OnScrollPageDown();
    void OnScrollPageLeft();
    void OnScrollPageRight();
    void OnScrollHome();
    void OnScrollEnd();
    void OnScrollPageHome() { ScrollToPosition(CPoint(0, 0)); }
    void OnScrollPageEnd();
    /* One line step: the height of a space, and the width of four, in the view font. */
    CSize lineStep() const;

    /* The printable rectangle inside the print margins, for a printer's context. */
    void GetPrintRect(CDC* dc, CRect& rect) const;

    /* Printing, in order. prepare builds the page and asks the user (false: cancelled). The
     * dialog factory replaces the print dialog (tests answer without a window). */
    using PrintDialogRunner = std::function<bool(QPrinter&)>;
    void setPrintDialogRunner(PrintDialogRunner runner) { m_dialogRunner = std::move(runner); }
    bool OnPreparePrinting(QPrinter& printer);
    /* Starts the job on the printer's context: paginates into GetPrintRect; the page count. */
    int OnBeginPrinting(CDC* dc);
    /* Draws page number (from 1) into GetPrintRect. */
    void OnPrint(CDC* dc, int pageNumber);
    void OnEndPrinting();
    /* The whole job on an open printer: begin, each page after the first on a new sheet, end.
     * False when the printer cannot be painted on. */
    bool printTo(QPrinter& printer);
    /* Asks for a printer and prints; false when cancelled or failed. */
    bool print(QPrinter& printer);
    /* The print preview window (modal). */
    void printPreview();

protected:
    /* Fills the page; the base class does nothing. */
    virtual void BuildPage() {}

    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    /* Lays the page out for the window on a context of the screen's resolution. */
    void fitToWindow();
    CRect windowPageRect() const;

    std::unique_ptr<GPage> m_page;
    bool m_printing = false;
    bool m_pageBuilt = false;
    QFont m_viewFont;
    GMargin m_printMargins{10, 10, 15, 15};
    GWheelAccumulator m_wheel;
    int m_fittedWidth = -1;
    PrintDialogRunner m_dialogRunner;
};

#endif
