// SongRef's copy on write.
#include <Cantica/songref.h>

#include <atomic>

namespace cantica {

// Copies and moves of a song leave its own sequence behind; the shared song stands in for the
// same song, so it takes the sequence along.
SongRef::SongRef(const Song& song) : m_song(std::make_shared<Song>(song))
{
    m_song->setLocalSequence(song.localSequence());
}

SongRef::SongRef(Song&& song)
{
    vell::VLString sequence = song.localSequence();
    m_song = std::make_shared<Song>(std::move(song));
    m_song->setLocalSequence(sequence);
}

Song& SongRef::edit()
{
    if (!m_song) {
        m_song = std::make_shared<Song>();
    } else if (m_song.use_count() != 1) {
        auto own = std::make_shared<Song>(*m_song);
        own->setLocalSequence(m_song->localSequence());
        m_song = std::move(own);
    } else {
        // The count is read without ordering. When it is 1 because another thread has just
        // released its reference, that release was a release operation on the count; this
        // fence makes the other thread's last reads of the song happen before our writes.
        std::atomic_thread_fence(std::memory_order_acquire);
    }
    return *m_song;
}

} // namespace cantica
