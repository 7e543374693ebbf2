// SetupWizardFolders: the controls, defaults, checks and settings of the "Data Folders" page.
#include "setupwizardfolders.h"

#include <QCheckBox>
#include <QDir>
#include <QFileDialog>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardPaths>
#include <QVBoxLayout>

#include <Trellis/dataexchange.h>
#include <Trellis/folderdialog.h>
#include <Trellis/qtext.h>
#include <vellrt/vlregistry.h>

#include <SetupShell/setupstore.h>

using vell::VLString;

// Builds the folder page from a table of settings and control ids, and moves the values between
// store, members and controls. LoadData fills the members from the store, exchangeControls carries
// them to the controls and back, and SaveData writes them out. Edits and clicks read the controls
// back at once without checks; DoDataExchange adds the checks when it saves. kOverrides, m_folders
// and m_useFolder share one index, the Override enum, so their orders must change together.
const SetupWizardFolders::FolderControl SetupWizardFolders::kMainFolder = {"UserDataDir", 0, 1514, 1526,
                                                                            "Main data folder:"};

// In the order of the page's members; the ids are those of the page's dialog.
const std::array<SetupWizardFolders::FolderControl, SetupWizardFolders::kOverrideCount> SetupWizardFolders::kOverrides = {{
    {"SongDatabaseDir", 1542, 1515, 1527, "Song Database Folder:"},
    {"BibleDatabaseDir", 1544, 1517, 1529, "Bible Database Folder:"},
    {"ImageDatabaseDir", 1543, 1516, 1528, "Image Database Folder:"},
    {"MediaDatabaseDir", 1546, 1519, 1531, "Media Database Folder:"},
    {"LogFilesDir", 1547, 1520, 1532, "Log Files Folder:"},
    {"DisplayProfilesDir", 1545, 1518, 1530, "Display Profiles Folder:"},
}};

namespace {

constexpr int kUserHive = VL_REGISTRY_HIVE_USER;

// The rows of the dialog, top to bottom, as indices into the overrides.
constexpr int kDialogOrder[] = {SetupWizardFolders::SongDatabase, SetupWizardFolders::ImageDatabase,
                                SetupWizardFolders::BibleDatabase, SetupWizardFolders::DisplayProfiles,
                                SetupWizardFolders::MediaDatabase, SetupWizardFolders::LogFiles};

// The page owns the button as its Qt parent. The id links it to the table: the constructor passes
// it to onButton, and updateEnabledStates finds the button by it.
QPushButton* browseButton(QWidget* page, int id)
{
    auto* button = new QPushButton(QStringLiteral("..."), page);
    SetControlId(button, id);
    button->setMaximumWidth(32);
    return button;
}

// The id must be the table's editId, since the data exchange and GetDlgItem look the edit up by
// it.
QLineEdit* folderEdit(QWidget* page, int id)
{
    auto* edit = new QLineEdit(page);
    SetControlId(edit, id);
    edit->setMinimumWidth(320);
    return edit;
}

// An empty folder counts as not absolute. That refuses an empty main folder, while the override
// check has to let empty texts through by itself.
bool isAbsoluteFolder(const VLString& folder)
{
    return !folder.isEmpty() && QDir::isAbsolutePath(trellis::toQString(folder));
}

} // namespace

SetupWizardFolders::SetupWizardFolders(CGenericPropertySheet* sheet, SetupStore& store)
    : CGenericPropertyPage(sheet, 801), m_store(store)
{
    SetCaption(VLString("Data Folders"));
    auto* layout = new QVBoxLayout(this);
    auto* intro = new QLabel(QStringLiteral("These entries specify the folders where data is stored. All folders are "
                                            "automatically created as sub folder of the main data folder unless "
                                            "overrides are specified."),
                             this);
    intro->setWordWrap(true);
    layout->addWidget(intro);

    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(QString::fromUtf8(kMainFolder.label), this), 0, 0);
    grid->addWidget(folderEdit(this, kMainFolder.editId), 0, 1);
    grid->addWidget(browseButton(this, kMainFolder.browseId), 0, 2);
    int row = 1;
    for (int index : kDialogOrder) {
        // The rows follow the dialog, not the table: row 2 shows index 2 (images) and row 3 index
        // 1 (bibles). The ids come from the table entry, so the row number matters only for the
        // layout.
        const FolderControl& control = kOverrides[size_t(index)];
        auto* check = new QCheckBox(QString::fromUtf8(control.label), this);
        SetControlId(check, control.checkId);
        grid->addWidget(check, row, 0);
        grid->addWidget(folderEdit(this, control.editId), row, 1);
        grid->addWidget(browseButton(this, control.browseId), row, 2);
        ++row;
    }
    layout->addLayout(grid);
    auto* note = new QLabel(QStringLiteral("NOTE: CHANGES TAKE EFFECT ONLY AFTER THE RUNNING PROGRAMS OF THE SUITE "
                                           "ARE RESTARTED."),
                            this);
    note->setWordWrap(true);
    layout->addWidget(note);
    layout->addStretch(1);

    // Has to come after the controls are made, as findChildren sees only those that exist.
    // textEdited reports typing but not setText, so filling the page does not count as an edit.
    for (QLineEdit* edit : findChildren<QLineEdit*>())
        connect(edit, &QLineEdit::textEdited, this, [this] { onEditChanged(); });
    // QAbstractButton covers the check boxes as well as the browse buttons, so both kinds end up
    // in onButton with their id.
    for (QAbstractButton* button : findChildren<QAbstractButton*>()) {
        const int id = GetControlId(button);
        connect(button, &QAbstractButton::clicked, this, [this, id] { onButton(id); });
    }
    // Returning false means no choice was made, and chosen is then left untouched.
    m_chooser = [](const QString& initial, QString& chosen) {
        CFolderDialog dialog(QStringLiteral("Select Folder"), initial, nullptr, BIF_RETURNONLYFSDIRS);
        if (dialog.DoModal() != IDOK)
            return false;
        chosen = dialog.GetFolderPath();
        return true;
    };
}

