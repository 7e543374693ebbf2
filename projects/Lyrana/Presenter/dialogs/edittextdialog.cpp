// The text item dialog, and the mapping between a text item and the dialog's values.
#include <Presenter/dialogs/edittextdialog.h>

#include <Presenter/models/playlistitem.h>
#include <Presenter/models/textobjects.h>

#include <Trellis/dataexchange.h>
#include <Trellis/qtext.h>

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace presenter {

TextItemFields TextItemFields::of(const PlaylistItem& item)
{
    TextItemFields fields;
    fields.style = item.textType();
    fields.title = item.title();
    for (const DisplayObjectRef& object : item.objects()) {
        if (object->kind() != kKindText)
            continue;
        const auto& section = static_cast<const TextDisplayObject&>(*object);
        if (!fields.text.isEmpty())
            fields.text += vell::VLString("\n\n");
        fields.text += section.body();
        fields.header = section.header();
        fields.footer = section.footer();
    }
    return fields;
}

void TextItemFields::applyTo(PlaylistItem& item) const
{
    item.buildFromText(style, title, text, header, footer);
}

EditTextDialog::EditTextDialog(const TextItemFields& fields, QWidget* parent) : SimpleDialog(parent, "Edit Text Item")
{
    addLabel("Item Title:");
    m_title = addEdit(kIdTextTitle, fields.title);
    addLabel("Item Text:");
    m_text = new QPlainTextEdit(trellis::toQString(fields.text), this);
    SetControlId(m_text, kIdTextBody);
    column()->addWidget(m_text);
    connect(m_text, &QPlainTextEdit::textChanged, this, [this] { refresh(); });

    addLabel("Display As:");
    auto* styleRow = new QHBoxLayout;
    auto* group = new QButtonGroup(this);
    const std::array<std::pair<int, const char*>, 3> styles{{{kIdStyleSong, "Song"}, {kIdStyleBible, "Bible"}, {kIdStyleText, "Text"}}};
    for (size_t i = 0; i < styles.size(); ++i) {
        m_styles[i] = new QRadioButton(QString::fromUtf8(styles[i].second), this);
        SetControlId(m_styles[i], styles[i].first);
        group->addButton(m_styles[i], int(i));
        styleRow->addWidget(m_styles[i]);
    }
    m_styles[size_t(fields.style >= 0 && fields.style < 3 ? fields.style : 2)]->setChecked(true);
    column()->addLayout(styleRow);

    addLabel("Header:");
    m_header = addEdit(kIdTextHeader, fields.header);
    addLabel("Footer:");
    m_footer = addEdit(kIdTextFooter, fields.footer);
    addButtons();
}

void EditTextDialog::refresh()
{
    if (okButton())
        okButton()->setEnabled(TextItemFields::okEnabled(editText(m_title), trellis::toVLString(m_text->toPlainText())));
}

TextItemFields EditTextDialog::values() const
{
    TextItemFields fields;
    for (size_t i = 0; i < m_styles.size(); ++i)
        if (m_styles[i]->isChecked())
            fields.style = int(i);
    fields.title = editText(m_title);
    fields.text = trellis::toVLString(m_text->toPlainText());
    fields.header = editText(m_header);
    fields.footer = editText(m_footer);
    return fields;
}

bool runEditTextDialog(QWidget* parent, TextItemFields& fields)
{
    EditTextDialog dialog(fields, parent);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    fields = dialog.values();
    return true;
}

bool runEditTextItemDialog(QWidget* parent, PlaylistItem& item)
{
    TextItemFields fields = TextItemFields::of(item);
    if (!runEditTextDialog(parent, fields))
        return false;
    fields.applyTo(item);
    return true;
}

} // namespace presenter
