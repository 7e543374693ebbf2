/* SongDisplayView: the printable song view. It lays the whole song of its document out into
 * an image of the song's full size, scrolls over it (keys, wheel, scroll bars) and prints the
 * song page by page within fixed margins with an engine of its own, so printing never
 * disturbs the screen layout. Lyricglass derives its view from it.
 *
 * The document is whatever gives the song: SongViewDocument below is all the view asks of it.
 * The document and profile are not owned. Window thread only. */
#ifndef STANZAVIEW_SONGDISPLAYVIEW_H
#define STANZAVIEW_SONGDISPLAYVIEW_H

#include <Stanzaview/songdisplay.h>

#include <Cantica/song.h>
#include <Cantica/songdisplayprofile.h>
#include <Cantica/songtextstyle.h>
#include <Trellis/gpadding.h>
#include <vellrt/vlstring.h>

#include <QAbstractScrollArea>
#include <QImage>

class QPageLayout;
class QPrinter;

namespace stanzaview {

/* What the view needs of its document: the song it shows (null for none). */
class SongViewDocument {
public:
    virtual ~SongViewDocument() = default;
    virtual const cantica::Song* getSong() const = 0;
};

class SongDisplayView : public QAbstractScrollArea {
public:
    explicit SongDisplayView(QWidget* parent = nullptr);
    ~SongDisplayView() override;

    void setDocument(SongViewDocument* document) noexcept { m_document = document; }
    SongViewDocument* GetDocument() const noexcept { return m_document; }
    void setProfile(cantica::SongDisplayProfile* profile) noexcept { m_profile = profile; }
    cantica::SongDisplayProfile* getProfile() const noexcept { return m_profile; }
    cantica::SongDisplaySettings& getSettings() noexcept { return m_settings; }
    /* The page margins in millimetres: 15 top, 15 bottom, 20 left, 20 right. */
    const GMargin& margins() const noexcept { return m_margins; }

    /* After the document is attached, and after every change of it: lays the song out. */
    void OnInitialUpdate() { updateScreenLayout(); }
    void OnUpdate() { updateScreenLayout(); }
    void updateScreenLayout() { layoutSong(); }
    /* Builds the whole song, lays it out for the client area, renders it into the image
     * (on white) and sizes the scroll range to the image. Nothing without a document or a
     * profile. */
    void layoutSong();
    /* The first profile of that name for the target mask becomes the profile and the song is
     * laid out again; false, with nothing changed, when there is none. */
    bool selectProfile(const vell::VLString& name, int mask);

    const QImage& image() const noexcept { return m_image; }
    SongDisplay& screenDisplay() noexcept { return m_display; }
    SongDisplay& printDisplay() noexcept { return m_printDisplay; }
    QPoint scrollPosition() const;

    /* The rectangle inside the margins, in the painting coordinates of a printer whose page
     * is layout at resolution dpi: the unprintable strips of the paper count towards the
     * margins. */
    CRect GetPrintRect(const QPageLayout& layout, int dpi) const;
    /* Lays the song out for the printer's page and prints every page; returns the page count
     * (the print job's last page), 0 when nothing was printed. */
    int printSong(QPrinter& printer);
    /* The platform's print dialog, then printSong; and the print preview. */
    bool printWithDialog();
    void printPreview();

    /* Scrolling by one step (a line: the height of " ", or four spaces across, in the Verse
     * font at scale 1) or one page (the client extent less one step); positions stay within
     * the image. */
    int lineStepX() const;
    int lineStepY() const;
    int pageStepX() const;
    int pageStepY() const;
    void OnScrollUp();
    void OnScrollDown();
    void OnScrollLeft();
    void OnScrollRight();
    void OnScrollPageUp();
    void OnScrollPageDown();
    void OnScrollPageLeft();
    void OnScrollPageRight();
    /* x to 0 / to the end, y kept. */
    void OnScrollHome();
    void OnScrollEnd();
    /* (0, 0) / the bottom right end. */
    void OnScrollPageHome();
    void OnScrollPageEnd();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    /* One step up per notch of 120 away from the user (down towards); a part of a notch
     * scrolls nothing. */
    void wheelEvent(QWheelEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    void setScrollSizes(const QSize& size);
    void scrollTo(int x, int y);
    CSize verseExtent(const vell::VLString& text) const;

    cantica::SongDisplayProfile* m_profile = nullptr;
    cantica::SongDisplaySettings m_settings;
    SongDisplay m_display;
    QImage m_image;
    SongDisplay m_printDisplay;
    GMargin m_margins{15, 15, 20, 20};
    SongViewDocument* m_document = nullptr;
};

} // namespace stanzaview

#endif
