// File dialog filters in the suite's text form: pairs of a description and its patterns, each
// part ended by "|", the list ended by a second "|":
//   "Lyrana Files (*.song)|*.song|Text Files (*.txt)|*.txt||"
// Patterns within one filter are separated by ";" (blanks around them are ignored). The GUI
// turns the pairs into its own dialog filters and reports the chosen one by its position,
// counted from 1 as the suite's file types are.
#ifndef CANTICA_FILEFILTER_H
#define CANTICA_FILEFILTER_H

#include <vellrt/vlstring.h>
#include <vellrt/vlstringarray.h>

#include <vector>

namespace cantica {

// The song open and import dialogs: every form the library reads. They open on every file:
// songs are told by their content, and OpenSong keeps its songs in files without an extension,
// which a filter of extensions would hide.
inline constexpr const char* kSongOpenFilter =
    "All Files (*.*)|*.*|Song Files (*.song;*.sng;*.xml;*.txt)|*.song; *.sng; *.xml; *.txt|"
    "Lyrana Files (*.song)|*.song|XML Song Files (*.xml)|*.xml|Creative Lifestyle Song Files (*.sng)|*.sng|"
    "Text Files (*.txt)|*.txt||";
// The song save dialogs: the positions 1, 2 and 3 are the file types that the library writes.
inline constexpr const char* kSongSaveFilter =
    "Lyrana Files (*.song)|*.song|Text Files (*.txt)|*.txt|Other Song Files (*.sng)|*.sng||";

struct FileFilter {
    vell::VLString description; // as written, the patterns in brackets included
    vell::VLStringArray patterns;
};

// The filters of a text in the form above. A description without patterns (a text that ends
// early) is dropped; empty patterns are skipped.
std::vector<FileFilter> parseFileFilter(const vell::VLString& text);

} // namespace cantica

#endif
