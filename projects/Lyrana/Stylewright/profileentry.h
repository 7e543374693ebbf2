/* ProfileEntry: one row of the display profile list: name, title, whether chords are shown, the
 * transpose and the targets of a profile of the process-wide list (not owned). The targets
 * tell apart the profiles that share a name and title (a screen and a print form of one
 * profile). Window thread. */
#ifndef STYLEWRIGHT_PROFILEENTRY_H
#define STYLEWRIGHT_PROFILEENTRY_H

#include <ListWindow/listrow.h>

namespace cantica {
class SongDisplayProfile;
}

class ProfileEntry : public ListRow {
public:
    static constexpr int kColumnCount = 5;

    explicit ProfileEntry(cantica::SongDisplayProfile* profile) : m_profile(profile) {}

    static vell::VLString getColumnTitle(int column);
    int getColumnCount() const override { return kColumnCount; }
    vell::VLString getCellText(int column) const override;

    cantica::SongDisplayProfile* profile() const noexcept { return m_profile; }

private:
    cantica::SongDisplayProfile* m_profile;
};

#endif
