/* Stylewright: the display profile program's application object: its identity, its stored
 * list appearance ("Stylewright/DisplayConfig"), and the frame around the profile list.
 * Main thread. */
#ifndef STYLEWRIGHT_STYLEWRIGHT_H
#define STYLEWRIGHT_STYLEWRIGHT_H

#include <memory>

#include <ListWindow/listdisplayconfig.h>
#include <ListWindow/mainframe.h>
#include <Trellis/vellapp.h>

class ProfileView;

/* The frame: the profile list with its menus; About shows the program's identity. */
class StylewrightFrame : public MainFrame {
public:
    explicit StylewrightFrame(ProfileView& view);
    void onFrameCommand(int id) override;
};

class Stylewright : public CVellApp {
public:
    Stylewright();
    /* Writes the list appearance back. */
    ~Stylewright() override;

    /* The base start-up and the configuration's; then the frame, shown. False ends the
     * program. */
    bool InitInstance() override;

    ListDisplayConfig& displayConfig() noexcept { return m_displayConfig; }
    ProfileView* view() const noexcept { return m_view.get(); }
    StylewrightFrame* frame() const noexcept { return m_frame.get(); }

private:
    ListDisplayConfig m_displayConfig;
    std::unique_ptr<ProfileView> m_view;
    std::unique_ptr<StylewrightFrame> m_frame;
};

int stylewrightMain(int argc, char** argv);

#endif
