// Names of the small numbers the song model stores: singers, section types, section targets
// and text styles, both ways. Names are read without regard to case. Any thread.
#ifndef CANTICA_ENUMNAMES_H
#define CANTICA_ENUMNAMES_H

#include <vellrt/vlstring.h>

namespace cantica {

// Section types.
enum SectionType : int {
    kSectionVerse = 1,
    kSectionChorus = 2,
    kSectionBridge = 3,
    kSectionPreChorus = 4,
    kSectionTag = 5,
    kSectionIntro = 6,
    kSectionEnding = 7,
    kSectionMisc = 8,
};

// Target bits of a section; 0 means "no restriction".
enum TargetBits : int {
    kTargetLeader = 1,
    kTargetBand = 2,
    kTargetAudience = 4,
    kTargetAll = kTargetLeader | kTargetBand | kTargetAudience,
};

// Singer codes 0 (Default) to 9 (Audience).
enum SingerType : int {
    kSingersDefault = 0,
    kSingersAll = 1,
    kSingersWomen = 2,
    kSingersMen = 3,
    kSingersLeader = 4,
    kSingersChoir = 5,
    kSingersChildren = 6,
    kSingersAdults = 7,
    kSingersCongregation = 8,
    kSingersAudience = 9,
};

// "All", "Women", ... for 1..9; "Default" for any other code.
vell::VLString singerTypeName(int code);
// The code of a singer name; "ladies" also reads as Women; unknown names give 0 (Default).
int singerTypeFromName(const vell::VLString& name);

// "Verse" .. "Misc" for 1..8; "Verse" for any other number.
vell::VLString sectionTypeName(int type);
// The type of a section name; unknown names give 1 (Verse).
int sectionTypeFromName(const vell::VLString& name);

// "All" for 0 and for 7; otherwise "Leader", "Band", "Audience" for the bits set, in that
// order, joined by separator. Other bits are ignored.
vell::VLString targetName(int bits, const vell::VLString& separator);
// Reads a comma-separated list of target names (blanks around a name are ignored). "All"
// reads as all three bits, so a section written as "All" is shown on every target after it
// is read back; a text without a known name gives 0.
int targetFromName(const vell::VLString& text);

// Text style names as the song files use them: 2 "Chorus", 3 "Bridge", 9 "Chord",
// 10 "Instruction", 11 "Number", 12 "Reference", 13 "Copyright", every other number "Verse".
vell::VLString textStyleName(int style);
// The inverse of textStyleName: one of those names gives its number, any other name 1 (Verse).
int textStyleFromName(const vell::VLString& name);

} // namespace cantica

#endif
