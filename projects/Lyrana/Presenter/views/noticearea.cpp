// The notice area over the Live Item pane: the newest open notices, bounded in height, the
// Recent menu, and the keys that reach and close them.
#include <Presenter/views/noticearea.h>

#include <Trellis/qtext.h>

#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace presenter {

namespace {

// A notice's row is the colour of a note pinned on the pane, apart from the pane's own rows.
const char* const kRowStyle = "background-color: #fff4c2; color: #600000;";

// What shows the notices and frames them never takes the keyboard.
void neverFocused(QWidget* widget)
{
    widget->setFocusPolicy(Qt::NoFocus);
}

// A button the operator reaches with Tab only: a click leaves the keyboard where it was, so the
// live keys go on acting on the live item.
void reachedByTab(QWidget* widget)
{
    widget->setFocusPolicy(Qt::TabFocus);
}

bool isWithin(const QWidget* widget, const QWidget* ancestor)
{
    return widget && (widget == ancestor || ancestor->isAncestorOf(widget));
}

} // namespace

QKeySequence NoticeArea::closeKeys()
{
    return QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_W);
}

NoticeArea::NoticeArea(NoticeBoard& board, QWidget* parent) : QWidget(parent), m_board(board)
{
    setObjectName(QString::fromLatin1(kObjectName));
    neverFocused(this);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(1);

    // The notices scroll within the area's bound; each keeps the height its wrapped text takes.
    m_scroll = new QScrollArea(this);
    neverFocused(m_scroll);
    neverFocused(m_scroll->viewport());
    neverFocused(m_scroll->verticalScrollBar());
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list = new QWidget(m_scroll);
    neverFocused(m_list);
    m_rows = new QVBoxLayout(m_list);
    m_rows->setContentsMargins(0, 0, 0, 0);
    m_rows->setSpacing(1);
    m_scroll->setWidget(m_list);
    layout->addWidget(m_scroll);

    auto* footer = new QHBoxLayout;
    footer->setContentsMargins(0, 0, 0, 0);
    m_more = new QLabel(this);
    neverFocused(m_more);
    m_more->setTextFormat(Qt::PlainText);
    footer->addWidget(m_more);
    m_recent = new QToolButton(this);
    reachedByTab(m_recent);
    m_recent->setText(QStringLiteral("Recent notices"));
    m_recent->setToolTip(QStringLiteral("The notices told lately, closed ones included"));
    m_recent->setPopupMode(QToolButton::InstantPopup);
    m_recent->setAutoRaise(true);
    auto* menu = new QMenu(m_recent);
    m_recent->setMenu(menu);
    // Made when opened, so that it lists the board as it is then; reading changes nothing.
    QObject::connect(menu, &QMenu::aboutToShow, this, [this] { fillRecentMenu(); });
    footer->addWidget(m_recent);
    footer->addStretch(1);
    layout->addLayout(footer);

    auto* close = new QShortcut(closeKeys(), this);
    close->setContext(Qt::WindowShortcut);
    QObject::connect(close, &QShortcut::activated, this, [this] {
        const std::vector<Notice> open = m_board.openNotices();
        if (!open.empty())
            m_board.close(open.back().id);
    });
    // Where the keyboard came from when the operator moved it into the area.
    QObject::connect(qApp, &QApplication::focusChanged, this, [this](QWidget* old, QWidget* now) {
        if (isWithin(now, this) && !isWithin(old, this))
            m_focusBefore = old;
    });

    if (parent)
        parent->installEventFilter(this);
    m_board.changed = [this] { refresh(); };
    refresh();
}

NoticeArea::~NoticeArea()
{
    m_board.changed = nullptr;
}

