// ProfileView: the display profile rows and the commands that add, edit and remove profiles.
#include "profileview.h"

#include <Cantica/songdbfileentry.h>
#include <Cantica/songdisplayprofile.h>
#include <Cantica/unchangedfile.h>
#include <Trellis/htmlescape.h>
#include <Trellis/htmlmessagebox.h>
#include <vellrt/vlfile.h>

#include "profileentry.h"
#include "profilenaming.h"
#include "wizard/editprofilewizard.h"

using cantica::SongDisplayProfile;
using vell::VLString;

ProfileView::ProfileView(ListDisplayConfig& config, const util::VLAppConfig* appConfig, const VLString& profilesFolder)
    : ChildView(config, appConfig, false), m_profilesFolder(profilesFolder)
{
    m_wizard = [](SongDisplayProfile& profile, QWidget* parent) {
        EditProfileWizard wizard(&profile, parent);
        return wizard.DoModal();
    };
    m_messageBox = [](const VLString& text, UINT style) { return HtmlMessageBox(text, style, 0, 10.0); };
}

std::vector<std::unique_ptr<ListRow>> ProfileView::makeRows()
{
    std::vector<std::unique_ptr<ListRow>> rows;
    const int count = SongDisplayProfile::getProfileCount();
    for (int i = 0; i < count; ++i)
        rows.push_back(std::make_unique<ProfileEntry>(SongDisplayProfile::getProfile(i)));
    return rows;
}

int ProfileView::columnCount() const
{
    return ProfileEntry::kColumnCount;
}

VLString ProfileView::columnTitle(int column) const
{
    return ProfileEntry::getColumnTitle(column);
}

bool ProfileView::handleCommand(int id)
{
    switch (id) {
    case ID_PROFILE_ADD:
        onAdd();
        return true;
    case ID_PROFILE_EDIT:
        onEdit();
        return true;
    case ID_PROFILE_REMOVE:
        onRemove();
        return true;
    default:
        return false;
    }
}

void ProfileView::refreshAfterChange()
{
    rebuildRows();
    measureColumns();
    state().select(-1);
    if (hasWindow())
        invalidate();
}

void ProfileView::makeNewProfile(SongDisplayProfile& profile)
{
    profile.create("NewProfile", "New Profile", SongDisplayProfile::kTargetScreen | SongDisplayProfile::kTargetPrint,
                   0xF33, 18.0, 0.0, false, false, false);
}

namespace {

VLString saveFailure(const SongDisplayProfile& profile, const VLString& path, vl_status status)
{
    return VLString("<b>The profile \"") + htmlEscape(profile.name()) + VLString("\" could not be saved.</b><p>")
           + htmlEscape(path) + VLString("<br>") + htmlEscape(VLString(vl_status_getText(status)));
}

} // namespace

void ProfileView::onEdit()
{
    auto* row = static_cast<ProfileEntry*>(state().selectedRow());
    if (!row)
        return;
    SongDisplayProfile* profile = row->profile();
    const VLString path = profile->filename();
    // The file as the list read it or this program last wrote it: what the save may write over
    // unasked. Not the file as it is now: another program may have changed it since the list
    // was read, and the user never saw that version.
    cantica::SongFileStamp agreed = profile->fileStamp();
    if (m_wizard(*profile, widget()) != IDOK)
        return;
    // Checked at the write: another program may have saved the profile since the list was read,
    // while it was edited here, or while the question below was open (then it is asked again).
    for (cantica::SongFileStamp now = cantica::SongFileStamp::of(path); !cantica::isSameFile(agreed, now);
         now = cantica::SongFileStamp::of(path)) {
        const int answer = m_messageBox(
            VLString("<b>The profile \"") + htmlEscape(profile->name()) +
                VLString("\" was changed by another program since it was read or saved here.</b><p>") +
                htmlEscape(path) +
                VLString("<p>Yes: your changes replace the other version.<br>No: keep both: your changes become a "
                         "new profile, and the other version stays.<br>Cancel: save nothing."),
            MB_YESNOCANCEL | MB_ICONWARNING);
        if (answer == IDYES) {
            agreed = now;
        } else if (answer == IDNO) {
            keepBoth(*profile);
            return;
        } else {
            refreshAfterChange();
            return;
        }
    }
    const vl_status status = profile->save();
    if (status != VL_STATUS_SUCCESS)
        m_messageBox(saveFailure(*profile, profile->filename(), status), MB_OK | MB_ICONERROR);
    refreshAfterChange();
}

