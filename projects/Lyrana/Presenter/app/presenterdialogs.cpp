// The dialog seam's two forms: the base that cancels everything, and the toolkit's dialogs.
#include <Presenter/app/presenterdialogs.h>

#include <Presenter/dialogs/alertdialog.h>
#include <Presenter/dialogs/backgrounddialog.h>
#include <Presenter/dialogs/edittextdialog.h>
#include <Presenter/dialogs/optionswizard.h>
#include <Presenter/models/filetypes.h>

#include <BeamcoreUi/beamcore.h>
#include <Trellis/htmlmessagebox.h>
#include <Trellis/qtext.h>
#include <Trellis/trellisbase.h>

#include <desktop/wintypes.h>

#include <QFileDialog>

namespace presenter {

// Answers the application's dialog requests, either with a fixed refusal that leaves the arguments
// alone or by running a real dialog. Alert and background work on a local settings struct and copy
// it back only after acceptance, so a cancelled dialog leaves the caller's struct as it was. The
// transition, font, image and text item dialogs receive the caller's object itself, which is why
// callers pass a copy and apply it only on true.
void PresenterDialogs::showMessage(const vell::VLString&, unsigned, QWidget*) {}

// A caller that acts only on a positive answer therefore does nothing under the base class.
int PresenterDialogs::askQuestion(const vell::VLString&, const vell::VLString&, unsigned, QWidget*)
{
    return IDCANCEL;
}

bool PresenterDialogs::alert(AlertRequest&, QWidget*) { return false; }
bool PresenterDialogs::background(BackgroundChoice&, QWidget*) { return false; }
bool PresenterDialogs::options(QWidget*) { return false; }
bool PresenterDialogs::editTextItem(PlaylistItem&, QWidget*) { return false; }

bool PresenterDialogs::selectFromList(const vell::VLString&, const vell::VLStringArray&, const vell::VLStringArray&,
                                      int&, QWidget*)
{
    return false;
}

bool PresenterDialogs::editTransition(DisplayTransition&, QWidget*) { return false; }
bool PresenterDialogs::editFont(DisplayFont&, QWidget*) { return false; }
bool PresenterDialogs::selectImage(vell::VLString&, QWidget*) { return false; }
bool PresenterDialogs::choosePicture(vell::VLString&, QWidget*) { return false; }

void DesktopDialogs::showMessage(const vell::VLString& text, unsigned style, QWidget* parent)
{
    HtmlMessageBox(text, style, 0, 10.0, parent);
}

// The caption is not passed on to the message box. The box's result id is returned unchanged, for
// the caller to compare with the ids of the buttons it asked for.
int DesktopDialogs::askQuestion(const vell::VLString& text, const vell::VLString&, unsigned style, QWidget* parent)
{
    return HtmlMessageBox(text, style, 0, 10.0, parent);
}

// The request only carries values out: the dialog starts from a fresh AlertSettings, not from the
// request's text and seconds. The seconds stay as typed; Presenter::alertMilliseconds checks them
// later.
bool DesktopDialogs::alert(AlertRequest& request, QWidget* parent)
{
    AlertSettings settings;
    if (!runAlertDialog(parent, settings))
        return false;
    request.text = settings.text;
    request.seconds = settings.secondsText;
    return true;
}

bool DesktopDialogs::background(BackgroundChoice& choice, QWidget* parent)
{
    // The choice's 0 none (the default), 1 colour and 2 image are the dialog's styles.
    BackgroundSettings settings;
    settings.style = choice.choice;
    // kNoColor is a marker, not a colour to show, so the dialog gets 0 in its place. The way back
    // does not restore the marker, so callers must go by choice.choice and read the colour only
    // when it is 1, as ScopeCommands::setBackground does.
    settings.colour = choice.color == kNoColor ? 0 : uint32_t(choice.color);
    settings.imagePath = choice.imageFile;
    settings.imageMode = choice.mode;
    if (!runBackgroundDialog(parent, settings, choice.allowDefault))
        return false;
    choice.choice = settings.style;
    choice.color = Color(settings.colour);
    choice.imageFile = settings.imagePath;
    choice.mode = settings.imageMode;
    return true;
}

bool DesktopDialogs::options(QWidget* parent)
{
    return runOptionsWizard(parent, m_store);
}

bool DesktopDialogs::editTextItem(PlaylistItem& item, QWidget* parent)
{
    return runEditTextItemDialog(parent, item);
}

// index is read only after the chooser has returned IDOK. An OK with no row chosen, leaving index
// negative, counts as cancelled, so true guarantees an index of at least 0.
bool DesktopDialogs::selectFromList(const vell::VLString& title, const vell::VLStringArray& columns,
                                    const vell::VLStringArray& rows, int& index, QWidget* parent)
{
    // The rows carry no separator of their own: each is one column.
    return theTrellisBase.dlgSelectByList(title, columns, rows, vell::VLString("\t"), index, parent) == IDOK &&
           index >= 0;
}

bool DesktopDialogs::editTransition(DisplayTransition& transition, QWidget* parent)
{
    return theBeamcore.dlgEditTransition(transition, parent) == BEAMCORE_IDOK;
}

bool DesktopDialogs::editFont(DisplayFont& font, QWidget* parent)
{
    return theBeamcore.dlgEditFont(font, 2, parent) == BEAMCORE_IDOK;
}

bool DesktopDialogs::selectImage(vell::VLString& file, QWidget* parent)
{
    return theBeamcore.dlgSelectImage(file, parent) == BEAMCORE_IDOK;
}

// The incoming value of file is not used as a starting place; it is overwritten only when a
// picture is chosen.
bool DesktopDialogs::choosePicture(vell::VLString& file, QWidget* parent)
{
    const QString chosen = QFileDialog::getOpenFileName(
        parent, QString(), QString(), trellis::toQString(pictureFileFilter()));
    // Qt returns a null string when the user cancels, and isEmpty covers that.
    if (chosen.isEmpty())
        return false;
    file = trellis::toVLString(chosen);
    return true;
}

} // namespace presenter
