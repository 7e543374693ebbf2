/* EditChordDialog: edits one chord as text ("Chord:" and an edit field holding the chord's
 * name). OK parses the text into the chord again, keeping its place in the line; Cancel leaves
 * the chord as it was. Window thread. */
#ifndef CANTICA_UI_EDITCHORDDIALOG_H
#define CANTICA_UI_EDITCHORDDIALOG_H

#include <Cantica/songchord.h>

#include <QDialog>

class QDialogButtonBox;
class QLineEdit;

namespace cantica {

class EditChordDialog : public QDialog {
public:
    // The chord must outlive the dialog.
    explicit EditChordDialog(SongChord& chord, QWidget* parent = nullptr);
    ~EditChordDialog() override;

    // The text as edited so far.
    vell::VLString chordText() const;
    QLineEdit* chordEdit() const noexcept { return m_edit; }
    QDialogButtonBox* buttons() const noexcept { return m_buttons; }

    // Parses the field's text into the chord, then closes with OK.
    void accept() override;

private:
    SongChord& m_chord;
    QLineEdit* m_edit = nullptr; // children of the dialog
    QDialogButtonBox* m_buttons = nullptr;
};

} // namespace cantica

#endif
