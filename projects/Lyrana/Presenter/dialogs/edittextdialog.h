// The text item dialog: title, text, header, footer and the style the text is shown in (song,
// bible or text format). OK is enabled only while both the title and the text hold something.
// Window thread.
#ifndef PRESENTER_DIALOGS_EDITTEXTDIALOG_H
#define PRESENTER_DIALOGS_EDITTEXTDIALOG_H

#include <Presenter/dialogs/dialogparts.h>

#include <array>

class QPlainTextEdit;
class QRadioButton;

namespace presenter {

class PlaylistItem;

inline constexpr int kIdTextTitle = 1514;
inline constexpr int kIdTextBody = 1504;
inline constexpr int kIdTextHeader = 1515;
inline constexpr int kIdTextFooter = 1516;
inline constexpr int kIdStyleSong = 1501;
inline constexpr int kIdStyleBible = 1502;
inline constexpr int kIdStyleText = 1801;

// The five values; style is the text format index (0 song, 1 bible, 2 text).
struct TextItemFields {
    int style = 2;
    vell::VLString title;
    vell::VLString text;
    vell::VLString header;
    vell::VLString footer;

    static bool okEnabled(const vell::VLString& title, const vell::VLString& text)
    {
        return !title.isEmpty() && !text.isEmpty();
    }
    // A text item's values: its sections' texts joined by an empty line, the header and footer
    // of its last section.
    static TextItemFields of(const PlaylistItem& item);
    // Makes item a text item of these values.
    void applyTo(PlaylistItem& item) const;
};

class EditTextDialog : public SimpleDialog {
public:
    EditTextDialog(const TextItemFields& fields, QWidget* parent);
    void refresh() override;
    TextItemFields values() const;

private:
    QLineEdit* m_title;
    QPlainTextEdit* m_text;
    QLineEdit* m_header;
    QLineEdit* m_footer;
    std::array<QRadioButton*, 3> m_styles{};
};

// On OK: fields holds the values entered, and true.
bool runEditTextDialog(QWidget* parent, TextItemFields& fields);
// The application's text item dialog (IPresenter::editTextItem): edits item, a copy the caller
// owns, and rebuilds it from the values on OK.
bool runEditTextItemDialog(QWidget* parent, PlaylistItem& item);

} // namespace presenter

#endif
