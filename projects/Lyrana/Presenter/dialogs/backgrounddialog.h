// The background dialog: the default background, a solid colour, or an image file with its
// mode (stretch, fit, tile). The controls follow the chosen style at once. Window thread.
#ifndef PRESENTER_DIALOGS_BACKGROUNDDIALOG_H
#define PRESENTER_DIALOGS_BACKGROUNDDIALOG_H

#include <Presenter/dialogs/dialogparts.h>

#include <array>
#include <cstdint>
#include <functional>

class QComboBox;
class QRadioButton;

namespace presenter {

inline constexpr int kIdBackgroundDefault = 1501;
inline constexpr int kIdBackgroundColour = 1505;
inline constexpr int kIdBackgroundImage = 1508;
inline constexpr int kIdColourButton = 1506;
inline constexpr int kIdImageFile = 1507;
inline constexpr int kIdImageMode = 1511;

enum BackgroundStyle { kBackgroundDefault = 0, kBackgroundColour = 1, kBackgroundImage = 2 };

// The four values the caller passes in and gets back.
struct BackgroundSettings {
    int style = kBackgroundDefault;
    uint32_t colour = 0;
    vell::VLString imagePath;
    int32_t imageMode = 0; // 0 stretch, 1 fit, 2 tile
};

// Which controls are enabled.
struct BackgroundEnabling {
    bool defaultRadio;
    bool colourButton;
    bool fileEdit;
    bool modeList;
    bool operator==(const BackgroundEnabling&) const noexcept = default;
};

struct BackgroundData {
    // The start: no colour (0xFFFFFFFF) or the system default (0xFF000000) becomes black, and
    // the default style becomes the colour when the default is not allowed.
    static void start(BackgroundSettings& settings, bool allowDefault);
    static BackgroundEnabling enabling(int style, bool allowDefault);
};

class BackgroundDialog : public SimpleDialog {
public:
    // Adjusts settings by BackgroundData::start (the caller's values, as they stand even after
    // Cancel) and fills the controls.
    BackgroundDialog(BackgroundSettings& settings, bool allowDefault, QWidget* parent);
    void refresh() override;
    BackgroundSettings values() const;
    uint32_t colour() const noexcept { return m_colour; }

    // The colour chooser and the file chooser (tests replace them).
    std::function<bool(uint32_t&, QWidget*)> chooseColour;
    std::function<vell::VLString(QWidget*)> chooseFile;

private:
    void showColour();
    bool m_allowDefault;
    uint32_t m_colour;
    std::array<QRadioButton*, 3> m_styles{};
    QPushButton* m_colourButton;
    QLineEdit* m_file;
    QPushButton* m_browse;
    QComboBox* m_mode;
};

// On OK: settings holds the chosen style, colour, path and mode, and true.
bool runBackgroundDialog(QWidget* parent, BackgroundSettings& settings, bool allowDefault);

} // namespace presenter

#endif
