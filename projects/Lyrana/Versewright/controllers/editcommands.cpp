// The commands of the editing window that need no window of their own, their update rules (a
// value command is disabled while it would change nothing) and the play sequence edited by
// clicks.
#include "editcontroller.h"

#include <Cantica/enumnames.h>

#include <algorithm>
#include <array>

namespace versewright {

namespace {

// stepIndent() and updateRule() share this bound, so the menu item goes grey at the same value
// where the command stops having an effect.
constexpr int kMaxIndent = 9;
constexpr int kMaxRepeat = 99;

struct TypeCommand {
    int id;
    int type;
};
// Type values start at 1 because sectionTypeOf() returns 0 for an id that is not in the table, and
// its callers test that result as a condition.
constexpr std::array<TypeCommand, 8> kTypeCommands = {{{cmd::kVerse, 1},
                                                       {cmd::kChorus, 2},
                                                       {cmd::kBridge, 3},
                                                       {cmd::kPreChorus, 4},
                                                       {cmd::kTag, 5},
                                                       {cmd::kIntro, 6},
                                                       {cmd::kEnding, 7},
                                                       {cmd::kMisc, 8}}};

int sectionTypeOf(int id)
{
    for (const TypeCommand& command : kTypeCommands) {
        if (command.id == id)
            return command.type;
    }
    return 0;
}

bool isLineSingers(int id)
{
    // Ten ids map straight to the singers values 0 to 9. The next id up, 32830, already belongs to
    // the section range.
    return id >= cmd::kLineSingersFirst && id <= cmd::kLineSingersFirst + 9;
}

bool isSectionSingers(int id)
{
    return id >= cmd::kSectionSingersFirst && id <= cmd::kSectionSingersDefault;
}

int sectionSingersOf(int id)
{
    // The default id closes the range but stands for 0, so it can't follow the offset rule: 32830
    // gives 1, 32838 gives 9, and 32839 gives 0 rather than 10.
    return id == cmd::kSectionSingersDefault ? 0 : id - cmd::kSectionSingersFirst + 1;
}

int targetBitOf(int id)
{
    // Any id that is neither leader nor band falls through to the audience bit, so call this only
    // with one of the three toggle ids.
    return id == cmd::kTargetLeader ? cantica::kTargetLeader
        : id == cmd::kTargetBand    ? cantica::kTargetBand
                                    : cantica::kTargetAudience;
}

// The repeat after one step: up from "none" (0 or 1) to 2, at most 99; down to 1 (none), never
// below. The same value when the step is at its limit.
int nextRepeat(int repeat, bool up)
{
    // Stepping up goes 0 to 2, 1 to 2, 98 to 99, and 99 stays. Stepping down goes 3 to 2, 2 to 1,
    // and 1 or 0 stays as it is.
    if (up)
        return repeat < kMaxRepeat ? std::max(2, repeat + 1) : repeat;
    return repeat >= 2 ? repeat - 1 : repeat;
}

// Commands that do nothing in this editor; shown disabled rather than enabled and silent.
bool isInert(int id)
{
    switch (id) {
    case cmd::kViewChords:
    case cmd::kViewBass:
    case cmd::kEditBassNote:
    case cmd::kOnF3:
    case cmd::kOnF4:
    case cmd::kUndo:
    case cmd::kCut:
    case cmd::kCopy:
        return true;
    default:
        return false;
    }
}

} // namespace

bool EditController::stepIndent(EditorElement& element, int& indent, int step)
{
    // At a limit the clamp gives back the old value, for example 9 + 1 becomes 9, and the step is
    // reported as no change, leaving the modified flags alone.
    const int next = std::clamp(indent + step, 0, kMaxIndent);
    if (next == indent)
        return false;
    indent = next;
    return changed(element, false);
}

// The result is always true, so a command can end with "return changed(...)". The type and singers
// commands ask for new section ids; indent, repeat, target, link and sequence commands don't.
bool EditController::changed(EditorElement& element, bool renumber)
{
    element.setModified(true);
    if (renumber)
        song().generateSectionIDs();
    m_document.modified = true;
    return true;
}

bool EditController::onCommand(int id)
{
    // The cursor's section and line are created here if missing, so the branches below can use
    // both pointers without a null check.
    auto [section, line] = ensureCursorElements();
    EditorSong& s = song();
    if (const int type = sectionTypeOf(id)) {
        if (section->type == type)
            return false;
        section->type = type;
        return changed(*section, true);
    }
    if (isLineSingers(id)) {
        const int singers = id - cmd::kLineSingersFirst;
        if (line->singers == singers)
            return false;
        line->singers = singers;
        return changed(*line, true);
    }
    if (isSectionSingers(id)) {
        const int singers = sectionSingersOf(id);
        if (section->singers == singers)
            return false;
        section->singers = singers;
        return changed(*section, true);
    }
    // The first section has nothing before it to be kept with, so link and unlink refuse there,
    // and updateRule() disables them by the same test.
    const bool first = cursor.section == 0;
    switch (id) {
    case cmd::kTransposeUp:
    case cmd::kTransposeDown:
        // Transposing concerns the whole song rather than one element, so the document flag is set
        // directly instead of through changed().
        s.transpose(id == cmd::kTransposeUp ? 1 : -1);
        m_document.modified = true;
        return true;
    case cmd::kLineIndentDown:
    case cmd::kLineIndentUp:
        return stepIndent(*line, line->indent, id == cmd::kLineIndentUp ? 1 : -1);
    case cmd::kSectionIndentDown:
    case cmd::kSectionIndentUp:
        return stepIndent(*section, section->indent, id == cmd::kSectionIndentUp ? 1 : -1);
    case cmd::kLineRepeatUp:
    case cmd::kLineRepeatDown: {
        // nextRepeat() signals a limit by returning its input, which is why an equal value means
        // there is nothing to do.
        const int repeat = nextRepeat(line->repeat, id == cmd::kLineRepeatUp);
        if (repeat == line->repeat)
            return false;
        line->repeat = repeat;
        return changed(*line, false);
    }
    case cmd::kSectionRepeatUp:
    case cmd::kSectionRepeatDown: {
        const int repeat = nextRepeat(section->repeat(), id == cmd::kSectionRepeatUp);
        if (repeat == section->repeat())
            return false;
        section->repeatCount = repeat;
        return changed(*section, false);
    }
    case cmd::kTargetAll:
        section->target = 0;
        return changed(*section, false);
    case cmd::kTargetLeader:
    case cmd::kTargetBand:
    case cmd::kTargetAudience:
        // Each command flips its own bit. From 0, which means all, choosing the leader gives the
        // leader alone. When a flip completes the full set, it is stored as 0 again, so "all" has
        // one usual form.
        section->target ^= targetBitOf(id);
        if (section->target == cantica::kTargetAll)
            section->target = 0;
        return changed(*section, false);
    case cmd::kLink:
    case cmd::kUnlink:
        if (first)
            return false;
        section->keepWithPrevious = id == cmd::kLink;
        return changed(*section, false);
    case cmd::kSequenceAuto:
        // Automatic sequencing also ends sequence editing, so later clicks are not taken as
        // additions to the generated sequence.
        mode = 0;
        s.autoSequence = true;
        s.buildAutoSequence();
        return changed(s, false);
    case cmd::kSequenceEdit:
        // The command is a toggle. Entering starts from an empty sequence with numbering back at
        // zero; leaving keeps what was put together and does not turn the automatic sequence back
        // on.
        if (mode == 1) {
            mode = 0;
        } else {
            mode = 1;
            s.autoSequence = false;
            clearSequence();
        }
        return changed(s, false);
    case cmd::kSequenceClear:
        if (mode == 1)
            clearSequence();
        return false;
    default:
        return false;
    }
}

std::optional<CommandState> EditController::updateRule(int id)
{
    // Reading a rule needs real elements too, so on an empty song this call adds a section and a
    // line.
    auto [section, line] = ensureCursorElements();
    auto enable = [](bool on) { return std::optional<CommandState>(CommandState{on, false}); };
    if (isInert(id))
        return enable(false);
    if (const int type = sectionTypeOf(id))
        return enable(section->type != type);
    if (isLineSingers(id))
        return enable(line->singers != id - cmd::kLineSingersFirst);
    if (isSectionSingers(id))
        return enable(section->singers != sectionSingersOf(id));
    const bool first = cursor.section == 0;
    switch (id) {
    case cmd::kTransposeUp:
    case cmd::kTransposeDown:
    case cmd::kEditChord:
    case cmd::kRefresh:
    case cmd::kSongInformation:
    case cmd::kSequenceAuto:
        return enable(true);
    case cmd::kLineIndentDown:
        // These limits repeat the ones in stepIndent() and nextRepeat(). Change them together, or
        // an enabled item may do nothing.
        return enable(line->indent > 0);
    case cmd::kLineIndentUp:
        return enable(line->indent < kMaxIndent);
    case cmd::kLineRepeatUp:
        return enable(line->repeat < kMaxRepeat);
    case cmd::kLineRepeatDown:
        return enable(line->repeat > 1);
    case cmd::kSectionRepeatDown:
        return enable(section->repeat() > 1);
    case cmd::kSectionRepeatUp:
        return enable(section->repeat() < kMaxRepeat);
    case cmd::kSectionIndentDown:
        return enable(section->indent > 0);
    case cmd::kSectionIndentUp:
        return enable(section->indent < kMaxIndent);
    case cmd::kTargetAll:
        // Both stored forms of "all", 0 and the full mask, check this item. The single targets
        // below exclude the full mask, so they are never checked along with it.
        return CommandState{true, section->target == 0 || section->target == cantica::kTargetAll};
    case cmd::kTargetLeader:
    case cmd::kTargetBand:
    case cmd::kTargetAudience:
        return CommandState{true, (section->target & targetBitOf(id)) != 0 && section->target != cantica::kTargetAll};
    case cmd::kLink:
        return enable(!first && !section->keepWithPrevious);
    case cmd::kUnlink:
        return enable(!first && section->keepWithPrevious);
    case cmd::kSequenceEdit:
        return CommandState{true, mode == 1};
    case cmd::kSequenceClear:
        return enable(mode == 1);
    default:
        return std::nullopt;
    }
}

// Positions count from 1: the first click stores 1 and writes the id without a comma, the second
// stores 2 and puts a comma first. A section clicked twice keeps both positions in playOrder.
void EditController::appendToSequence(int sectionIndex)
{
    EditorSection* section = song().getSection(sectionIndex);
    if (!section)
        return;
    section->playOrder.push_back(sequenceCounter + 1);
    if (sequenceCounter != 0)
        song().sequence += u',';
    song().sequence += section->id;
    ++sequenceCounter;
}

void EditController::clearSequence()
{
    // Positions on the sections, the sequence text and the counter describe the same list, so they
    // are reset together. Old positions left behind would clash with the new numbering.
    for (auto& section : song().sections)
        section->playOrder.clear();
    song().sequence.clear();
    sequenceCounter = 0;
}

} // namespace versewright
