// One entry of a song set: its song, numbers and sequence, and its element of the ".sst" form.
#include <Cantica/songset.h>

#include <Cantica/songfiletype.h>

#include "internal/songfilehelpers.h"

#include <vellrt/vlfile.h>

#include <filesystem>

using vell::VLString;

namespace cantica {

namespace {

// The song's file name relative to the set file's folder when both are absolute paths (with
// "../" steps when the song lies elsewhere), else as it stands.
VLString relativeSongPath(const VLString& songPath, const VLString& setPath)
{
    if (!vell::VLFilename::isAbsolute(songPath) || !vell::VLFilename::isAbsolute(setPath))
        return songPath;
    std::filesystem::path song(vell::VLFilename::optimizePath(songPath).toUtf8());
    std::filesystem::path folder(vell::VLFilename::getFolder(vell::VLFilename::optimizePath(setPath)).toUtf8());
    std::filesystem::path relative = song.lexically_relative(folder);
    return relative.empty() ? songPath : VLString(relative.generic_string());
}

} // namespace

SongSetEntry::SongSetEntry(SongRef song, SongOwnership ownership)
    : m_type(kSong), m_song(std::move(song)), m_owns(ownership == SongOwnership::owned)
{
}

SongSetEntry::SongSetEntry(const SongSetEntry& other)
    : m_type(other.m_type), m_song(other.m_song), m_owns(other.m_song ? true : false),
      m_transpose(other.m_transpose), m_capo(other.m_capo), m_tempo(other.m_tempo),
      m_localTranspose(other.m_localTranspose), m_sequence(other.m_sequence),
      m_fromDatabase(other.m_song ? other.m_fromDatabase : false)
{
}

// Built as a whole copy first, so that assigning an entry to itself keeps it as it is.
SongSetEntry& SongSetEntry::operator=(const SongSetEntry& other)
{
    SongSetEntry copy(other);
    m_type = copy.m_type;
    m_song = std::move(copy.m_song);
    m_owns = copy.m_owns;
    m_transpose = copy.m_transpose;
    m_capo = copy.m_capo;
    m_tempo = copy.m_tempo;
    m_localTranspose = copy.m_localTranspose;
    m_sequence = std::move(copy.m_sequence);
    m_fromDatabase = copy.m_fromDatabase;
    return *this;
}

void SongSetEntry::clear()
{
    m_type = kEmpty;
    m_song.reset();
    m_owns = false;
    m_transpose = 0;
    m_capo = 0;
    m_tempo = 0;
    m_localTranspose = 0;
    m_sequence.clear();
    m_fromDatabase = false;
}

void SongSetEntry::set(SongRef song, SongOwnership ownership, SongOrigin origin)
{
    clear();
    m_song = std::move(song);
    m_owns = ownership == SongOwnership::owned;
    m_fromDatabase = origin == SongOrigin::database;
    if (m_song)
        m_type = kSong;
}

void SongSetEntry::transpose(int n) noexcept
{
    if (m_song)
        m_transpose += n;
}

void SongSetEntry::adjustCapo(int n) noexcept
{
    if (m_song)
        m_capo += n;
}

void SongSetEntry::adjustLocalTranspose(int n) noexcept
{
    if (m_song)
        m_localTranspose += n;
}

VLString SongSetEntry::getSequence() const
{
    if (!m_sequence.isEmpty() && !m_sequence.equalsNoCase("auto"))
        return m_sequence;
    return m_song ? m_song->getSequence() : VLString();
}

VLString SongSetEntry::writeToText(OwnSongs ownSongs, const VLString& setPath) const
{
    switch (m_type) {
    case kGap:
        return VLString("<gap></gap>\n");
    case kLine:
        return VLString("<line></line>\n");
    case kSong:
        break;
    default:
        return VLString();
    }
    if (!m_song)
        return VLString(); // nothing that could be read back
    VLString text("<songentry");
    const std::pair<const char*, int> numbers[] = {
        {"transpose", m_transpose}, {"capo", m_capo}, {"tempo", m_tempo}, {"localtranspose", m_localTranspose}};
    for (const auto& [name, value] : numbers)
        if (value != 0)
            text += xmlAttribute(name, VLString::number(value));
    if (!m_sequence.isEmpty())
        text += xmlAttribute("sequence", m_sequence);
    text += VLString(">\n");
    if (m_fromDatabase) {
        text += "<database>" + encodeXml(m_song->uuid()) + VLString("</database>\n");
    } else if (ownSongs == OwnSongs::byFilename && !m_song->filename().isEmpty()) {
        text += "<filename>" + encodeXml(relativeSongPath(m_song->filename(), setPath)) + VLString("</filename>\n");
    } else {
        // The shared song is never changed: the writer, which gives a song without a UUID
        // one, works on a copy.
        Song copy(*m_song);
        text += copy.saveToText(kSongFileSong, XmlProlog::omit);
        if (!text.endsWith("\n"))
            text += u'\n';
    }
    text += VLString("</songentry>\n");
    return text;
}

} // namespace cantica
