/* PKImageButton: a windowless button drawn from one image per state (pk::buttonState), with
 * an optional caption under the images. The images are loaded from files named after the
 * button and the state ("-normal", "-over", ...) with ".png", ".jpg" or ".gif"; a disabled
 * button without its own image shows a grey copy of the normal one. Every state's image is
 * drawn at the largest width and height over all states.
 * Threads: the owning thread of the owner window. */
#ifndef PANEKIT_PKIMAGEBUTTON_H
#define PANEKIT_PKIMAGEBUTTON_H

#include <array>
#include <memory>

#include <Trellis/gfont.h>
#include <Trellis/ximage.h>
#include <vellrt/vlarray.h>
#include <vellrt/vlstring.h>

#include <Panekit/pkbutton.h>
#include <Panekit/pktextbuttonstyle.h>

class PKImageButton : public PKButton {
public:
    /* No images, no caption, the caption font "Arial" 6 pt, every caption colour black. */
    PKImageButton(UINT id, PKBaseWnd* owner);
    /* The same with the font, then the first eight (or fewer) caption colours, the caption
     * and the images of folder/baseName. */
    PKImageButton(UINT id, const vell::VLString& folder, const vell::VLString& baseName,
                  const vell::VLString& caption, const GFont& font,
                  const vell::VLIntegerArray& textColors, PKBaseWnd* owner);
    /* Copies own their images (copies of the pixels' descriptions, which Qt shares until
     * either side writes). */
    PKImageButton(const PKImageButton& other);
    PKImageButton& operator=(const PKImageButton& other);
    ~PKImageButton() override;

    /* The file name suffix of a state ("-disabled" ... "-selected-pressed"); empty outside
     * 0-7. */
    static vell::VLString stateSuffix(int state);

    /* Loads one state's image from a file (a file that does not load leaves an empty image);
     * a state outside 0-7 is refused. */
    void setButtonImage(int state, const vell::VLString& file);
    /* Loads every state's image that exists as folder/baseName + suffix + ".png", ".jpg" or
     * ".gif" (the last found wins); states without a file keep what they had. */
    void loadImages(const vell::VLString& folder, const vell::VLString& baseName);
    void setButtonText(const vell::VLString& caption);
    void setButtonTextFont(const GFont& font);
    /* A state outside 0-7 is refused. */
    void setButtonTextColor(int state, DWORD color);
    /* The colours of states 0 up to the smaller of 7 and the array's last index. */
    void setButtonTextColors(const vell::VLIntegerArray& colors);

    const vell::VLString& caption() const { return m_caption; }
    CSize imageSize() const { return m_imageSize; }
    CSize textSize() const { return m_textSize; }
    /* The state's image; null when the slot is empty. */
    const XImage* image(int state) const;
    DWORD textColor(int state) const;

    void onDraw(XDC& dc) override;

protected:
    /* Width the larger of image and caption width, height image + caption + 1; the size and
     * the minimum size. */
    void updateSizes();

private:
    void measureCaption();
    void measureImages();

    CSize m_imageSize;
    CSize m_textSize;
    vell::VLString m_caption;
    std::array<std::unique_ptr<XImage>, pk::kButtonStateCount> m_images;
    GFont m_font;
    std::array<DWORD, pk::kButtonStateCount> m_textColors{};
};

#endif
