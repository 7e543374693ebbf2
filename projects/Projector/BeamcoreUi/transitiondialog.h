/* TransitionDialog: the modal "Select Transition" dialog (no effect, or a fade of a duration
 * in milliseconds). It edits a copy and writes type and duration back only on OK; the
 * duration box is enabled only while "Fade" is chosen and keeps what was typed either way.
 * The GUI thread. */
#ifndef BEAMCOREUI_TRANSITIONDIALOG_H
#define BEAMCOREUI_TRANSITIONDIALOG_H

#include <QDialog>

#include <Beamcore/displaytransition.h>

class QLineEdit;
class QRadioButton;

class TransitionDialog : public QDialog {
    Q_OBJECT
public:
    // Durations the box accepts, in milliseconds.
    static constexpr int kMaxDurationMs = 600000;

    TransitionDialog(DisplayTransition& transition, QWidget* parent = nullptr);

public slots:
    void accept() override;

private:
    void refresh();

    DisplayTransition& m_transition;
    QRadioButton* m_none = nullptr;
    QRadioButton* m_fade = nullptr;
    QLineEdit* m_duration = nullptr;
};

#endif
