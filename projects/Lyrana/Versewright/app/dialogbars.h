/* The five dialog bars of the editor's main frame, as tool bars: image buttons and push
 * buttons that send their command ids, and the singers and type combo boxes that follow the
 * cursor's section and line. Captions and texts are in the application's font, and push
 * buttons are as wide as their text, so that the bars fit the frame at its start size and stay
 * readable. Window thread. */
#ifndef VERSEWRIGHT_APP_DIALOGBARS_H
#define VERSEWRIGHT_APP_DIALOGBARS_H

#include <QToolBar>

#include <functional>
#include <map>

class QAbstractButton;
class QComboBox;

namespace versewright {

// Control ids of the combo boxes.
inline constexpr int kSectionSingersCombo = 1004;
inline constexpr int kLineSingersCombo = 1005;
inline constexpr int kSectionTypeCombo = 1009;

class DialogBar : public QToolBar {
public:
    // sendCommand receives the ids of the buttons; comboChanged the combo's id.
    DialogBar(const QString& name, std::function<void(int id)> sendCommand, std::function<void(int comboId)> comboChanged,
              QWidget* parent = nullptr);

    // An image button loaded from the resource folder (base name, "<base>-normal.png" ...)
    // with its caption under the image; the caption is also its tooltip.
    void addImageButton(int id, const QString& baseName, const QString& folder, const QString& caption);
    void addPushButton(int id, const QString& text);
    // A combo box of the texts, index 0 selected.
    QComboBox* addCombo(int id, const QStringList& items);
    void addLabel(const QString& text);

    QAbstractButton* button(int id) const;
    QComboBox* combo(int id) const;
    // The enabled and checked states of the buttons (a rule per id; ids without one stay).
    void updateButtons(const std::function<void(int id, QAbstractButton& button)>& rule);

private:
    std::function<void(int)> m_send;
    std::function<void(int)> m_comboChanged;
    std::map<int, QAbstractButton*> m_buttons;
    std::map<int, QComboBox*> m_combos;
};

} // namespace versewright

#endif