VLString SetupWizardFolders::defaultMainFolder()
{
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return trellis::toVLString(QDir(documents).filePath(QStringLiteral("Lyrana")));
}

void SetupWizardFolders::LoadData()
{
    m_mainFolder = m_store.readString(kMainFolder.valueName, defaultMainFolder(), kUserHive);
    for (size_t i = 0; i < kOverrides.size(); ++i) {
        m_folders[i] = m_store.readString(kOverrides[i].valueName, VLString(), kUserHive);
        // The tick is not stored on its own: a folder in the store means the override is used.
        m_useFolder[i] = m_folders[i].isEmpty() ? 0 : 1;
    }
}

void SetupWizardFolders::SaveData()
{
    m_store.writeString(kMainFolder.valueName, m_mainFolder, kUserHive);
    for (size_t i = 0; i < kOverrides.size(); ++i) {
        // An override that is unticked, or ticked without a folder, is removed from the store. The
        // next LoadData then finds no text and shows it unticked.
        if (m_useFolder[i] && !m_folders[i].isEmpty())
            m_store.writeString(kOverrides[i].valueName, m_folders[i], kUserHive);
        else
            m_store.removeValue(kOverrides[i].valueName, kUserHive);
    }
}

void SetupWizardFolders::exchangeControls(CDataExchange* dx)
{
    // Filling the controls can send signals; while this is set, onEditChanged returns at once and
    // does not read a half-filled page back into the members.
    m_exchanging = true;
    DDX_Text(dx, kMainFolder.editId, m_mainFolder);
    for (size_t i = 0; i < kOverrides.size(); ++i) {
        // The text of an unticked override is exchanged too, so ticking it again in the same
        // session brings the folder back.
        DDX_Text(dx, kOverrides[i].editId, m_folders[i]);
        DDX_Check(dx, kOverrides[i].checkId, m_useFolder[i]);
    }
    m_exchanging = false;
    // Runs last because it relies on m_useFolder, which the exchange may just have changed.
    updateEnabledStates();
}

void SetupWizardFolders::DoDataExchange(CDataExchange* dx)
{
    exchangeControls(dx);
    // Filling the controls needs no checks, so stored values that OK would refuse can still be
    // shown and corrected.
    if (!dx->m_bSaveAndValidate)
        return;
    // The suite makes its folders from these texts at every start: a relative one would land
    // wherever a program happens to be started.
    if (!isAbsoluteFolder(m_mainFolder)) {
        dx->PrepareEditCtrl(kMainFolder.editId);
        dx->Fail(QStringLiteral("Please enter the main data folder as a full path (starting with \"/\")."));
        return;
    }
    for (size_t i = 0; i < kOverrides.size(); ++i) {
        // Only a ticked override with a text is checked; SaveData drops the others, so what they
        // hold does no harm.
        if (m_useFolder[i] && !m_folders[i].isEmpty() && !isAbsoluteFolder(m_folders[i])) {
            dx->PrepareEditCtrl(kOverrides[i].editId);
            // The label becomes part of the sentence: "Song Database Folder:" loses its colon and
            // its capitals and reads "song database folder".
            dx->Fail(QStringLiteral("Please enter the %1 as a full path (starting with \"/\").")
                         .arg(QString::fromUtf8(kOverrides[i].label).chopped(1).toLower()));
            return;
        }
    }
}

void SetupWizardFolders::updateEnabledStates()
{
    for (size_t i = 0; i < kOverrides.size(); ++i) {
        const bool used = m_useFolder[i] != 0;
        // A control that is not found is skipped. The folder's edit and its browse button follow
        // the same tick.
        if (QWidget* edit = GetDlgItem(this, kOverrides[i].editId))
            edit->setEnabled(used);
        if (QWidget* browse = GetDlgItem(this, kOverrides[i].browseId))
            browse->setEnabled(used);
    }
}

// Reading the controls back must not validate: the user is still typing.
void SetupWizardFolders::onEditChanged()
{
    if (m_exchanging)
        return;
    CDataExchange dx(this, true);
    exchangeControls(&dx);
    SetModified(1);
}

void SetupWizardFolders::onButton(int id)
{
    // Reads the page first: the chooser then starts at the text just typed, a clicked check box
    // reaches m_useFolder, and the refill below does not bring back old values.
    onEditChanged();
    const auto browse = [&](VLString& folder) {
        QString chosen;
        // When the chooser is cancelled, the folder keeps its text.
        if (m_chooser && m_chooser(trellis::toQString(folder), chosen))
            folder = trellis::toVLString(chosen);
    };
    if (id == kMainFolder.browseId)
        browse(m_mainFolder);
    for (size_t i = 0; i < kOverrides.size(); ++i) {
        // A check box id matches no browseId, so for a tick the work is done by the read above.
        if (id == kOverrides[i].browseId)
            browse(m_folders[i]);
    }
    // Puts the chosen folder into its edit; until here only the member has it.
    UpdateData(false);
    SetModified(1);
}
