// The dialogs the application object opens, behind one small interface so that the program's
// logic runs without a screen in tests. The values travel in plain structs; every dialog edits
// a copy and the caller applies the result (presenterrules.h rule 4). The base answers every
// dialog with Cancel and shows nothing; DesktopDialogs opens the toolkit's dialogs.
// Window thread only.
#ifndef PRESENTER_APP_PRESENTERDIALOGS_H
#define PRESENTER_APP_PRESENTERDIALOGS_H

#include <Presenter/models/displayconfig.h>

#include <vellrt/vlstring.h>
#include <vellrt/vlstringarray.h>

#include <cstdint>

class QWidget;
namespace util {
class VLAppConfig;
}

namespace presenter {

class PlaylistItem;

// The alert dialog: the text to show and how long, as the operator typed it.
struct AlertRequest {
    vell::VLString text;
    vell::VLString seconds = vell::VLString("10");
};

// The background dialog: 0 none, 1 colour, 2 image; allowDefault offers "Use default
// background style" (items and sections, not formats).
struct BackgroundChoice {
    Color color = kNoColor;
    int32_t mode = 0;
    vell::VLString imageFile;
    int choice = 0;
    bool allowDefault = false;
};

class PresenterDialogs {
public:
    virtual ~PresenterDialogs() = default;

    // A message with message-box style bits (icon and buttons).
    virtual void showMessage(const vell::VLString& text, unsigned style, QWidget* parent);
    // A question; the message-box result id (IDCANCEL in the base).
    virtual int askQuestion(const vell::VLString& text, const vell::VLString& caption, unsigned style,
                            QWidget* parent);
    virtual bool alert(AlertRequest& request, QWidget* parent);
    virtual bool background(BackgroundChoice& choice, QWidget* parent);
    // The options sheet (it stores what it changes itself).
    virtual bool options(QWidget* parent);
    // The text item dialog on item, a copy the caller owns.
    virtual bool editTextItem(PlaylistItem& item, QWidget* parent);
    // A list of rows to pick one from; index is the chosen row on true.
    virtual bool selectFromList(const vell::VLString& title, const vell::VLStringArray& columns,
                                const vell::VLStringArray& rows, int& index, QWidget* parent);
    virtual bool editTransition(DisplayTransition& transition, QWidget* parent);
    virtual bool editFont(DisplayFont& font, QWidget* parent);
    // An existing image file (file holds the current one at first).
    virtual bool selectImage(vell::VLString& file, QWidget* parent);
    // A picture to add to the playlist.
    virtual bool choosePicture(vell::VLString& file, QWidget* parent);
};

// The toolkit's message box, list chooser, transition, font and image dialogs, the open-file
// dialog and the Presenter's own dialogs (dialogs/). store keeps the options sheet's values.
class DesktopDialogs : public PresenterDialogs {
public:
    explicit DesktopDialogs(util::VLAppConfig& store) : m_store(store) {}

    bool alert(AlertRequest& request, QWidget* parent) override;
    bool background(BackgroundChoice& choice, QWidget* parent) override;
    bool options(QWidget* parent) override;
    bool editTextItem(PlaylistItem& item, QWidget* parent) override;
    void showMessage(const vell::VLString& text, unsigned style, QWidget* parent) override;
    int askQuestion(const vell::VLString& text, const vell::VLString& caption, unsigned style,
                    QWidget* parent) override;
    bool selectFromList(const vell::VLString& title, const vell::VLStringArray& columns,
                        const vell::VLStringArray& rows, int& index, QWidget* parent) override;
    bool editTransition(DisplayTransition& transition, QWidget* parent) override;
    bool editFont(DisplayFont& font, QWidget* parent) override;
    bool selectImage(vell::VLString& file, QWidget* parent) override;
    bool choosePicture(vell::VLString& file, QWidget* parent) override;

private:
    util::VLAppConfig& m_store;
};

} // namespace presenter

#endif
