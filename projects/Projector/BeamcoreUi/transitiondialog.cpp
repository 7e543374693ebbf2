// The "Select Transition" dialog.
#include "transitiondialog.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>

TransitionDialog::TransitionDialog(DisplayTransition& transition, QWidget* parent)
    : QDialog(parent), m_transition(transition)
{
    setWindowTitle(QStringLiteral("Select Transition"));
    auto* layout = new QVBoxLayout(this);
    m_none = new QRadioButton(QStringLiteral("No transition effect"), this);
    m_none->setObjectName(QStringLiteral("none"));
    m_fade = new QRadioButton(QStringLiteral("Fade"), this);
    m_fade->setObjectName(QStringLiteral("fade"));
    (transition.type() == TRANSITION_FADE ? m_fade : m_none)->setChecked(true);
    layout->addWidget(m_none);
    auto* fadeRow = new QHBoxLayout;
    fadeRow->addWidget(m_fade);
    m_duration = new QLineEdit(QString::number(transition.duration()), this);
    m_duration->setObjectName(QStringLiteral("duration"));
    m_duration->setValidator(new QIntValidator(0, kMaxDurationMs, m_duration));
    fadeRow->addWidget(m_duration);
    fadeRow->addWidget(new QLabel(QStringLiteral("ms"), this));
    layout->addLayout(fadeRow);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &TransitionDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &TransitionDialog::reject);
    layout->addWidget(buttons);
    connect(m_fade, &QRadioButton::toggled, this, &TransitionDialog::refresh);
    refresh();
}

void TransitionDialog::refresh()
{
    m_duration->setEnabled(m_fade->isChecked());
}

void TransitionDialog::accept()
{
    m_transition.type(m_fade->isChecked() ? TRANSITION_FADE : TRANSITION_NONE);
    m_transition.duration(m_duration->text().toInt());
    QDialog::accept();
}
