// SongRef: the counted reference by which the song database, set entries, playlist items and
// display threads share one song. The last reference to go deletes the song, so removing a
// song from one holder never leaves another holding a freed one.
#ifndef CANTICA_SONGREF_H
#define CANTICA_SONGREF_H

#include <Cantica/song.h>

#include <cstddef>
#include <memory>

namespace cantica {

// Thread rules. A shared song is immutable: through a SongRef it is read as a const Song, and
// it is changed only through edit(), which first gives this reference a copy of its own when
// any other reference holds the song (copy on write). So any number of threads may read one
// song at the same time, each through its own SongRef, without a lock, and a holder that edits
// never changes what another holder sees. A SongRef object itself is a value used by one thread
// at a time (like any value): to hand a song to another thread, copy the SongRef into the
// message and let the receiver keep that copy. Copies may be released on any thread in any
// order.
class SongRef {
public:
    // No song.
    SongRef() noexcept = default;
    // Shares a song of its own: a copy of song, or song's content when it is moved in; either
    // way with song's own sequence.
    explicit SongRef(const Song& song);
    explicit SongRef(Song&& song);

    SongRef(const SongRef&) noexcept = default;
    SongRef& operator=(const SongRef&) noexcept = default;
    SongRef(SongRef&&) noexcept = default;
    SongRef& operator=(SongRef&&) noexcept = default;
    ~SongRef() = default;

    const Song* get() const noexcept { return m_song.get(); }
    const Song& operator*() const noexcept { return *m_song; }
    const Song* operator->() const noexcept { return m_song.get(); }
    explicit operator bool() const noexcept { return m_song != nullptr; }

    // How many references hold the song (0 for none). Other threads may change it at any
    // moment, so it is a hint, except that 1 stays 1 while this reference is not copied.
    long useCount() const noexcept { return m_song.use_count(); }

    // The song, to be changed through this reference alone: when other references hold it, this
    // one first takes a copy of its own (the own sequence included, as the copy stands in for
    // the same song); a reference without a song gets a new empty one. The returned song may be
    // changed until this reference is next copied, assigned or reset: after a copy the song is
    // shared again and must be left as it is.
    Song& edit();

    // Lets the song go; the last reference deletes it.
    void reset() noexcept { m_song.reset(); }

    // The same song object, not songs of equal content.
    friend bool operator==(const SongRef& a, const SongRef& b) noexcept { return a.m_song == b.m_song; }

private:
    std::shared_ptr<Song> m_song;
};

} // namespace cantica

#endif
