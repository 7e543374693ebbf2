// The address dialog of the playlist's Add URL: one web address, remembered for the life of
// the process. OK is enabled only while the edit is not empty. Window thread.
#ifndef PRESENTER_DIALOGS_URLDIALOG_H
#define PRESENTER_DIALOGS_URLDIALOG_H

#include <Presenter/dialogs/dialogparts.h>

namespace presenter {

inline constexpr int kIdUrlAddress = 1504;

struct UrlData {
    // Empty at start.
    static vell::VLString remembered();
    static void remember(const vell::VLString& address);
    static bool okEnabled(const vell::VLString& address) { return !address.isEmpty(); }
};

class UrlDialog : public SimpleDialog {
public:
    explicit UrlDialog(QWidget* parent);
    void refresh() override;
    vell::VLString address() const;

private:
    QLineEdit* m_address;
};

// On OK: address holds the text entered, which is remembered, and true.
bool runUrlDialog(QWidget* parent, vell::VLString& address);

} // namespace presenter

#endif
