/* CStartPageView: draws a CStartPageDoc (background, logo, pictures) and turns a click on an
 * enabled picture into the document's OnButtonClicked. Mouse-over and clicks count only while
 * the view or one of its ancestors has the keyboard focus. Window thread only. */
#ifndef TRELLIS_STARTPAGE_STARTPAGEVIEW_H
#define TRELLIS_STARTPAGE_STARTPAGEVIEW_H

#include <cstdint>

#include <QWidget>

#include <desktop/wintypes.h>

class CStartPageDoc;
class CStartPageImage;
class CStartPageLayout;
class XDC;

class CStartPageView : public QWidget {
    Q_OBJECT
public:
    explicit CStartPageView(QWidget* parent = nullptr);
    ~CStartPageView() override;

    /* Shows document from now on (null: none); the document lists the view. */
    void attachDocument(CStartPageDoc* document);
    CStartPageDoc* GetDocument() const noexcept { return m_document; }
    /* Called by the document as it goes. */
    void detachDocument() noexcept { m_document = nullptr; }

    /* Shows the window around the view maximized, builds the grid and places it. */
    virtual void OnInitialUpdate();
    /* Rebuilds the grid when the document's OnViewUpdate asks for it. */
    virtual void OnUpdate(CStartPageView* sender, int64_t hint, void* object);

protected:
    CStartPageLayout* GetLayout() const noexcept;
    CStartPageImage* GetImage(int index) const noexcept;
    CStartPageImage* GetImage(int column, int row) const noexcept;
    int GetImageCount() const noexcept;
    int GetImageRowCount() const noexcept;
    int GetImageColumnCount() const noexcept;
    /* The layout's loadImages, then Calculate. */
    void LoadImages();
    /* Places the pictures in the client area below the logo. */
    void Calculate();
    /* True when the widget with the keyboard focus is the view or one of its ancestors. */
    bool HasFocus() const;
    /* Draws the whole page into dc. */
    virtual void OnDraw(XDC& dc);

    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    /* Mouse-over by point; repaints and sets the cursor when anything changed. */
    void trackMouse(unsigned flags, const CPoint& point);
    int logoHeight() const;

    CStartPageDoc* m_document = nullptr;
};

#endif
