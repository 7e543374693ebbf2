// The live view: the live copy, section choice with wrapping, the leader's section, clicks and
// drawing with the number column.
#include <Presenter/views/liveview.h>

#include <Presenter/ipresenter.h>
#include <Presenter/models/playlistitem.h>
#include <Presenter/presenterrules.h>

#include <Trellis/gfont.h>
#include <Trellis/xdc.h>

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <array>

namespace presenter {

using vell::VLString;

namespace {

// The note line's colour (0x00BBGGRR): a dark red.
constexpr uint32_t kNoteColor = 0x000000C0;
// The line of the row being prepared: a dark blue, news rather than a warning.
constexpr uint32_t kPreparingColor = 0x00A04000;

} // namespace

int liveRowState(int index, int liveSection, int leaderSection) noexcept
{
    const bool live = index == liveSection;
    const bool leader = index == leaderSection;
    return live && leader ? 4 : live ? 1 : leader ? 3 : 0;
}

int liveRowStyle(int state) noexcept
{
    // One font per state; the live and the leader's rows are bold, and so is the row that
    // is both.
    static constexpr std::array<int, 5> styles{0, GFONT_BOLD, 0, GFONT_BOLD, GFONT_BOLD};
    return state >= 0 && state < int(styles.size()) ? styles[size_t(state)] : 0;
}

CurrentItemView::CurrentItemView(IPresenter& app, QWidget* parent) : PresenterViewWidget(app, parent)
{
    setMinimumSize(100, 50);
    m_app.setLiveView(this);
}

CurrentItemView::~CurrentItemView()
{
    if (m_app.liveView() == this)
        m_app.setLiveView(nullptr);
}

void CurrentItemView::setItem(const PlaylistItem& item)
{
    PRESENTER_ASSERT_WINDOW_THREAD();
    // What the screens show until a section of the new item is shown.
    if (m_item && m_live >= 0) {
        m_shownBefore = m_item;
        m_shownBeforeSection = m_live;
    }
    m_item = PlaylistItem::copyShared(item);
    m_live = m_leaderSection = -1;
    m_note.clear();
    m_app.onLiveItem(m_item.get());
}

void CurrentItemView::selectSection(int index, RemoteDisplay* display)
{
    if (!m_item)
        return;
    if (index < 0) {
        m_live = m_leaderSection = -1;
        repaint();
        return;
    }
    if (index >= int(m_item->objects().size()))
        return;
    if (!display && m_live >= 0) {
        m_shownBefore = m_item;
        m_shownBeforeSection = m_live;
    }
    m_live = index;
    m_leaderSection = -1;
    m_app.display(*m_item->objects()[size_t(index)], display);
    repaint();
}

void CurrentItemView::nextSection(RemoteDisplay* display)
{
    if (!m_item)
        return;
    const int count = int(m_item->objects().size());
    selectSection(count == 0 ? -1 : (m_live + 1) % count, display);
}

void CurrentItemView::previousSection(RemoteDisplay* display)
{
    if (!m_item)
        return;
    const int count = int(m_item->objects().size());
    const int previous = m_live - 1;
    selectSection(count == 0 ? -1 : previous < 0 ? count - 1 : previous, display);
}

cantica::SongRef CurrentItemView::liveSong() const
{
    return m_item && m_item->kind() == kItemSong ? m_item->song() : cantica::SongRef();
}

void CurrentItemView::markLeaderSection(int songSection)
{
    if (songSection < 0) {
        m_leaderSection = -1;
        repaint();
        return;
    }
    if (!m_item)
        return;
    const int index = m_item->objectForSection(songSection);
    if (index >= 0) {
        m_leaderSection = index;
        repaint();
    }
}

void CurrentItemView::repaint()
{
    update();
}

void CurrentItemView::notShown(const PlaylistItem& owner, const DisplayObject* source, const vell::VLString& why)
{
    PRESENTER_ASSERT_WINDOW_THREAD();
    // An answer about an item or section that is no longer live changes nothing.
    if (m_item.get() != &owner || m_live < 0 || m_item->objects()[size_t(m_live)].get() != source)
        return;
    // The screens keep what they showed before: the pane shows that again, and says which row was
    // not shown and why. Without anything shown before, nothing is marked live.
    vell::VLString note = why;
    if (m_shownBefore && m_shownBefore != m_item) {
        const VLString title = owner.displayTitle().isEmpty() ? owner.title() : owner.displayTitle();
        note = title + VLString(" was not shown. ") + why;
    }
    m_item = m_shownBefore ? m_shownBefore : m_item;
    m_live = m_shownBefore ? m_shownBeforeSection : -1;
    m_leaderSection = -1;
    m_shownBefore.reset();
    m_shownBeforeSection = -1;
    m_note = note;
    repaint();
}

bool CurrentItemView::showNote(const vell::VLString& note)
{
    PRESENTER_ASSERT_WINDOW_THREAD();
    if (!m_item || note.isEmpty() || note == m_note)
        return false;
    m_note = note;
    repaint();
    return true;
}

void CurrentItemView::preparing(const PlaylistItem* item)
{
    PRESENTER_ASSERT_WINDOW_THREAD();
    const VLString text = item ? VLString("Being prepared, goes live once its picture is ready: ") + item->displayTitle()
                               : VLString();
    if (text == m_preparing)
        return;
    m_preparing = text;
    repaint();
}

void CurrentItemView::leftButton(const QPoint& point)
{
    if (!m_item)
        return;
    const PlaylistItemRef item = m_item; // a click may make another item live
    const CPoint at(point.x(), point.y());
    const auto& objects = item->objects();
    for (size_t i = 0; i < objects.size(); ++i) {
        if (!objects[i]->drawnRect().PtInRect(at))
            continue;
        if (!objects[i]->click(at))
            selectSection(int(i), nullptr);
        return;
    }
}

void CurrentItemView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        leftButton(event->position().toPoint());
}

