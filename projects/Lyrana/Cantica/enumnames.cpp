// The name tables of singers, section types, targets and text styles.
#include <Cantica/enumnames.h>

#include <array>
#include <utility>

namespace cantica {

namespace {

struct NamedCode {
    const char* name;
    int code;
};

constexpr std::array<const char*, 10> kSingerNames = {
    "Default", "All", "Women", "Men", "Leader", "Choir", "Children", "Adults", "Congregation", "Audience"};

// Names read for singers; "ladies" is an older spelling of Women kept by existing files.
constexpr std::array<NamedCode, 10> kSingerReadNames = {{
    {"all", 1}, {"women", 2}, {"ladies", 2}, {"men", 3}, {"leader", 4}, {"choir", 5},
    {"children", 6}, {"adults", 7}, {"congregation", 8}, {"audience", 9},
}};

constexpr std::array<const char*, 9> kSectionNames = {
    "Verse", "Verse", "Chorus", "Bridge", "PreChorus", "Tag", "Intro", "Ending", "Misc"};

constexpr std::array<NamedCode, 8> kTextStyleNames = {{
    {"Verse", 1}, {"Chorus", 2}, {"Bridge", 3}, {"Chord", 9}, {"Instruction", 10},
    {"Number", 11}, {"Reference", 12}, {"Copyright", 13},
}};

} // namespace

vell::VLString singerTypeName(int code)
{
    if (code < 1 || code >= static_cast<int>(kSingerNames.size()))
        code = 0;
    return kSingerNames[static_cast<size_t>(code)];
}

int singerTypeFromName(const vell::VLString& name)
{
    for (const NamedCode& entry : kSingerReadNames)
        if (name.equalsNoCase(entry.name))
            return entry.code;
    return kSingersDefault;
}

vell::VLString sectionTypeName(int type)
{
    if (type < kSectionVerse || type > kSectionMisc)
        type = kSectionVerse;
    return kSectionNames[static_cast<size_t>(type)];
}

int sectionTypeFromName(const vell::VLString& name)
{
    for (int type = kSectionVerse; type <= kSectionMisc; ++type)
        if (name.equalsNoCase(kSectionNames[static_cast<size_t>(type)]))
            return type;
    return kSectionVerse;
}

vell::VLString targetName(int bits, const vell::VLString& separator)
{
    if (bits == 0 || bits == kTargetAll)
        return "All";
    static constexpr std::array<NamedCode, 3> kBitNames = {{
        {"Leader", kTargetLeader}, {"Band", kTargetBand}, {"Audience", kTargetAudience}}};
    vell::VLString text;
    for (const NamedCode& entry : kBitNames) {
        if (!(bits & entry.code))
            continue;
        if (!text.isEmpty())
            text += separator;
        text += entry.name;
    }
    return text;
}

int targetFromName(const vell::VLString& text)
{
    int bits = 0;
    for (const vell::VLString& piece : text.split(",")) {
        const vell::VLString name = piece.trimmed();
        if (name.equalsNoCase("All"))
            return kTargetAll;
        if (name.equalsNoCase("Leader"))
            bits |= kTargetLeader;
        else if (name.equalsNoCase("Band"))
            bits |= kTargetBand;
        else if (name.equalsNoCase("Audience"))
            bits |= kTargetAudience;
    }
    return bits;
}

vell::VLString textStyleName(int style)
{
    for (const NamedCode& entry : kTextStyleNames)
        if (entry.code == style)
            return entry.name;
    return "Verse";
}

int textStyleFromName(const vell::VLString& name)
{
    for (const NamedCode& entry : kTextStyleNames)
        if (name.equalsNoCase(entry.name))
            return entry.code;
    return 1;
}

} // namespace cantica