void ProfileView::keepBoth(SongDisplayProfile& profile)
{
    SongDisplayProfile mine = profile;
    const VLString path = profile.filename();
    // The list shows the other version again, as its file holds it.
    profile.loadFromFile(path);
    const auto paths = newProfilePaths(vell::VLFilename::getFolder(path), mine.name());
    const vl_status status = mine.saveToNewFile(paths);
    if (status != VL_STATUS_SUCCESS)
        m_messageBox(saveFailure(mine, paths(0), status), MB_OK | MB_ICONERROR);
    else
        SongDisplayProfile::addProfile(mine);
    refreshAfterChange();
}

void ProfileView::onAdd()
{
    SongDisplayProfile profile;
    makeNewProfile(profile);
    if (m_wizard(profile, widget()) != IDOK)
        return;
    const auto paths = newProfilePaths(m_profilesFolder, profile.name());
    const vl_status status = m_profilesFolder.isEmpty() ? VL_STATUS_NOT_FOUND : profile.saveToNewFile(paths);
    if (status != VL_STATUS_SUCCESS) {
        // A profile that is not on disk would be gone at the next start: it gets no row.
        m_messageBox(saveFailure(profile, paths(0), status), MB_OK | MB_ICONERROR);
        return;
    }
    SongDisplayProfile::addProfile(profile);
    refreshAfterChange();
}

void ProfileView::onRemove()
{
    auto* row = static_cast<ProfileEntry*>(state().selectedRow());
    if (!row)
        return;
    SongDisplayProfile* profile = row->profile();
    VLString question = "Delete the selected profile?";
    if (SongDisplayProfile::isProgramProfileName(profile->name()))
        question += VLString("<p>The program that uses \"") + htmlEscape(profile->name())
                    + VLString("\" makes this profile again the next time it starts.");
    if (m_messageBox(question, MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    // Checked at the removal: another program may have saved the profile since the list was read
    // or while the question was open, and the user never saw that version (asked again when it
    // changes while this question is open).
    const VLString path = profile->filename();
    cantica::SongFileStamp agreed = profile->fileStamp();
    for (cantica::SongFileStamp now = cantica::SongFileStamp::of(path);
         !path.isEmpty() && now.bytes >= 0 && !cantica::isSameFile(agreed, now); now = cantica::SongFileStamp::of(path)) {
        const int answer = m_messageBox(
            VLString("<b>The profile \"") + htmlEscape(profile->name()) +
                VLString("\" was changed by another program since it was read or saved here.</b><p>") +
                htmlEscape(path) + VLString("<p>Delete the other version all the same?"),
            MB_YESNO | MB_ICONWARNING);
        if (answer != IDYES) {
            // The list shows the other version, as its file holds it.
            profile->loadFromFile(path);
            refreshAfterChange();
            return;
        }
        agreed = now;
    }
    if (!SongDisplayProfile::removeProfile(profile)) {
        m_messageBox(VLString("<b>The profile \"") + htmlEscape(profile->name())
                         + VLString("\" could not be deleted.</b><p>") + htmlEscape(profile->filename()),
                     MB_OK | MB_ICONERROR);
        return;
    }
    // Removing from the list moves the profiles behind it: every row is made afresh.
    refreshAfterChange();
}
