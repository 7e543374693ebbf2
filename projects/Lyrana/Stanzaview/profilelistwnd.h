/* ProfileListWnd: the modal chooser of a screen display profile: one big button per profile
 * of the process-wide list that serves the screen, a countdown prompt
 * ("SelectProfileTimeout"), and the current profile chosen when it runs out. The result is the
 * chosen profile's index in the profile list. Window thread only. */
#ifndef STANZAVIEW_PROFILELISTWND_H
#define STANZAVIEW_PROFILELISTWND_H

#include <Stanzaview/chooserwnd.h>

#include <Cantica/songdisplayprofile.h>
#include <vellrt/vlarray.h>

namespace stanzaview {

class ProfileListWnd : public ChooserWnd {
public:
    static constexpr UINT kFirstButtonId = 500;
    // The prompt's entry in the string-table section "prompts".
    static constexpr const char* kPromptKey = "SelectProfileTimeout";

    ProfileListWnd(int width, int height);
    ~ProfileListWnd() override;

    /* Lists the profile of that index in the profile list. */
    void addProfile(int profileIndex, bool isDefault = false);
    void clearProfiles();
    int getProfileCount() const noexcept { return m_items.size(); }
    /* The profile of listed item i; null outside the items. */
    cantica::SongDisplayProfile* getProfile(int i) const;

    /* Shows one button per listed profile (its name; id 500 + its list index; the current one
     * selected and the default) and counts down from seconds. */
    virtual void display(int seconds, const cantica::SongDisplayProfile* current);

    /* Lets the user choose a screen profile over parent within ten seconds; the list index of
     * the chosen profile, the current one's when none was clicked, 0 when the current one is
     * not listed, -1 when the chooser or the parent closed first: callers check it. */
    static int doSelectProfile(PKBaseWnd* parent, const cantica::SongDisplayProfile* current);

private:
    vell::VLIntegerArray m_items;
};

} // namespace stanzaview

#endif
