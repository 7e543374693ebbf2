// The dialog bars' controls and how their clicks and selections reach the frame.
#include "dialogbars.h"

#include <Versewright/views/imagebutton.h>

#include <Trellis/gfont.h>
#include <Trellis/qtext.h>
#include <Trellis/xdc.h>
#include <desktop/dc.h>

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QToolButton>

namespace versewright {

namespace {

// The application's own font, so that captions read like the rest of the frame.
GFont captionFont()
{
    const QFont font = QApplication::font();
    // A font set in pixels has no point size; the toolkit draws at 96 dots per inch.
    const double points = font.pointSizeF() > 0 ? font.pointSizeF() : font.pixelSize() * 72.0 / 96.0;
    return GFont(trellis::toVLString(font.family()), points, 0, 0);
}

// One line of the caption font with a pixel either side, measured as the button draws it.
int captionHeight()
{
    CDC measuring;
    XDC dc(&measuring);
    GFont font = captionFont();
    const CFont previous = font.select(dc);
    const int height = int(dc.getTextExtent(vell::VLString("Ag"), 10000, XDC_NOWRAP).cy) + 2;
    dc.SelectObject(&previous);
    return height;
}

} // namespace

DialogBar::DialogBar(const QString& name, std::function<void(int)> sendCommand, std::function<void(int)> comboChanged,
                     QWidget* parent)
    : QToolBar(name, parent)
    , m_send(std::move(sendCommand))
    , m_comboChanged(std::move(comboChanged))
{
    setObjectName(name);
    setAllowedAreas(Qt::TopToolBarArea);
    setFloatable(false);
}

void DialogBar::addImageButton(int id, const QString& baseName, const QString& folder, const QString& caption)
{
    auto* button = new CImageButton(this);
    button->loadImages(trellis::toVLString(folder), trellis::toVLString(baseName));
    // The images alone are small marks; the caption says what the button does.
    button->setCaption(trellis::toVLString(caption), captionHeight(), captionFont());
    button->setToolTip(caption);
    button->setAccessibleName(caption);
    connect(button, &QAbstractButton::clicked, this, [this, id] { m_send(id); });
    addWidget(button);
    m_buttons[id] = button;
}

void DialogBar::addPushButton(int id, const QString& text)
{
    // A tool button with its text: a push button is never narrower than the style's minimum
    // (80 pixels), which pushed the last bar's buttons out of the frame.
    auto* button = new QToolButton(this);
    button->setText(text);
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    button->setAutoRaise(false);
    button->setFocusPolicy(Qt::NoFocus);
    connect(button, &QAbstractButton::clicked, this, [this, id] { m_send(id); });
    addWidget(button);
    m_buttons[id] = button;
}

QComboBox* DialogBar::addCombo(int id, const QStringList& items)
{
    auto* combo = new QComboBox(this);
    combo->addItems(items);
    combo->setCurrentIndex(0);
    combo->setFocusPolicy(Qt::NoFocus);
    // Only the user's choice edits the song; the frame's own updates go through setCurrentIndex
    // with signals blocked.
    connect(combo, &QComboBox::activated, this, [this, id] { m_comboChanged(id); });
    addWidget(combo);
    m_combos[id] = combo;
    return combo;
}

void DialogBar::addLabel(const QString& text)
{
    addWidget(new QLabel(text, this));
}

QAbstractButton* DialogBar::button(int id) const
{
    const auto it = m_buttons.find(id);
    return it == m_buttons.end() ? nullptr : it->second;
}

QComboBox* DialogBar::combo(int id) const
{
    const auto it = m_combos.find(id);
    return it == m_combos.end() ? nullptr : it->second;
}

void DialogBar::updateButtons(const std::function<void(int, QAbstractButton&)>& rule)
{
    for (auto& [id, button] : m_buttons)
        rule(id, *button);
}

} // namespace versewright