void NoticeArea::fillRecentMenu()
{
    QMenu* menu = m_recent->menu();
    menu->clear();
    for (const Notice& notice : m_board.recent()) {
        const QString title = trellis::toQString(notice.heading())
                              + (notice.rows.size() > 1 ? QStringLiteral("  (%1 rows)").arg(notice.rows.size())
                                                        : QString())
                              + (notice.open ? QString() : QStringLiteral("  (closed)"));
        if (notice.rows.empty()) {
            menu->addAction(title);
            continue;
        }
        // Every row it is about, each in full.
        QMenu* rows = menu->addMenu(title);
        for (const NoticeRow& row : notice.rows)
            rows->addAction(trellis::toQString(row.describe()));
    }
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
    std::vector<Notice> open = m_board.openNotices();
    std::reverse(open.begin(), open.end()); // newest first
    const int shown = std::min<int>(kNoticesShown, int(open.size()));
    for (int i = 0; i < shown; ++i) {
        const Notice& notice = open[size_t(i)];
        auto* row = new QWidget(m_list);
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
        text->setText(trellis::toQString(notice.describe(kRowsNamed)));
        rowLayout->addWidget(text, 1);
        auto* close = new QToolButton(row);
        reachedByTab(close);
        close->setAutoRaise(true);
        close->setText(QString(QChar(0x00D7)));
        close->setToolTip(QStringLiteral("Close this notice (%1 closes the newest)")
                              .arg(closeKeys().toString(QKeySequence::NativeText)));
        close->setAccessibleName(QStringLiteral("Close notice"));
        const uint64_t id = notice.id;
        QObject::connect(close, &QToolButton::clicked, this,
                         [this, close, id, i] { closeNotice(id, close->hasFocus(), i); });
        rowLayout->addWidget(close, 0, Qt::AlignTop);
        m_rows->addWidget(row);
    }
    m_rows->addStretch(1);
    const int others = int(open.size()) - shown;
    m_more->setText(others > 0 ? QStringLiteral("and %1 more (Recent notices lists them)").arg(others) : QString());
    m_more->setVisible(others > 0);
    const bool anything = !m_board.recent().empty();
    m_recent->setVisible(anything);
    setVisible(anything);
    m_scroll->setVisible(shown > 0);
    boundHeight();
}

void NoticeArea::closeNotice(uint64_t id, bool fromKeyboard, int index)
{
    m_board.close(id);
    if (!fromKeyboard)
        return;
    // Closed from the keyboard: it goes on to the next notice, else back where it came from.
    const std::vector<QToolButton*> buttons = closeButtons();
    if (!buttons.empty())
        buttons[size_t(std::min<int>(index, int(buttons.size()) - 1))]->setFocus(Qt::TabFocusReason);
    else if (m_focusBefore)
        m_focusBefore->setFocus(Qt::OtherFocusReason);
    else if (QWidget* focused = QApplication::focusWidget(); isWithin(focused, this))
        focused->clearFocus();
}

void NoticeArea::boundHeight()
{
    if (const QWidget* column = parentWidget())
        setMaximumHeight(std::max(0, column->height() * kShareOfColumn / 100));
    updateGeometry();
}

QSize NoticeArea::sizeHint() const
{
    // The notices' height at the area's width (wrapped), and the footer, within the bound.
    const int width = m_scroll->viewport()->width() > 0 ? m_scroll->viewport()->width() : QWidget::sizeHint().width();
    int height = 0;
    if (m_scroll->isVisibleTo(this)) {
        const int list = m_list->hasHeightForWidth() ? m_list->heightForWidth(width) : m_list->sizeHint().height();
        height += list + layout()->spacing();
    }
    height += std::max(m_recent->sizeHint().height(), m_more->sizeHint().height());
    return QSize(QWidget::sizeHint().width(), std::min(height, maximumHeight()));
}

QSize NoticeArea::minimumSizeHint() const
{
    return QSize(QWidget::minimumSizeHint().width(), std::min(sizeHint().height(), maximumHeight()));
}

bool NoticeArea::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        boundHeight();
    return QWidget::eventFilter(watched, event);
}

void NoticeArea::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Another width wraps the notices to another height.
    updateGeometry();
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
