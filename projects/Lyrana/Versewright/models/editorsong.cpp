// The editor song's sections and identity.
#include "editorsong.h"

#include <vellrt/vluuid.h>

#include <algorithm>

namespace versewright {

// Header and footer keep pointers to the song's own info, which clear empties in place, so those
// pointers stay valid. Adding or removing a section changes the list, marks the song, then
// renumbers the ids.
EditorSong::EditorSong() : header(&info, this), footer(&info, this) {}

EditorSong::~EditorSong() = default;

void EditorSong::clear()
{
    // Destroys the sections with all their lines; the uuid is left as it is.
    sections.clear();
    info.clear();
    fileType = 0;
    autoSequence = true;
    sequence.clear();
}

void EditorSong::generateUUID()
{
    uuid = vell::VLUUID::generate().toString();
}

EditorSection* EditorSong::getSection(int i) const
{
    return i >= 0 && i < getSectionCount() ? sections[std::size_t(i)].get() : nullptr;
}

int EditorSong::hitTestSection(CPoint p, bool nearest) const
{
    return hitTestList(sections, p, nearest);
}

EditorSection* EditorSong::addSection(EditorSection* section)
{
    return insertSection(section, getSectionCount());
}

EditorSection* EditorSong::insertSection(EditorSection* section, int index)
{
    index = std::clamp(index, 0, getSectionCount());
    section->owner = this;
    sections.insert(sections.begin() + index, std::unique_ptr<EditorSection>(section));
    setModified(true);
    // Renumbering waits until the section stands at its final index.
    generateSectionIDs();
    return section;
}

EditorSection* EditorSong::removeSection(int index, bool destroy)
{
    if (index < 0 || index >= getSectionCount())
        return nullptr;
    std::unique_ptr<EditorSection> taken = std::move(sections[std::size_t(index)]);
    sections.erase(sections.begin() + index);
    // Unlike a line handed out by EditorSection::removeLine, the section forgets its owner, so
    // later edits to it no longer mark this song.
    taken->owner = nullptr;
    EditorSection* handed = nullptr;
    if (destroy)
        taken.reset();
    else
        handed = taken.release();
    setModified(true);
    generateSectionIDs();
    return handed;
}

void EditorSong::transpose(int semitones)
{
    // The header's key text is made from info, so info is transposed along with the chords.
    info.transpose(semitones);
    for (auto& section : sections)
        section->transpose(semitones);
}

} // namespace versewright
