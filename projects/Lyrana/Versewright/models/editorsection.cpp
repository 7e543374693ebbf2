// The editor section's lines and properties.
#include "editorsection.h"

#include <Cantica/songsection.h>

#include <algorithm>

namespace versewright {

// The section owns its lines in display order, and each line points back through owner so that its
// edits climb to the section and on to the song. Adding or removing a line marks the section
// itself, while transposing leaves the marking to the chords.
EditorSection::EditorSection() = default;

EditorSection::EditorSection(const cantica::SongSection& section)
    : type(section.type()), singers(section.singers()), target(section.target()), repeatCount(section.repeat()),
      indent(section.indent()), spaceBefore(section.spaceBefore()), keepWithPrevious(section.keepWithPrevious())
{
    for (int i = 0; i < section.getLineCount(); ++i) {
        auto line = std::make_unique<EditorLine>(*section.getLine(i));
        line->owner = this;
        lines.push_back(std::move(line));
        // A section copied with at least one line starts out changed; owner is still null here, so
        // the mark climbs no further.
        setModified(true);
    }
}

EditorSection::~EditorSection()
{
    clear();
}

void EditorSection::clear()
{
    for (auto& line : lines)
        line->owner = nullptr;
    lines.clear();
}

EditorLine* EditorSection::getLine(int i) const
{
    return i >= 0 && i < getLineCount() ? lines[std::size_t(i)].get() : nullptr;
}

int EditorSection::hitTestLine(CPoint p, bool nearest) const
{
    return hitTestList(lines, p, nearest);
}

EditorLine* EditorSection::insertLine(EditorLine* line, int index)
{
    // With three lines, index 7 becomes 3 and appends, while -1 becomes 0.
    index = std::clamp(index, 0, getLineCount());
    line->owner = this;
    lines.insert(lines.begin() + index, std::unique_ptr<EditorLine>(line));
    setModified(true);
    return line;
}

EditorLine* EditorSection::addLine(EditorLine* line)
{
    return insertLine(line, getLineCount());
}

EditorLine* EditorSection::removeLine(int index, bool destroy)
{
    if (index < 0 || index >= getLineCount())
        return nullptr;
    // The line is moved out first because erase destroys whatever its slot still holds.
    std::unique_ptr<EditorLine> taken = std::move(lines[std::size_t(index)]);
    lines.erase(lines.begin() + index);
    EditorLine* handed = nullptr;
    if (destroy)
        taken.reset();
    else
        handed = taken.release();
    setModified(true);
    return handed;
}

void EditorSection::transpose(int semitones)
{
    // A line without chords stays unmarked.
    for (auto& line : lines)
        line->transpose(semitones);
}

} // namespace versewright
