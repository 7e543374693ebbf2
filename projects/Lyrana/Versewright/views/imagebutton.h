/* CImageButton: the push button of the editor's dialog bars, drawn from one image per state
 * (files "<base>-normal.png" and so on in the resource folder), with a grey copy of the normal
 * image standing in for a missing disabled one, a hover image, and an optional caption strip at
 * the bottom. Window thread. */
#ifndef VERSEWRIGHT_VIEWS_IMAGEBUTTON_H
#define VERSEWRIGHT_VIEWS_IMAGEBUTTON_H

#include <Trellis/gfont.h>
#include <Trellis/ximage.h>

#include <QAbstractButton>

#include <array>

namespace versewright {

class CImageButton : public QAbstractButton {
public:
    // Image slots.
    enum Slot {
        Disabled = 0,
        Normal = 1,
        Over = 2,
        Pressed = 3,
        SelectedDisabled = 4,
        SelectedNormal = 5,
        SelectedOver = 6,
        SelectedPressed = 7,
    };
    static constexpr int kSlotCount = 8;

    explicit CImageButton(QWidget* parent = nullptr);

    // Loads every slot from folder + base name + its suffix + ".png", ".jpg" or ".gif", tried
    // in that order, so the last one found stays. A missing file leaves its slot empty.
    void loadImages(const vell::VLString& folder, const vell::VLString& baseName);
    // The caption strip: its text, its height and its font. The button is at least as wide
    // as the caption, so a caption is never cut.
    void setCaption(const vell::VLString& caption, int height, const GFont& font);
    const vell::VLString& caption() const noexcept { return m_caption; }
    const GFont& captionFont() const noexcept { return m_captionFont; }
    void setSelected(bool selected);
    bool isSelected() const noexcept { return m_selected; }
    bool isHovered() const noexcept { return m_hover; }

    // The slot the button's state draws (the normal image stands in for an empty one).
    int chosenSlot() const;
    const XImage& image(int slot) const { return m_images[std::size_t(slot)]; }
    QSize imageSize() const noexcept { return m_imageSize; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void setHover(bool hover);

    std::array<XImage, kSlotCount> m_images;
    QSize m_imageSize{0, 0};
    int m_captionHeight = 0;
    int m_captionWidth = 0;
    vell::VLString m_caption;
    GFont m_captionFont;
    std::array<DWORD, kSlotCount> m_textColors{};
    bool m_hover = false;
    bool m_selected = false;
};

} // namespace versewright

#endif
