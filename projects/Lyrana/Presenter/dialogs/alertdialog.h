// The alert dialog: the text to flash on the projectors and how many seconds it stays. The
// last text and duration are remembered for the life of the process (not stored), so the next
// alert proposes them. OK is enabled only while the seconds are a positive number, so a zero
// or negative time never reaches the projectors. Window thread.
#ifndef PRESENTER_DIALOGS_ALERTDIALOG_H
#define PRESENTER_DIALOGS_ALERTDIALOG_H

#include <Presenter/dialogs/dialogparts.h>

#include <cstdint>
#include <optional>

namespace presenter {

inline constexpr int kIdAlertText = 1504;
inline constexpr int kIdAlertSeconds = 1505;

struct AlertSettings {
    vell::VLString text;
    vell::VLString secondsText;
};

// The dialog's data logic, without widgets.
struct AlertData {
    // The longest alert time: what still fits in milliseconds of 32 bits.
    static constexpr double kMaxSeconds = 2147483.0;

    // The remembered values: an empty text and "10.0" at start.
    static AlertSettings remembered();
    // Remembers text unchanged and the seconds written with "%.1f" ("7" becomes "7.0").
    static void remember(const AlertSettings& settings);
    // The seconds of text: a positive decimal number up to kMaxSeconds (blanks around it
    // allowed, "." as the decimal point); nothing for anything else.
    static std::optional<double> seconds(const vell::VLString& text);
    // What the projectors are sent: the seconds times 1000, at least 1.
    static int32_t displayMs(double seconds);
    // Forgets what was remembered (tests).
    static void reset();
};

class AlertDialog : public SimpleDialog {
public:
    // Filled with the remembered values.
    explicit AlertDialog(QWidget* parent);
    void refresh() override;
    // The values of the controls.
    AlertSettings values() const;

private:
    QLineEdit* m_text;
    QLineEdit* m_seconds;
};

// Runs the dialog modally. On OK: result holds the text and the seconds text, the values are
// remembered, and true. Cancel changes nothing.
bool runAlertDialog(QWidget* parent, AlertSettings& result);

} // namespace presenter

#endif
