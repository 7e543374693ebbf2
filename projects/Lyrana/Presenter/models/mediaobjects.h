// The display objects of media, slide shows and web pages, and their one-command kinds.
#ifndef PRESENTER_MODELS_MEDIAOBJECTS_H
#define PRESENTER_MODELS_MEDIAOBJECTS_H

#include <Presenter/models/displayobject.h>

#include <utility>
#include <vector>

namespace presenter {

// A file opened on the projector and driven by a row of control buttons: media or a slide
// show. A click on a button stores its command as pending; the live view then sends the
// object, and the command goes out with it (on the snapshot; the item's object keeps it until
// the next click).
class ControlBarDisplayObject : public DisplayObject {
public:
    static constexpr int kBarHeight = 20;

    // Window thread: the bar with its buttons; no height in the selected-item view.
    int draw(IPresenter& app, int view, XDC& dc, const CRect& rect, Color text, Color background) override;
    // Window thread: the first button under point gives the pending command (disabled buttons
    // none); true (swallowed) when no command was stored.
    bool click(const CPoint& point) override;
    bool preview(ProjectorDisplay& display, int32_t filter) const override;

    const vell::VLString& path() const noexcept { return m_path; }
    const CachedImageRef& icon() const noexcept { return m_icon; }
    int32_t iconMode() const noexcept { return m_iconMode; }
    int pendingCommand() const noexcept { return m_pending; }
    // The buttons last drawn: rectangle and picture number, in order.
    const std::vector<std::pair<CRect, int>>& buttons() const noexcept { return m_buttons; }

protected:
    ControlBarDisplayObject(int kind, std::weak_ptr<PlaylistItem> owner, const vell::VLString& path, CachedImageRef icon,
                            const DisplayTransition* given);
    void forgetPending() override { m_pending = 0; }
    // The picture numbers of the row, 0 for a gap, by the application's state.
    virtual std::vector<int> buttonImages(const IPresenter& app) const = 0;
    // The command of a picture number; 0 for none.
    virtual int commandFor(int imageId) const = 0;
    // Opens the file unless the connection shows it already, then clears the display around
    // it; the result of the opening chain (true when nothing had to be opened).
    bool openUnlessShown(cantica::DisplayConnection& connection, bool (*open)(cantica::DisplayConnection&,
                                                                             const vell::VLString&)) const;

private:
    vell::VLString m_path;
    CachedImageRef m_icon;
    int32_t m_iconMode = 1;
    std::vector<std::pair<CRect, int>> m_buttons;
    int m_pending = 0;
};

// Media commands: 1 play, 2 pause, 3 stop, 4 fast forward, 5 fast reverse, 6 next, 7 previous.
class MediaDisplayObject : public ControlBarDisplayObject {
public:
    MediaDisplayObject(std::weak_ptr<PlaylistItem> owner, const vell::VLString& path, CachedImageRef icon,
                       const DisplayTransition* given = nullptr)
        : ControlBarDisplayObject(kKindMedia, std::move(owner), path, std::move(icon), given)
    {
    }
    bool send(cantica::DisplayConnection& connection) const override;
    void record(ShownLayers& layers) const override;

protected:
    DisplayObject* clone() const override { return new MediaDisplayObject(*this); }
    std::vector<int> buttonImages(const IPresenter& app) const override;
    int commandFor(int imageId) const override;
};

// Slide-show commands: 1 open, 2 close, 3 next, 4 previous.
class PowerpointDisplayObject : public ControlBarDisplayObject {
public:
    PowerpointDisplayObject(std::weak_ptr<PlaylistItem> owner, const vell::VLString& path, CachedImageRef icon,
                            const DisplayTransition* given = nullptr)
        : ControlBarDisplayObject(kKindSlideShow, std::move(owner), path, std::move(icon), given)
    {
    }
    bool send(cantica::DisplayConnection& connection) const override;
    void record(ShownLayers& layers) const override;

protected:
    DisplayObject* clone() const override { return new PowerpointDisplayObject(*this); }
    std::vector<int> buttonImages(const IPresenter& app) const override;
    int commandFor(int imageId) const override;
};

// A web page, opened afresh on every send. icon is the web-page type icon.
class WebpageDisplayObject : public DisplayObject {
public:
    WebpageDisplayObject(std::weak_ptr<PlaylistItem> owner, const vell::VLString& url, CachedImageRef icon,
                         const DisplayTransition* given = nullptr);
    int draw(IPresenter& app, int view, XDC& dc, const CRect& rect, Color text, Color background) override;
    bool send(cantica::DisplayConnection& connection) const override;
    bool preview(ProjectorDisplay& display, int32_t filter) const override;
    void record(ShownLayers& layers) const override;
    const vell::VLString& url() const noexcept { return m_url; }

protected:
    DisplayObject* clone() const override { return new WebpageDisplayObject(*this); }

private:
    vell::VLString m_url;
    CachedImageRef m_icon;
};

// One media (kind 9), slide-show (11) or browser (13) command with its value.
class CommandDisplayObject : public DisplayObject {
public:
    CommandDisplayObject(int kind, int command, int value) : DisplayObject(kind, 0, nullptr), m_command(command), m_value(value) {}
    bool send(cantica::DisplayConnection& connection) const override;
    // A slide show or web page that closes takes its picture from the preview with it.
    bool preview(ProjectorDisplay& display, int32_t filter) const override;
    void record(ShownLayers& layers) const override;
    int command() const noexcept { return m_command; }
    int value() const noexcept { return m_value; }

protected:
    DisplayObject* clone() const override { return new CommandDisplayObject(*this); }

private:
    int m_command;
    int m_value;
};

} // namespace presenter

#endif
