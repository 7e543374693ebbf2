// The notice area over the Live Item pane: one row per open notice, the Recent menu.
#include <Presenter/views/noticearea.h>

#include <Trellis/qtext.h>

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QToolButton>
#include <QVBoxLayout>

namespace presenter {

namespace {

// A notice's row is the colour of a note pinned on the pane, apart from the pane's own rows.
const char* const kRowStyle = "background-color: #fff4c2; color: #600000;";

// No part of the area takes the keyboard: a click closes a notice, and the keys stay where they
// were (the live keys go on acting).
void neverFocused(QWidget* widget)
{
    widget->setFocusPolicy(Qt::NoFocus);
}

} // namespace

NoticeArea::NoticeArea(NoticeBoard& board, QWidget* parent) : QWidget(parent), m_board(board)
{
    setObjectName(QString::fromLatin1(kObjectName));
    neverFocused(this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(1);
    m_rows = new QVBoxLayout;
    m_rows->setSpacing(1);
    layout->addLayout(m_rows);
    m_recent = new QToolButton(this);
    neverFocused(m_recent);
    m_recent->setText(QStringLiteral("Recent notices"));
    m_recent->setToolTip(QStringLiteral("The notices told lately, closed ones included"));
    m_recent->setPopupMode(QToolButton::InstantPopup);
    m_recent->setAutoRaise(true);
    auto* menu = new QMenu(m_recent);
    m_recent->setMenu(menu);
    // Made when opened, so that it lists the board as it is then; reading changes nothing.
    QObject::connect(menu, &QMenu::aboutToShow, menu, [this, menu] {
        menu->clear();
        for (const Notice& notice : m_board.recent())
            menu->addAction(trellis::toQString(notice.describe()) +
                            (notice.open ? QString() : QStringLiteral("  (closed)")));
    });
    layout->addWidget(m_recent, 0, Qt::AlignLeft);
    m_board.changed = [this] { refresh(); };
    refresh();
}

NoticeArea::~NoticeArea()
{
    m_board.changed = nullptr;
}

void NoticeArea::refresh()
{
    // The rows are made anew; the old ones go once the event that closed a notice has ended
    // (its close button may be the sender).
    while (QLayoutItem* item = m_rows->takeAt(0)) {
        if (QWidget* row = item->widget()) {
            row->hide();
            row->deleteLater();
        }
        delete item;
    }
    for (const Notice& notice : m_board.openNotices()) {
        auto* row = new QWidget(this);
        neverFocused(row);
        row->setObjectName(QStringLiteral("notice"));
        row->setAttribute(Qt::WA_StyledBackground);
        row->setStyleSheet(QString::fromLatin1(kRowStyle));
        auto* rowLayout = new QHBoxLayout(row);
        rowLayout->setContentsMargins(4, 2, 2, 2);
        auto* text = new QLabel(row);
        neverFocused(text);
        text->setTextFormat(Qt::PlainText);
        text->setWordWrap(true);
        text->setText(trellis::toQString(notice.describe()));
        rowLayout->addWidget(text, 1);
        auto* close = new QToolButton(row);
        neverFocused(close);
        close->setAutoRaise(true);
        close->setText(QString(QChar(0x00D7)));
        close->setToolTip(QStringLiteral("Close this notice"));
        const uint64_t id = notice.id;
        QObject::connect(close, &QToolButton::clicked, this, [this, id] { m_board.close(id); });
        rowLayout->addWidget(close, 0, Qt::AlignTop);
        m_rows->addWidget(row);
    }
    const bool anything = !m_board.recent().empty();
    m_recent->setVisible(anything);
    setVisible(anything);
}

std::vector<QLabel*> NoticeArea::noticeLabels() const
{
    std::vector<QLabel*> labels;
    for (int i = 0; i < m_rows->count(); ++i)
        if (QWidget* row = m_rows->itemAt(i)->widget())
            labels.push_back(row->findChild<QLabel*>());
    return labels;
}

std::vector<QToolButton*> NoticeArea::closeButtons() const
{
    std::vector<QToolButton*> buttons;
    for (int i = 0; i < m_rows->count(); ++i)
        if (QWidget* row = m_rows->itemAt(i)->widget())
            buttons.push_back(row->findChild<QToolButton*>());
    return buttons;
}

} // namespace presenter
