/* Hymnarium: the song database program's application object: its identity, the stored list
 * appearance ("DisplayConfig/Hymnarium", three numbered row styles), the song database opened
 * at start-up and closed at the end, and the frame around the song list. Main thread. */
#ifndef HYMNARIUM_HYMNARIUM_H
#define HYMNARIUM_HYMNARIUM_H

#include <memory>

#include <ListWindow/listdisplayconfig.h>
#include <ListWindow/mainframe.h>
#include <Trellis/vellapp.h>

class SongListView;

/* The frame: the song list with the File, Song and Help menus and the rows' context menu. */
class HymnariumFrame : public MainFrame {
public:
    explicit HymnariumFrame(SongListView& view);
    void onFrameCommand(int id) override;
};

class Hymnarium : public CVellApp {
public:
    Hymnarium();
    /* Writes the list appearance back. */
    ~Hymnarium() override;

    /* The base start-up and the configuration's, the song database opened, the frame shown.
     * False ends the program. */
    bool InitInstance() override;
    /* Closes the song database. */
    int ExitInstance() override;

    ListDisplayConfig& displayConfig() noexcept { return m_displayConfig; }
    SongListView* view() const noexcept { return m_view.get(); }
    HymnariumFrame* frame() const noexcept { return m_frame.get(); }

private:
    ListDisplayConfig m_displayConfig;
    std::unique_ptr<SongListView> m_view;
    std::unique_ptr<HymnariumFrame> m_frame;
};

/* "--help" prints the usage; otherwise the program runs (on X11). The exit code. */
int hymnariumMain(int argc, char** argv);

#endif
