// The background dialog: style radio buttons, colour button, image file and mode.
#include <Presenter/dialogs/backgrounddialog.h>
#include <Presenter/models/filetypes.h>

#include <Trellis/colors.h>
#include <Trellis/dataexchange.h>
#include <Trellis/qtext.h>

#include <QButtonGroup>
#include <QComboBox>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace presenter {

void BackgroundData::start(BackgroundSettings& settings, bool allowDefault)
{
    if (settings.colour == 0xFFFFFFFFu || settings.colour == 0xFF000000u)
        settings.colour = 0;
    if (settings.style == kBackgroundDefault && !allowDefault)
        settings.style = kBackgroundColour;
}

BackgroundEnabling BackgroundData::enabling(int style, bool allowDefault)
{
    return BackgroundEnabling{allowDefault, style == kBackgroundColour, style == kBackgroundImage,
                              style == kBackgroundImage};
}

BackgroundDialog::BackgroundDialog(BackgroundSettings& settings, bool allowDefault, QWidget* parent)
    : SimpleDialog(parent, "Set Background"), m_allowDefault(allowDefault)
{
    BackgroundData::start(settings, allowDefault);
    m_colour = settings.colour;
    chooseColour = [](uint32_t& colour, QWidget* owner) {
        DWORD chosen = colour;
        if (!SelectColor(chosen, owner))
            return false;
        colour = chosen;
        return true;
    };
    chooseFile = [](QWidget* owner) {
        return trellis::toVLString(QFileDialog::getOpenFileName(
            owner, QString(), QString(), trellis::toQString(pictureFileFilter())));
    };

    auto* group = new QButtonGroup(this);
    const std::array<std::pair<int, const char*>, 3> styles{
        {{kIdBackgroundDefault, "Use default background style"},
         {kIdBackgroundColour, "Display solid colour"},
         {kIdBackgroundImage, "Display an image"}}};
    for (size_t i = 0; i < styles.size(); ++i) {
        m_styles[i] = new QRadioButton(QString::fromUtf8(styles[i].second), this);
        SetControlId(m_styles[i], styles[i].first);
        group->addButton(m_styles[i], int(i));
        column()->addWidget(m_styles[i]);
        if (int(i) == kBackgroundColour) {
            m_colourButton = new QPushButton(this);
            SetControlId(m_colourButton, kIdColourButton);
            column()->addWidget(m_colourButton);
        }
    }
    const int style = settings.style >= 0 && settings.style < 3 ? settings.style : kBackgroundColour;
    m_styles[size_t(style)]->setChecked(true);
    connect(group, &QButtonGroup::idClicked, this, [this] { refresh(); });

    addLabel("Filename:");
    auto* fileRow = new QHBoxLayout;
    m_file = new QLineEdit(trellis::toQString(settings.imagePath), this);
    SetControlId(m_file, kIdImageFile);
    m_browse = new QPushButton(QStringLiteral("..."), this);
    fileRow->addWidget(m_file, 1);
    fileRow->addWidget(m_browse);
    column()->addLayout(fileRow);
    addLabel("Display Style: ");
    m_mode = new QComboBox(this);
    SetControlId(m_mode, kIdImageMode);
    m_mode->addItems({QStringLiteral("Stretch"), QStringLiteral("Fit"), QStringLiteral("Tile")});
    m_mode->setCurrentIndex(settings.imageMode >= 0 && settings.imageMode < 3 ? settings.imageMode : 0);
    column()->addWidget(m_mode);

    connect(m_colourButton, &QPushButton::clicked, this, [this] {
        uint32_t colour = m_colour;
        if (chooseColour && chooseColour(colour, this)) {
            m_colour = colour;
            showColour();
        }
    });
    connect(m_browse, &QPushButton::clicked, this, [this] {
        const vell::VLString path = chooseFile ? chooseFile(this) : vell::VLString();
        if (!path.isEmpty())
            m_file->setText(trellis::toQString(path));
    });
    showColour();
    addButtons();
}

void BackgroundDialog::showColour()
{
    const QColor shown(int(m_colour & 0xFF), int((m_colour >> 8) & 0xFF), int((m_colour >> 16) & 0xFF));
    m_colourButton->setStyleSheet(QStringLiteral("background-color: %1").arg(shown.name()));
}

void BackgroundDialog::refresh()
{
    const BackgroundEnabling enabled = BackgroundData::enabling(values().style, m_allowDefault);
    m_styles[kBackgroundDefault]->setEnabled(enabled.defaultRadio);
    m_colourButton->setEnabled(enabled.colourButton);
    m_file->setEnabled(enabled.fileEdit);
    m_browse->setEnabled(enabled.fileEdit);
    m_mode->setEnabled(enabled.modeList);
}

BackgroundSettings BackgroundDialog::values() const
{
    BackgroundSettings settings;
    for (size_t i = 0; i < m_styles.size(); ++i)
        if (m_styles[i]->isChecked())
            settings.style = int(i);
    settings.colour = m_colour;
    settings.imagePath = editText(m_file);
    settings.imageMode = m_mode->currentIndex();
    return settings;
}

bool runBackgroundDialog(QWidget* parent, BackgroundSettings& settings, bool allowDefault)
{
    BackgroundDialog dialog(settings, allowDefault, parent);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    settings = dialog.values();
    return true;
}

} // namespace presenter
