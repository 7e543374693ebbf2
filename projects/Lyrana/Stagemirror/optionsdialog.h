/* OptionsDialog: Stagemirror's auto-save options (switch, folder, file type, keep files). The
 * folder, type and keep controls are enabled only while auto-save is ticked; OK hands the
 * values back, Cancel nothing. Window thread. */
#ifndef STAGEMIRROR_OPTIONSDIALOG_H
#define STAGEMIRROR_OPTIONSDIALOG_H

#include <Stagemirror/autosaver.h>

#include <QDialog>

#include <vector>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;

namespace stagemirror {

class OptionsDialog : public QDialog {
public:
    OptionsDialog(const AutoSaveOptions& options, QWidget* parent = nullptr);

    // The file types offered, in the list's order.
    static const std::vector<int>& offeredTypes();
    // The values the controls show.
    AutoSaveOptions values() const;
    // Enables the dependent controls from the auto-save box.
    void updateControls();

    QCheckBox* autoSaveBox() const { return m_autoSave; }
    QLineEdit* folderEdit() const { return m_folder; }
    QComboBox* typeBox() const { return m_type; }
    QCheckBox* keepBox() const { return m_keep; }
    QPushButton* browseButton() const { return m_browse; }

private:
    void browse();

    QCheckBox* m_autoSave;
    QLineEdit* m_folder;
    QPushButton* m_browse;
    QComboBox* m_type;
    QCheckBox* m_keep;
};

} // namespace stagemirror

#endif
