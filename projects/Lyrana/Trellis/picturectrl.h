/* CPictureCtrl: a static that shows a CPicture aligned, stretched, fitted or at its own size,
 * by its display mode or, where the mode says nothing, by its style word; the area the
 * picture leaves free shows the button-face colour. UI thread only. */
#ifndef TRELLIS_PICTURECTRL_H
#define TRELLIS_PICTURECTRL_H

#include <QWidget>

#include <Trellis/picture.h>
#include <Trellis/staticstyle.h>

class QByteArray;
class QIODevice;

// Display mode bits.
inline constexpr int PICTURE_LEFT = 0x1;
inline constexpr int PICTURE_HCENTER = 0x2;
inline constexpr int PICTURE_RIGHT = 0x4;
inline constexpr int PICTURE_TOP = 0x10;
inline constexpr int PICTURE_VCENTER = 0x20;
inline constexpr int PICTURE_BOTTOM = 0x40;
inline constexpr int PICTURE_STRETCH = 0x100;
inline constexpr int PICTURE_KEEP_ASPECT = 0x200; // with PICTURE_STRETCH
inline constexpr int PICTURE_ACTUAL_SIZE = 0x400;
inline constexpr int PICTURE_FIT_WIDTH = 0x800;   // with PICTURE_STRETCH and PICTURE_KEEP_ASPECT
inline constexpr int PICTURE_FIT_HEIGHT = 0x1000; // the same, unless PICTURE_FIT_WIDTH

class CPictureCtrl : public QWidget {
public:
    explicit CPictureCtrl(QWidget* parent = nullptr);
    ~CPictureCtrl() override;

    /* Each load repaints and returns what CPicture's load returns; a picture that cannot be
     * loaded leaves the control empty. */
    BOOL LoadImageW(UINT resourceId);
    BOOL LoadImageW(const vell::VLString& path);
    BOOL LoadImageW(QIODevice& stream);
    BOOL LoadImageW(const QByteArray& bytes);
    BOOL LoadImageW(const QImage& bitmap);
    CPicture& GetPicture() noexcept { return m_picture; }
    /* The picture's own size; (0, 0) when empty. */
    CSize GetImageActualSize() const { return m_picture.GetImageSize(); }
    int GetDisplayMode() const noexcept { return m_mode; }
    void SetDisplayMode(int mode);
    DWORD GetStyle() const noexcept { return m_style; }
    void ModifyStyle(DWORD remove, DWORD add);

    /* Where a picture of size picture goes in client by the mode and style. */
    static CRect displayRect(const CRect& client, CSize picture, int mode, DWORD style);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    BOOL loaded(BOOL result);

    CPicture m_picture;
    int m_mode = 0;
    DWORD m_style = 0;
};

#endif
