// The display objects of texts and pictures: a text section, an image or the logo, black,
// cleared text and an alert.
#ifndef PRESENTER_MODELS_TEXTOBJECTS_H
#define PRESENTER_MODELS_TEXTOBJECTS_H

#include <Presenter/models/displayobject.h>

namespace presenter {

// One text section of a song, bible passage or free text, in the format of its text type
// (kFormatSong, kFormatBible or kFormatText).
class TextDisplayObject : public DisplayObject {
public:
    TextDisplayObject(std::weak_ptr<PlaylistItem> owner, int formatIndex, const vell::VLString& body,
                      const vell::VLString& header, const vell::VLString& footer,
                      const DisplayTransition* given = nullptr);

    int draw(IPresenter& app, int view, XDC& dc, const CRect& rect, Color text, Color background) override;
    bool send(cantica::DisplayConnection& connection) const override;
    bool preview(ProjectorDisplay& display, int32_t filter) const override;
    void record(ShownLayers& layers) const override;

    const vell::VLString& body() const noexcept { return m_body; }
    const vell::VLString& header() const noexcept { return m_header; }
    const vell::VLString& footer() const noexcept { return m_footer; }
    bool hasOwnFont() const noexcept { return m_hasOwnFont; }
    const DisplayFont& ownFont() const noexcept { return m_ownFont; }
    void setOwnFont(const DisplayFont& font);
    void clearOwnFont() noexcept { m_hasOwnFont = false; }

protected:
    DisplayObject* clone() const override { return new TextDisplayObject(*this); }
    EffectiveFormat resolve(const DisplayConfig& config) const override;

private:
    vell::VLString m_body;
    vell::VLString m_header;
    vell::VLString m_footer;
    bool m_hasOwnFont = false;
    DisplayFont m_ownFont;
};

// An image (image format index 0, format kFormatImage) or the logo (1, kFormatLogo).
class ImageDisplayObject : public DisplayObject {
public:
    ImageDisplayObject(std::weak_ptr<PlaylistItem> owner, int imageFormatIndex, CachedImageRef image,
                       const DisplayTransition* given = nullptr);

    int draw(IPresenter& app, int view, XDC& dc, const CRect& rect, Color text, Color background) override;
    bool send(cantica::DisplayConnection& connection) const override;
    bool preview(ProjectorDisplay& display, int32_t filter) const override;
    void record(ShownLayers& layers) const override;

    const CachedImageRef& image() const noexcept { return m_image; }
    const vell::VLString& fileName() const noexcept { return m_fileName; }
    int32_t displayMode() const noexcept { return m_displayMode; }
    void setDisplayMode(int32_t mode) noexcept { m_displayMode = mode; }

protected:
    DisplayObject* clone() const override { return new ImageDisplayObject(*this); }

private:
    CachedImageRef m_image;
    vell::VLString m_fileName;
    int32_t m_displayMode = 1;
};

class BlackDisplayObject : public DisplayObject {
public:
    explicit BlackDisplayObject(const DisplayTransition* given = nullptr) : DisplayObject(kKindBlack, 0, given) {}
    bool send(cantica::DisplayConnection& connection) const override;
    bool preview(ProjectorDisplay& display, int32_t filter) const override;
    void record(ShownLayers& layers) const override;

protected:
    DisplayObject* clone() const override { return new BlackDisplayObject(*this); }
};

class NoTextDisplayObject : public DisplayObject {
public:
    explicit NoTextDisplayObject(const DisplayTransition* given = nullptr) : DisplayObject(kKindNoText, 0, given) {}
    bool send(cantica::DisplayConnection& connection) const override;
    bool preview(ProjectorDisplay& display, int32_t filter) const override;
    // The texts go and the page stays; the empty texts end black.
    void record(ShownLayers& layers) const override;

protected:
    DisplayObject* clone() const override { return new NoTextDisplayObject(*this); }
};

class AlertDisplayObject : public DisplayObject {
public:
    AlertDisplayObject(const vell::VLString& text, int32_t displayMs, const DisplayTransition* given = nullptr)
        : DisplayObject(kKindAlert, 0, given), m_text(text), m_displayMs(displayMs)
    {
    }
    // Not recorded: it goes by itself, and a display that was away does not get it again.
    bool send(cantica::DisplayConnection& connection) const override;
    // The alert strip shows the text (a projector takes it away after the display time).
    bool preview(ProjectorDisplay& display, int32_t filter) const override;
    const vell::VLString& text() const noexcept { return m_text; }
    int32_t displayMs() const noexcept { return m_displayMs; }

protected:
    DisplayObject* clone() const override { return new AlertDisplayObject(*this); }

private:
    vell::VLString m_text;
    int32_t m_displayMs;
};

} // namespace presenter

#endif
