/* What the reference dialog shows of one song reference and how its answer is written back,
 * without widgets: the seven reference types, the labels and fields each shows, the OK test
 * and the rewrite that changes only what the dialog showed. Any thread. */
#ifndef VERSEWRIGHT_SHEET_REFERENCEFIELDS_H
#define VERSEWRIGHT_SHEET_REFERENCEFIELDS_H

#include <Cantica/songreference.h>

#include <vellrt/vlstring.h>

namespace versewright {

// Types by combo index: songbook, cd, dvd, website, youtube, book, other.
inline constexpr int kReferenceTypeCount = 7;
inline constexpr int kReferenceTypeOther = 6;

// The type's name ("songbook" ...); empty outside 0..6.
vell::VLString referenceTypeName(int index);
// The index whose name equals type without regard to case; "other" when none does.
int referenceTypeIndex(const vell::VLString& type);
// Songbook, cd, dvd and other show the code and title fields; the rest only the value.
bool referenceShowsCodeAndTitle(int index);
// The string-table key of the value's label for the type.
const char* referenceValueLabelKey(int index);

struct ReferenceFields {
    int type = kReferenceTypeOther;
    vell::VLString value;
    vell::VLString code;
    vell::VLString title;
};

// What the dialog opens with: the type, the value, and the code and title of a type that
// shows them ("other" included, so that the fields it shows hold what the reference has).
ReferenceFields referenceFieldsOf(const cantica::SongReference& reference);
// Whether OK is enabled: songbook, cd and dvd need any of value, code and title; the others
// the value. False for no type.
bool referenceFieldsAcceptable(const ReferenceFields& fields);
// Writes the fields into the reference: type and value; code and title for a type that shows
// them (an empty one is removed), removed for a type that hides them. Attributes the dialog
// does not show are kept, in their order.
void applyReferenceFields(const ReferenceFields& fields, cantica::SongReference& reference);

} // namespace versewright

#endif
