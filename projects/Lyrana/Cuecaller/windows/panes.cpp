// The header pane, the song pane and the leader's song list and song window.
#include <Cuecaller/windows/panes.h>

#include <Cuecaller/controllers/leadercontroller.h>
#include <Cuecaller/windows/controlwnd.h>
#include <Cuecaller/windows/mainwnd.h>

#include <Cantica/songset.h>
#include <Hearth/appconfig.h>
#include <Stanzaview/beatwnd.h>

using vell::VLString;

namespace cuecaller {

namespace {
constexpr DWORD kDividerFill = 0x969696;
}

int SongSetEntries::getEntryCount() const
{
    return m_set.size();
}

const cantica::Song* SongSetEntries::getEntrySong(int index) const
{
    // An index outside 0 to size - 1, which on an empty set means every index, gives null before
    // the set's entry is looked up.
    return index >= 0 && index < m_set.size() ? m_set.entry(index).song().get() : nullptr;
}

int SongSetEntries::getEntryTranspose(int index) const
{
    // The 0 for an index out of range reads the same as an entry that is not transposed;
    // getEntrySong tells the two apart.
    return index >= 0 && index < m_set.size() ? m_set.entry(index).transpose() : 0;
}

LeaderSongListWnd::LeaderSongListWnd(MainWnd& main, stanzaview::SongListEntries* set, int width, int height)
    : SongListWnd(set, width, height, true, true), m_main(main)
{
}

void LeaderSongListWnd::onMoveComponent(int from, int to)
{
    // The drop is only passed on: the order changes in the leader's songs, and without a
    // controller the drag has no effect here.
    if (LeaderController* leader = m_main.controller())
        leader->songs().moveSong(from, to);
}

LeaderSongWnd::LeaderSongWnd(MainWnd& main, int width, int height) : SongWnd(width, height), m_main(main) {}

void LeaderSongWnd::onLeftMouseButton(int action, CPoint point)
{
    LeaderController* leader = m_main.controller();
    // Action 0 ends here and 1 is a press; any other value falls through to the double click part
    // below.
    if (!leader || action == 0)
        return;
    // A negative block stands both for no song shown and for a point that is on no block, so the
    // tests below need only one check.
    const int block = getSong() ? getDisplay().findBlockIndexAt(point) : -1;
    if (action == 1) {
        if (block >= 0)
            leader->live().clickBlock(block); // adds to the sequence while it is edited
        // A press ends here even when it hit no block, so a single click beside the blocks never
        // switches full screen.
        return;
    }
    // A double click: while editing, a block is added once more (two clicks, two blocks).
    if (block >= 0 && leader->live().editingSequence())
        leader->live().addSequenceBlock(block);
    else
        m_main.toggleFullScreen();
}

HeaderPane::HeaderPane(MainWnd& main, int width, int height) : m_main(main)
{
    setInitialSize(width, height);
    // The minimum and maximum heights are the same value, so the pane keeps its height when the
    // window is resized.
    setMinSize(200, height);
    setMaxSize(0, height);
}

void HeaderPane::onCreate()
{
    SplitHolder::onCreate();
    const CRect client = clientRect();
    const int tempoWidth = m_main.config().getRegistryInteger(m_main.placementGroup(), VLString("tempowidth"),
                                                                kDefaultTempoWidth);
    auto* beat = new stanzaview::BeatWnd(tempoWidth, ControlWnd::kHeight, 0x505050);
    auto* bar = new ControlWnd(client.Width() - tempoWidth);
    // The bar is new and takes its modes from the leader's live state; without a controller it
    // keeps the ones it was built with.
    if (LeaderController* leader = m_main.controller())
        bar->setInitialModes(leader->live().liveMode(), leader->live().blockMode(), leader->live().editingSequence());
    m_main.setHeaderChildren(bar, beat);
    PKSplitterWnd* split = makeSplitter(0);
    split->addPane(bar, client.Width() - tempoWidth, 1, 1, 0, kDividerFill, false);
    split->addPane(beat, tempoWidth, 0, 0, 0, 0, false);
    // Panes are numbered in the order they were added, so 1 is the beat window. In a client area
    // 800 wide with the default 64, the bar gets 736.
    split->setPaneSize(1, tempoWidth);
    takeSplitterMinimum();
}

SongPane::SongPane(MainWnd& main, int width, int height) : m_main(main)
{
    setInitialSize(width, height);
}

SongPane::~SongPane() = default;

void SongPane::onCreate()
{
    SplitHolder::onCreate();
    const CRect client = clientRect();
    const int listWidth = m_main.config().getRegistryInteger(m_main.placementGroup(), VLString("songlistwidth"),
                                                               kDefaultSongListWidth);
    LeaderController* leader = m_main.controller();
    // Made before the list, which receives the bare pointer while this pane keeps ownership;
    // without a controller the list gets null.
    if (leader)
        m_entries = std::make_unique<SongSetEntries>(leader->songs().songSet());
    auto* list = new LeaderSongListWnd(m_main, m_entries.get(), listWidth, client.Height());
    list->dragEnable(true);
    auto* song = new LeaderSongWnd(m_main, client.Width() - listWidth, client.Height());
    if (leader) {
        song->setProfile(leader->songs().profile());
        // The highlight fades only outside block mode, so the new window has to be told the mode
        // that is already set.
        song->enableHighlightFade(!leader->live().blockMode());
    }
    m_main.setSongChildren(list, song);
    PKSplitterWnd* split = makeSplitter(0);
    split->addPane(list, listWidth, 1, 1, 0, kDividerFill, false);
    split->addPane(song, client.Width() - listWidth, 1, 1, 0, kDividerFill, false);
    // Here the list on the left is pane 0 and gets the stored width; the song window was added
    // with what remains.
    split->setPaneSize(0, listWidth);
    takeSplitterMinimum();
}

} // namespace cuecaller
