// Constant per-key tables shared by the built-in display profiles.
#include <Cantica/keytables.h>

#include <Cantica/notes.h>

#include <array>

namespace cantica {

namespace {

using NoteNames = std::array<vell::VLString, kNotesPerOctave>;

NoteNames makeNames(std::array<const char*, kNotesPerOctave> names)
{
    NoteNames result;
    for (size_t i = 0; i < names.size(); ++i)
        result[i] = names[i];
    return result;
}

const std::array<NoteNames, kNotesPerOctave>& noteNameTables()
{
    // Built on the first call, and only once even if several threads arrive together; the
    // references handed out point into this table.
    static const std::array<NoteNames, kNotesPerOctave> tables = [] {
        const NoteNames plain = makeNames({"C", "C#", "D", "Eb", "E", "F", "F#", "G", "Ab", "A", "Bb", "B"});
        std::array<NoteNames, kNotesPerOctave> byKey;
        // The fill must come first, since it would overwrite the exceptions below, which are
        // indexed by key, then note.
        byKey.fill(plain);
        byKey[3][6] = "Gb";  // Eb
        byKey[10][6] = "Gb"; // Bb
        byKey[4][8] = "G#";  // E
        byKey[6][8] = "G#";  // F#
        byKey[8][1] = "Db";  // Ab
        byKey[8][6] = "Gb";
        return byKey;
    }();
    return tables;
}

// Key minus capo is the key of the shapes played, always C, D, E, G or A: F is 5 - 3 = 2, D.
constexpr std::array<int, kNotesPerOctave> kCapoByKey = {0, 1, 0, 1, 0, 3, 4, 0, 1, 0, 3, 4};
// Added to the key: F# gives 6 - 1 = 5, F; B gives 11 + 1 = 12, which wraps to C.
constexpr std::array<int, kNotesPerOctave> kLocalTransposeByKey = {0, -1, 0, 0, 0, 0, -1, 0, -1, 0, 0, 1};

} // namespace

const vell::VLString& builtInKeyName(int key)
{
    return keyNoteName(key);
}

const vell::VLString& builtInNoteName(int key, int note)
{
    // Wrapping precedes the casts because a negative int would become a huge index; key -2 with
    // note 18 reads [10][6], "Gb".
    return noteNameTables()[static_cast<size_t>(wrapNote(key))][static_cast<size_t>(wrapNote(note))];
}

int builtInDefaultCapoPosition(int key)
{
    return kCapoByKey[static_cast<size_t>(wrapNote(key))];
}

int builtInDefaultLocalTranspose(int key)
{
    return kLocalTransposeByKey[static_cast<size_t>(wrapNote(key))];
}

} // namespace cantica
