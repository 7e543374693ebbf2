// Stagemirror's options dialog.
#include <Stagemirror/optionsdialog.h>

#include <Cantica/song.h>
#include <Trellis/folderdialog.h>
#include <Trellis/qtext.h>

#include <QCheckBox>
#include <QFileDialog>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace stagemirror {

// Builds the auto-save form from a set of options and reads it back. The constructor lays out the
// controls, fills them and then connects them; updateControls follows the auto-save box, and
// browse puts a chosen folder into the edit field. Nothing is stored here: the caller runs the
// dialog and fetches values after it was accepted. The list of offered types sets the order of the
// combo box.
const std::vector<int>& OptionsDialog::offeredTypes()
{
    static const std::vector<int> types{1, 3, 4, 2};
    return types;
}

// The widgets are created without a parent; adding them to layouts that end up in this dialog
// makes it their owner, so the raw pointers need no delete.
OptionsDialog::OptionsDialog(const AutoSaveOptions& options, QWidget* parent)
    : QDialog(parent), m_autoSave(new QCheckBox(tr("Enable auto-saving of song files"))), m_folder(new QLineEdit),
      m_browse(new QPushButton(QStringLiteral("..."))), m_type(new QComboBox),
      m_keep(new QCheckBox(tr("Keep auto-save files (no delete on close)")))
{
    setWindowTitle(tr("Options"));
    auto* group = new QGroupBox(tr("Autosave"));
    auto* folderRow = new QHBoxLayout;
    folderRow->addWidget(m_folder);
    folderRow->addWidget(m_browse);
    auto* form = new QFormLayout;
    form->addRow(m_autoSave);
    form->addRow(tr("Folder for autosave files:"), folderRow);
    form->addRow(tr("Autosave File Type:"), m_type);
    form->addRow(m_keep);
    group->setLayout(form);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addWidget(buttons);

    // Stays 0 when the stored type is not offered, which selects type 1. A stored type 4 is found
    // at index 2.
    int selected = 0;
    for (size_t i = 0; i < offeredTypes().size(); ++i) {
        const int type = offeredTypes()[i];
        // The type number is attached to the entry, since its position in the list says nothing
        // about it.
        m_type->addItem(trellis::toQString(cantica::Song::getFileTypeName(type)), type);
        if (type == options.fileType)
            selected = int(i);
    }
    m_type->setCurrentIndex(selected);
    m_autoSave->setChecked(options.autoSave);
    m_folder->setText(trellis::toQString(options.folder));
    m_keep->setChecked(options.keepFiles);
    // Called directly because the toggled signal is not connected yet when the box is set above.
    updateControls();

    connect(m_autoSave, &QCheckBox::toggled, this, [this] { updateControls(); });
    connect(m_browse, &QPushButton::clicked, this, [this] { browse(); });
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

// Disabled controls are read as well, so switching auto-save off does not lose the folder, the
// type or the keep choice.
AutoSaveOptions OptionsDialog::values() const
{
    AutoSaveOptions options;
    options.autoSave = m_autoSave->isChecked();
    options.folder = trellis::toVLString(m_folder->text());
    options.fileType = m_type->currentData().toInt();
    options.keepFiles = m_keep->isChecked();
    return options;
}

void OptionsDialog::updateControls()
{
    const bool on = m_autoSave->isChecked();
    for (QWidget* control : {static_cast<QWidget*>(m_folder), static_cast<QWidget*>(m_browse),
                             static_cast<QWidget*>(m_type), static_cast<QWidget*>(m_keep)})
        control->setEnabled(on);
}

void OptionsDialog::browse()
{
    CFolderDialog dialog(tr("Select Folder"), m_folder->text(), this);
    // Cancel leaves the folder text as it was.
    if (dialog.DoModal() == IDOK)
        m_folder->setText(dialog.GetFolderPath());
}

} // namespace stagemirror
