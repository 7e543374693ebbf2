/* CStartPageDoc: the start page's content: a title, a logo (a text or a picture), a
 * background (a colour or a picture) and the pictures that send commands. A program derives
 * from it and reacts in OnButtonClicked. The document lists its views itself. The window
 * that shows a start page asks CanCloseFrame in its close event and isCommandEnabled for its
 * Close and Save commands. Window thread only. */
#ifndef TRELLIS_STARTPAGE_STARTPAGEDOC_H
#define TRELLIS_STARTPAGE_STARTPAGEDOC_H

#include <cstdint>
#include <vector>

#include <Trellis/gfont.h>
#include <Trellis/startpage/startpagelayout.h>
#include <Trellis/ximage.h>
#include <desktop/wintypes.h>
#include <vellrt/vlstring.h>

class CStartPageView;
class QWidget;

/* Logo types and positions of SetLogo, background types of SetBackground. */
inline constexpr int STARTPAGE_LOGO_TEXT = 1;
inline constexpr int STARTPAGE_LOGO_PICTURE = 2;
inline constexpr int STARTPAGE_LOGO_LEFT = 0;
inline constexpr int STARTPAGE_LOGO_CENTER = 1;
inline constexpr int STARTPAGE_LOGO_RIGHT = 2;
inline constexpr int STARTPAGE_BACKGROUND_PICTURE = 1;

/* Command ids the start page disables. */
inline constexpr unsigned STARTPAGE_ID_FILE_CLOSE = 57602;
inline constexpr unsigned STARTPAGE_ID_FILE_SAVE = 57603;
inline constexpr unsigned STARTPAGE_ID_FILE_SAVE_AS = 57604;

class CStartPageDoc {
public:
    CStartPageDoc(const CStartPageDoc&) = delete;
    CStartPageDoc& operator=(const CStartPageDoc&) = delete;
    /* Detaches the views. */
    virtual ~CStartPageDoc();

    /* A picture with this command id was clicked. */
    virtual void OnButtonClicked(unsigned) {}
    /* Whether an update with hint and object should rebuild the grid; false in the base. */
    virtual bool OnViewUpdate(int64_t, void*) { return false; }

    /* Logo type (1 text, 2 picture, else none), position (0 left, 1 centre, 2 right), the text
     * or the picture's path, and the text's font. A picture that does not load leaves none. */
    void SetLogo(int type, int position, const vell::VLString& text, const GFont& font);
    /* Background type (1 picture, else the colour), colour and the picture's path. */
    void SetBackground(int type, COLORREF color, const vell::VLString& path);

    CStartPageLayout& GetLayout() noexcept { return m_layout; }
    const CStartPageLayout& GetLayout() const noexcept { return m_layout; }
    int GetLogoPosition() const noexcept { return m_logoPosition; }
    int GetLogoType() const noexcept { return m_logoType; }
    const GFont& GetLogoFont() const noexcept { return m_logoFont; }
    const XImage& GetLogoImage() const noexcept { return m_logoImage; }
    const vell::VLString& GetLogoText() const noexcept { return m_logoText; }
    int GetBackgroundType() const noexcept { return m_backgroundType; }
    const XImage& GetBackgroundImage() const noexcept { return m_backgroundImage; }
    COLORREF GetBackgroundColor() const noexcept { return m_backgroundColor; }

    bool AddPicture(unsigned id, bool enabled) { return m_layout.addPicture(id, enabled); }
    bool AddPicture(const vell::VLString& path, unsigned id, bool enabled)
    {
        return m_layout.addPicture(path, id, enabled);
    }
    void RemoveAllPictures() { m_layout.removeAllPictures(); }
    void SetLayout(int columns, int rows) { m_layout.setLayout(columns, rows); }

    /* Sets the document title to the start page's title; true. */
    virtual bool OnNewDocument();
    /* False: the window that shows the start page stays open. */
    virtual bool CanCloseFrame(QWidget* frame);
    /* False for Close, Save and Save As while the start page is active; true otherwise. */
    bool isCommandEnabled(unsigned commandId) const noexcept;

    const vell::VLString& GetTitle() const noexcept { return m_docTitle; }
    void SetTitle(const vell::VLString& title) { m_docTitle = title; }
    /* Hands hint and object to every view but sender (OnUpdate). */
    void UpdateAllViews(CStartPageView* sender, int64_t hint = 0, void* object = nullptr);
    const std::vector<CStartPageView*>& views() const noexcept { return m_views; }
    /* Views call these as they attach and go. */
    void addView(CStartPageView* view);
    void removeView(CStartPageView* view);

protected:
    CStartPageDoc(const vell::VLString& title, int columns, int rows);

private:
    vell::VLString m_title;
    CStartPageLayout m_layout;
    int m_logoType = 0;
    int m_logoPosition = STARTPAGE_LOGO_LEFT;
    XImage m_logoImage;
    vell::VLString m_logoText;
    GFont m_logoFont;
    XImage m_backgroundImage;
    COLORREF m_backgroundColor = 0xFFFFFF;
    int m_backgroundType = 0;
    vell::VLString m_docTitle;
    std::vector<CStartPageView*> m_views;
};

#endif
