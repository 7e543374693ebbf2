// Building the editor's song from the song model (any file form it reads), the section id
// renumbering and the automatic play sequence.
#include "editorsong.h"

#include <Cantica/enumnames.h>
#include <Cantica/song.h>

#include <map>

namespace versewright {

vl_status EditorSong::loadFromFile(const vell::VLString& path)
{
    clear();
    cantica::Song song;
    const vl_status status = song.loadFromFile(path);
    if (status == VL_STATUS_SUCCESS)
        loadFromSong(song);
    return status;
}

void EditorSong::loadFromSong(const cantica::Song& song)
{
    fileType = song.loadedFileType();
    info = song.info();
    uuid = song.uuid();
    updated = song.updated();
    for (int i = 0; i < song.getSectionCount(); ++i) {
        auto section = std::make_unique<EditorSection>(*song.getSection(i));
        section->owner = this;
        sections.push_back(std::move(section));
    }
    // Renumbering works out every id and the sequence afresh, so once after the last section
    // gives what a renumbering after each one would, without work that grows with the square of
    // the sections.
    if (!sections.empty()) {
        setModified(true);
        generateSectionIDs();
    }
    const vell::VLString stored = info.sequence();
    autoSequence = stored.isEmpty() || stored.equalsNoCase(vell::VLString(u"auto"));
    buildAutoSequence();
}

void EditorSong::generateSectionIDs()
{
    std::map<int, int> counts;
    bool changed = false;
    for (auto& section : sections) {
        const int count = ++counts[section->type];
        const vell::VLString name = cantica::sectionTypeName(section->type);
        const vell::VLString id = name.left(1) + vell::VLString::number(count);
        if (id != section->id) {
            section->id = id;
            changed = true;
        }
    }
    if (changed || info.sequence().isEmpty())
        buildAutoSequence();
}

void EditorSong::buildAutoSequence()
{
    if (!autoSequence) {
        sequence = info.sequence();
        return;
    }
    vell::VLString result;
    vell::VLString lastPreChorus;
    vell::VLString lastChorus;
    auto appendRepeats = [&]() {
        if (!lastPreChorus.isEmpty())
            result += vell::VLString(u",") + lastPreChorus;
        if (!lastChorus.isEmpty())
            result += vell::VLString(u",") + lastChorus;
    };
    auto isVerseOrBridge = [](int type) { return type == cantica::kSectionVerse || type == cantica::kSectionBridge; };
    for (std::size_t i = 0; i < sections.size(); ++i) {
        const EditorSection& section = *sections[i];
        if (i > 0) {
            if (isVerseOrBridge(section.type) && sections[i - 1]->type != cantica::kSectionChorus)
                appendRepeats();
            result += u',';
        }
        result += section.id;
        if (section.type == cantica::kSectionPreChorus)
            lastPreChorus = section.id;
        else if (section.type == cantica::kSectionChorus)
            lastChorus = section.id;
    }
    if (!sections.empty() && isVerseOrBridge(sections.back()->type))
        appendRepeats();
    sequence = result;
}

} // namespace versewright
