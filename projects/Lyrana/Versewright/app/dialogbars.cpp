// The dialog bars' controls and how their clicks and selections reach the frame.
#include "dialogbars.h"

#include <Versewright/views/imagebutton.h>

#include <Trellis/qtext.h>

#include <QComboBox>
#include <QLabel>
#include <QPushButton>

namespace versewright {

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

void DialogBar::addImageButton(int id, const QString& baseName, const QString& folder)
{
    auto* button = new CImageButton(this);
    button->loadImages(trellis::toVLString(folder), trellis::toVLString(baseName));
    button->setToolTip(baseName);
    connect(button, &QAbstractButton::clicked, this, [this, id] { m_send(id); });
    addWidget(button);
    m_buttons[id] = button;
}

void DialogBar::addPushButton(int id, const QString& text)
{
    auto* button = new QPushButton(text, this);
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
