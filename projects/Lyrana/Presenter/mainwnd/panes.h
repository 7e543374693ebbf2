// The main window's columns: PresentationPane lays SelectionPane, PlaylistPane, CurrentPane and
// LivePane side by side (pane indexes 0 to 3) with their stored widths, pinned ones first; each
// column stacks its title bar, its bar of buttons and its views. Window thread only.
#ifndef PRESENTER_MAINWND_PANES_H
#define PRESENTER_MAINWND_PANES_H

#include <Presenter/mainwnd/paneviews.h>

#include <Panekit/pksplitterwnd.h>

#include <array>

class HostWnd;

namespace presenter {

class Presenter;

// The widths of the four columns as stored, and their defaults.
struct ColumnWidths {
    std::array<int, 4> widths{200, 200, 150, 150};
};
inline constexpr std::array<const char*, 4> kColumnWidthValues{"SelectionPaneWidth", "PlaylistPaneWidth",
                                                                "CurrentPaneWidth", "LivePaneWidth"};

class PresentationPane : public PKSplitterWnd {
public:
    PresentationPane(Presenter& app, const CSize& size);
    void onCreate() override;
    // Keeps the four columns' widths.
    void onClose() override;

private:
    Presenter& m_app;
};

class SelectionPane : public PKSplitterWnd {
public:
    SelectionPane(Presenter& app, const CSize& size);
    ~SelectionPane() override;
    void onCreate() override;
    // Makes view index (0 songs, 1 images, 2 bibles, 3 media) the visible and active one.
    void showView(int index);
    int activeIndex() const noexcept { return m_active; }
    SelectionView* view(int index) const;
    HostWnd* viewWindow(int index) const;

private:
    Presenter& m_app;
    std::array<HostWnd*, 4> m_windows{};
    std::array<SelectionView*, 4> m_views{};
    int m_active = 0;
};

class PlaylistPane : public PKSplitterWnd {
public:
    static constexpr const char* kPlaylistHeightValue = "PlaylistViewHeight";
    static constexpr const char* kSelectedHeightValue = "SelectedItemViewHeight";
    PlaylistPane(Presenter& app, const CSize& size);
    void onCreate() override;
    // Keeps the heights of the playlist and the selected-item views.
    void onClose() override;

private:
    Presenter& m_app;
};

class CurrentPane : public PKSplitterWnd {
public:
    CurrentPane(Presenter& app, const CSize& size);
    void onCreate() override;

private:
    Presenter& m_app;
};

class LivePane : public PKSplitterWnd {
public:
    LivePane(Presenter& app, const CSize& size);
    void onCreate() override;
    // Keeps its width and height.
    void onClose() override;

private:
    Presenter& m_app;
};

} // namespace presenter

#endif
