/* AboutDialog: the suite's about box: the product and program versions, the copyright and a
 * link to the maker's web site in the HTML text control, over the about picture ("about.jpg"
 * among the program's resources) or, without it, over white; OK closes it. Window thread. */
#ifndef CANTICA_UI_ABOUTDIALOG_H
#define CANTICA_UI_ABOUTDIALOG_H

#include <Trellis/ximage.h>

#include <vellrt/vlstring.h>

#include <QDialog>

class CHtmlStatic;
class QPushButton;

namespace util {
class VLAppConfig;
}

namespace cantica {

class AboutDialog : public QDialog {
public:
    // Fills the text and loads the picture from config's resources.
    explicit AboutDialog(const util::VLAppConfig& config, QWidget* parent = nullptr);
    ~AboutDialog() override;

    // The text in the HTML subset: "<product> v1.0.38 build 151<br><program> v1.0.0<br>
    // <copyright><br><p>For more information and support visit <a href="URL">URL</a>."
    static vell::VLString aboutText(const util::VLAppConfig& config);

    const XImage& picture() const noexcept { return m_picture; }
    CHtmlStatic* textControl() const noexcept { return m_text; }
    QPushButton* okButton() const noexcept { return m_ok; }

protected:
    // The picture over the whole client area, else white.
    void paintEvent(QPaintEvent* event) override;

private:
    XImage m_picture;
    CHtmlStatic* m_text = nullptr; // children of the dialog
    QPushButton* m_ok = nullptr;
};

} // namespace cantica

#endif
