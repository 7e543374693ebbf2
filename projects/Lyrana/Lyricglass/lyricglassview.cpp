// CLyricglassView: the song window's commands and their update rules.
#include "lyricglassview.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QPrintDialog>
#include <QPrinter>

#include <Cantica/songdisplayprofile.h>
#include <Trellis/qtext.h>

#include "commandids.h"
#include "lyricglassdoc.h"

namespace lyricglass {

namespace {

// Carries out the commands of one song window and tells the frame which of them are available.
// CMainFrame::runCommand asks commandState first and calls onCommand only for an enabled command,
// so the two must keep the same conditions. Profile, capo, bracket and column changes end in
// relayout, which redraws this view. Transposing and Refresh alter the song that all views of the
// document share, so they end in songChanged, which also reaches the others.
constexpr int kPrintTarget = cantica::SongDisplayProfile::kTargetPrint;

// Null for any other id; both callers ask only from within the cases of these three commands.
const char* profileNameOf(int id)
{
    switch (id) {
    case cmd::kWords:
        return "LyricglassWords";
    case cmd::kChords:
        return "LyricglassChords";
    case cmd::kLargePrint:
        return "LyricglassLargePrint";
    default:
        return nullptr;
    }
}

} // namespace

// The document is held by reference and must outlive the view. m_source is handed over in the body
// because it is not yet constructed while the base constructor runs.
CLyricglassView::CLyricglassView(LyricglassDoc& document, QWidget* parent)
    : SongDisplayView(parent), m_document(document), m_source(document.songDoc())
{
    setDocument(&m_source);
}

// The profile is selected before the base call, so that the first layout already uses it.
void CLyricglassView::OnInitialUpdate()
{
    selectProfile(vell::VLString("LyricglassWords"), kPrintTarget);
    SongDisplayView::OnInitialUpdate();
}

int CLyricglassView::capo()
{
    return getSettings().capoPosition();
}

// False without a profile too, so a caller that got true may use the profile without a null check.
bool CLyricglassView::showsChords() const
{
    return getProfile() && getProfile()->showChords();
}

void CLyricglassView::relayout()
{
    updateScreenLayout();
    viewport()->repaint();
}

void CLyricglassView::songChanged()
{
    // This view is laid out directly; passing itself as the sender below leaves the update to the
    // other views.
    relayout();
    m_document.UpdateAllViews(this, 0, nullptr);
}

int CLyricglassView::print(QPrinter& printer)
{
    // The name has to be set before printing starts, as the print job takes it at its beginning.
    QString title = trellis::toQString(m_document.songDoc().getSong()->info().title());
    if (title.isEmpty())
        title = m_document.GetTitle();
    printer.setDocName(title);
    return printSong(printer);
}

void CLyricglassView::copySongText() const
{
    // Unicode text, so every script survives the copy.
    if (QClipboard* clipboard = QGuiApplication::clipboard())
        clipboard->setText(trellis::toQString(m_document.songDoc().getSong()->toString()));
}

// True means that the command belongs to the view, even when nothing changed, so it is not offered
// to the frame or the application. The conditions of commandState are tested again for callers
// that come here directly.
bool CLyricglassView::onCommand(int id)
{
    cantica::SongDisplayProfile* profile = getProfile();
    switch (id) {
    case cmd::kWords:
    case cmd::kChords:
    case cmd::kLargePrint:
        selectProfile(vell::VLString(profileNameOf(id)), kPrintTarget);
        relayout();
        return true;
    case cmd::kTransposeUp:
    case cmd::kTransposeDown:
        m_document.songDoc().song().transpose(id == cmd::kTransposeUp ? 1 : -1);
        songChanged();
        return true;
    case cmd::kCapoUp:
    case cmd::kCapoDown: {
        const int capo = this->capo() + (id == cmd::kCapoUp ? 1 : -1);
        // The new position is tested before it is stored: up from 10 gives 11 and down from 0
        // gives -1, and both leave the capo as it was.
        if (showsChords() && capo >= 0 && capo <= kMaxCapo) {
            getSettings().capoPosition(capo);
            relayout();
        }
        return true;
    }
    case cmd::kCapoBrackets:
        if (showsChords()) {
            profile->capoChordsInBrackets(!profile->capoChordsInBrackets());
            relayout();
        }
        return true;
    case cmd::kMultiColumn:
        if (profile) {
            profile->multiColumns(!profile->multiColumns());
            relayout();
        }
        return true;
    case cmd::kRefresh:
        m_document.songDoc().reload();
        songChanged();
        return true;
    case cmd::kCopySongText:
        copySongText();
        return true;
    case cmd::kFilePrint:
        if (m_printer) {
            // The dialog works on the shared printer itself, so the choices made here are still
            // there for the next print.
            QPrintDialog dialog(m_printer, this);
            if (dialog.exec() == QDialog::Accepted)
                print(*m_printer);
        } else {
            printWithDialog();
        }
        return true;
    case cmd::kFilePrintPreview:
        printPreview();
        return true;
    default:
        return false;
    }
}

// No value means that the command is not the view's, and the frame then decides about it; a
// disabled state means that it is the view's but not available now.
std::optional<CommandState> CLyricglassView::commandState(int id)
{
    const cantica::SongDisplayProfile* profile = getProfile();
    switch (id) {
    // The item of the profile in use is disabled, not checked: choosing it again would change
    // nothing.
    case cmd::kWords:
    case cmd::kChords:
    case cmd::kLargePrint:
        // The first profile of the name, whatever its targets, as the item's rule has it.
        return CommandState{cantica::SongDisplayProfile::getProfileByName(vell::VLString(profileNameOf(id)), 0)
                                != profile,
                            false};
    case cmd::kCapoUp:
        // The same limits as in onCommand: at capo 10 only down is left, at 0 only up.
        return CommandState{showsChords() && capo() < kMaxCapo, false};
    case cmd::kCapoDown:
        return CommandState{showsChords() && capo() > 0, false};
    case cmd::kCapoBrackets:
        return CommandState{showsChords(), profile && profile->capoChordsInBrackets()};
    case cmd::kMultiColumn:
        return CommandState{true, profile && profile->multiColumns()};
    case cmd::kTransposeUp:
    case cmd::kTransposeDown:
    case cmd::kRefresh:
    case cmd::kCopySongText:
    case cmd::kFilePrint:
    case cmd::kFilePrintPreview:
        return CommandState{};
    case cmd::kOhp:
    case cmd::kBassNotes:
        return CommandState{false, false};
    default:
        return std::nullopt;
    }
}

} // namespace lyricglass