void CurrentItemView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    CDC cdc(&painter);
    XDC dc(cdc);
    const DisplayConfig& config = m_app.displayConfig();
    CRect rest(0, 0, width(), height());
    if (!m_preparing.isEmpty()) {
        // Above what is live, which stays on the screens until the row goes live.
        GFont font(config.listFace, config.listSize, GFONT_BOLD, kPreparingColor);
        CFont before = font.select(dc);
        const int textWidth = std::max(1, int(rest.right) - 4);
        const int textHeight = dc.getTextHeight(m_preparing, textWidth, 0);
        CRect line(0, 0, rest.right, textHeight + 4);
        dc.FillRect(&line, config.mainBgColor);
        CRect text(2, 2, 2 + textWidth, 2 + textHeight);
        dc.SetTextColor(kPreparingColor);
        dc.drawText(m_preparing, text, 0);
        dc.SelectObject(&before);
        rest.top = line.bottom;
    }
    if (m_item)
        rest.top += m_item->drawHeader(m_app, kViewLive, dc, rest, false, false);
    dc.FillRect(&rest, config.mainBgColor);
    if (!m_item)
        return;
    m_noteRect = CRect(0, rest.top, rest.right, rest.top);
    if (!m_note.isEmpty()) {
        // In the colour of a warning, over the sections, wrapped at the pane's width: a reason
        // is read whole however narrow the pane.
        GFont noteFont(config.listFace, config.listSize, GFONT_BOLD, kNoteColor);
        CFont before = noteFont.select(dc);
        const int textWidth = std::max(1, int(rest.right) - 4);
        CRect text(2, rest.top + 2, 2 + textWidth, rest.top + 2 + dc.getTextHeight(m_note, textWidth, 0));
        dc.SetTextColor(kNoteColor);
        dc.drawText(m_note, text, 0);
        dc.SelectObject(&before);
        m_noteRect.bottom = text.bottom + 2;
        rest.top = m_noteRect.bottom;
    }

    GFont numberFont = config.sectionNumberFont;
    CFont previous = numberFont.select(dc);
    const CSize extent = dc.GetTextExtent(VLString("99"));
    const int column = std::max(extent.cx, extent.cy);
    int top = rest.top;
    const auto& objects = m_item->objects();
    for (size_t i = 0; i < objects.size() && top < rest.bottom; ++i) {
        const int state = liveRowState(int(i), m_live, m_leaderSection);
        GFont font(config.listFace, config.listSize, liveRowStyle(state), config.listTextColors[size_t(state)]);
        font.select(dc);
        const CRect row(column + 1, top, rest.right, rest.bottom);
        const int height = objects[i]->draw(m_app, kViewLive, dc, row, config.listTextColors[size_t(state)],
                                            config.listBgColors[size_t(state)]);
        CRect number(0, top, column, top + height);
        dc.FillRect(&number, config.sectionNumberBgColor);
        numberFont.select(dc);
        dc.drawText(VLString::number(int(i) + 1), number, XDC_CENTER | XDC_NOWRAP);
        top += height + 3;
    }
    dc.SelectObject(&previous);
}

} // namespace presenter
