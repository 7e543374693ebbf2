// DisplayConnection: the Presenter's connection to one projector display, the projector command
// client extended with the foreground and background images last sent there (kept alive in the
// process's image cache, one reference each) and the name of the media file shown there.
#ifndef CANTICA_UI_DISPLAYCONNECTION_H
#define CANTICA_UI_DISPLAYCONNECTION_H

#include <Beamlink/beamlink.h>

#include <Trellis/cachedimage.h>

#include <vellrt/vlstring.h>

namespace cantica {

// Threads: adds no lock of its own. connect and disconnect take the client's object lock; the
// owner holds that lock around every other use. The image and media members are changed only
// by the one thread that sends to the display.
class DisplayConnection : public Beamlink {
public:
    // Not connected, no images, foreground mode 1, background mode 0, no media file.
    DisplayConnection() = default;
    // Copies the client (never its connection), both images (one more cache reference each),
    // both modes and the media file; an assigned connection first gives back its own images.
    DisplayConnection(const DisplayConnection& other);
    DisplayConnection& operator=(const DisplayConnection& other);
    // Gives back the background and then the foreground image, then closes the client.
    ~DisplayConnection() override;

    // Disconnects first when connected (so connecting again renews the connection), connects,
    // and on success gives back both images kept (their modes stay) and fetches the display's
    // status at once. Returns isConnected().
    bool connect(const vell::VLString& host, int32_t port) override;
    // Fetches the status; on success copies it out. Returns whether the fetch succeeded.
    bool getStatus(DisplayStatus& status);

    // Sends image (null clears it) with mode. While disconnected: false and nothing changes.
    // Otherwise the image kept so far is given back, a non-null image is kept with its mode
    // (a null one keeps the old mode), and the result is that of the send: after a failed
    // send the new image and mode are kept all the same. A loaded image goes as the bytes it
    // was prepared as (CachedImage::preparedBytes), which is what the previews show, whether
    // or not its file is still there; one that did not load shows nothing, and clears the picture.
    // A picture that could not be sent at all is noted (takeUnsentPicture).
    bool setBackgroundImage(const CachedImageRef& image, int mode, const DisplayTransition* transition = nullptr);
    bool setForegroundImage(const CachedImageRef& image, int mode, const DisplayTransition* transition = nullptr);

    const CachedImageRef& getBackgroundImage() const noexcept { return m_backgroundImage; }
    const CachedImageRef& getForegroundImage() const noexcept { return m_foregroundImage; }
    int getBackgroundImageMode() const noexcept { return m_backgroundImageMode; }
    int getForegroundImageMode() const noexcept { return m_foregroundImageMode; }

    // A refusal: reply field 2 of a command the projector did not apply because it is not
    // allowed, could not be stored or has no component to show it (beamcore::RequestOutcome),
    // with the projector's reason when it gave one (lastOutcomeReason).
    struct Refusal {
        int32_t outcome = beamcore::OUTCOME_APPLIED;
        vell::VLString reason;
    };
    // Notes the last command's refusal unless one was noted since the last take. A sender notes
    // it after each command whose refusal the operator must hear of, also in the middle of an
    // item of several commands.
    void noteRefusal();
    // The refusal noted (outcome beamcore::OUTCOME_APPLIED when none), which is then forgotten.
    Refusal takeRefusal() noexcept;

    // A picture that never left this process: nothing of its request was sent, so the failed
    // send says nothing of the connection. why: VL_STATUS_NOT_FOUND (its file is not there or
    // cannot be read) or VL_STATUS_TOO_LARGE (more than one request may carry).
    struct UnsentPicture {
        vell::VLString file;
        vl_status why = VL_STATUS_SUCCESS;
    };
    // The first picture not sent since the last take (why VL_STATUS_SUCCESS when none), which
    // is then forgotten.
    UnsentPicture takeUnsentPicture() noexcept;

    // The pictures the display keeps as far as this connection knows: the last sent of each
    // kind, with its mode.
    struct KeptImages {
        CachedImageRef foreground;
        int foregroundMode = 1;
        CachedImageRef background;
        int backgroundMode = 0;
    };
    KeptImages keptImages() const;
    // Sends nothing: takes back what sends assumed when the display did not apply them (it
    // refused the request, or could not store a picture and kept the one it had).
    void restoreKeptImages(const KeptImages& images);

    // The media file shown on the display; setting it sends nothing.
    const vell::VLString& getMediaFile() const noexcept { return m_mediaFile; }
    void setMediaFile(const vell::VLString& file) { m_mediaFile = file; }

private:
    void releaseImages();
    bool sendImage(CachedImageRef& kept, int& keptMode, const CachedImageRef& image, int mode,
                   const DisplayTransition* transition, bool background);

    CachedImageRef m_foregroundImage;
    CachedImageRef m_backgroundImage;
    int m_foregroundImageMode = 1;
    int m_backgroundImageMode = 0;
    vell::VLString m_mediaFile;
    Refusal m_refusal;
    UnsentPicture m_unsent;
};

} // namespace cantica

#endif
