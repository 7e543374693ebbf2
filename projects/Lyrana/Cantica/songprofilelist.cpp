// The process-wide list of display profiles: look-ups, and loading the list from the display
// profiles folder with the built-in profiles made and saved where the folder lacks them.
#include <Cantica/songdisplayprofile.h>

#include <Cantica/canticalog.h>
#include <Cantica/songconfig.h>

#include <vellrt/vlatomicfile.h>
#include <vellrt/vlfile.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <filesystem>
#include <mutex>

using vell::VLString;

namespace cantica {

namespace {

// One row of the built-in profiles. An empty file name keeps the profile in memory only.
struct BuiltInProfile {
    const char* name;
    const char* title;
    int type;
    int flags;
    double fontSize;
    double minFontSize;
    bool inverted;
    bool defaultCapo;
    bool defaultLocalTranspose;
    const char* fileName;
};

constexpr int kWordsFlags = 0x18F31;
constexpr int kChordsFlags = 0xD8F33;
constexpr int kBassFlags = 0x18F35;
constexpr int kLargeScreenFlags = 0xB01;
constexpr int kLargePrintFlags = 0xC31;
constexpr int kStagemirrorFlags = 0xA01;
constexpr int kEditorFlags = 0xE0433;

// The piano profile suggests the local transpose of each key and shows it, as its name says
// (it used to take the guitar's capo table and so never showed a local transpose).
constexpr std::array<BuiltInProfile, 16> kBuiltInProfiles = {{
    {"Words", "Words", 3, kWordsFlags, 18, 0, false, false, false, "Words.sdp"},
    {"Chords", "Chords", 3, kChordsFlags, 18, 0, false, false, false, "Chords.sdp"},
    {"GuitarWithCapo", "Guitar with Capo", 3, kChordsFlags, 18, 0, false, true, false, "GuitarWithCapo.sdp"},
    {"PianoWithLocalTranspose", "Piano with Local Transpose", 3,
     kChordsFlags | SongDisplayProfile::kShowLocalTranspose, 18, 0, false, false, true,
     "PianoWithLocalTranspose.sdp"},
    {"Bass", "Bass", 3, kBassFlags, 16, 0, false, false, false, "Bass.sdp"},
    {"LargePrint", "Large Print", 1, kLargeScreenFlags, 30, 0, false, false, false, "LargePrint (Screen).sdp"},
    {"LargePrint", "Large Print", 2, kLargePrintFlags, 24, 20, false, false, false, ""},
    {"LargePrintInverted", "Large Print (Inverted)", 1, kLargeScreenFlags, 30, 0, true, false, false,
     "LargePrintInverted (Screen).sdp"},
    {"ExtraLargePrint", "Extra Large Print", 1, kLargeScreenFlags, 48, 0, false, false, false,
     "ExtraLargePrint (Screen).sdp"},
    {"ExtraLargePrintInverted", "Extra Large Print (Inverted)", 1, kLargeScreenFlags, 48, 0, true, false, false,
     "ExtraLargePrintInverted (Screen).sdp"},
    {"Stagemirror", "Stagemirror", 8, kStagemirrorFlags, 10, 0, false, false, false, "Stagemirror.sdp"},
    {"Versewright", "Versewright", 16, kEditorFlags, 18, 0, false, false, false, "Versewright.sdp"},
    {"LyricglassWords", "Lyricglass Words", 34, kWordsFlags, 18, 0, false, false, false, "LyricglassWords.sdp"},
    {"LyricglassChords", "Lyricglass Chords", 34, kChordsFlags, 18, 0, false, false, false, "LyricglassChords.sdp"},
    {"LyricglassLargePrint", "Lyricglass Large Print", 32, kLargeScreenFlags, 30, 0, false, false, false,
     "LyricglassLargePrint (Screen).sdp"},
    {"LyricglassLargePrint", "Lyricglass Large Print", 2, kLargePrintFlags, 24, 20, false, false, false,
     "LyricglassLargePrint (Print).sdp"},
}};

// The general profiles are rows 1 to 10; the program profiles follow.
constexpr size_t kGeneralProfileCount = 10;

std::recursive_mutex& listLock()
{
    static std::recursive_mutex lock;
    return lock;
}

void loadListLocked(const VLString& folder);

// The folder the list was last loaded from: the only place removeProfile deletes files.
VLString& listFolder()
{
    static VLString folder;
    return folder;
}

// Whether path names a file directly inside folder (names resolved, links followed).
bool isInsideFolder(const VLString& path, const VLString& folder)
{
    if (folder.isEmpty())
        return false;
    std::error_code error;
    const std::filesystem::path file = std::filesystem::weakly_canonical(std::filesystem::path(path.toUtf8()), error);
    if (error)
        return false;
    const std::filesystem::path base = std::filesystem::weakly_canonical(std::filesystem::path(folder.toUtf8()), error);
    return !error && file.parent_path() == base;
}

void ensureLoaded()
{
    if (SongDisplayProfile::m_profileList.empty())
        loadListLocked(theAppConfig().getUserProfileDir());
}

int indexOf(const VLString& name, int mask)
{
    ensureLoaded();
    int index = 0;
    for (const SongDisplayProfile& profile : SongDisplayProfile::m_profileList) {
        if (profile.name() == name && (mask == 0 || (profile.type() & mask) != 0))
            return index;
        ++index;
    }
    return -1;
}

bool hasProfileNamed(const char* name)
{
    for (const SongDisplayProfile& profile : SongDisplayProfile::m_profileList) {
        if (profile.name() == VLString(name))
            return true;
    }
    return false;
}

// Makes a built-in profile, appends it and saves it into folder when it has a file name.
void addBuiltIn(const BuiltInProfile& row, const VLString& folder)
{
    SongDisplayProfile profile;
    profile.create(row.name, row.title, row.type, row.flags, row.fontSize, row.minFontSize, row.inverted,
                   row.defaultCapo, row.defaultLocalTranspose);
    if (*row.fileName != 0) {
        // Without a folder (the configuration was never initialised) there is nowhere safe to
        // write: the profile stays in memory rather than landing in the current folder.
        const VLString path = folder.isEmpty() ? VLString() : vell::VLFilename::concatPaths(folder, row.fileName);
        // Taken by creating the file, never by a look and then a write: a profile another
        // program (a Stylewright adding one of this name) saves there meanwhile is never replaced.
        const vl_status status = path.isEmpty()
                                     ? VL_STATUS_NOT_FOUND
                                     : profile.saveToNewFile([&path](int) { return path; }, 1);
        if (status == vl_status_getFileErrorStatusForCode(EEXIST) && vell::VLFileInfo::isFile(path)) {
            // The file gave no profile of this name: it could not be read, or its user renamed
            // the profile in it. Either way it is theirs, and the built-in stays in memory.
            canticaLog().warning("display profile \"%s\" kept in memory: \"%s\" is left as it is", row.name,
                                 path.toUtf8().c_str());
        } else if (status != VL_STATUS_SUCCESS) {
            canticaLog().warning("display profile \"%s\" could not be saved in \"%s\": status 0x%08X", row.name,
                                 folder.toUtf8().c_str(), status);
        }
    }
    SongDisplayProfile::m_profileList.push_back(std::move(profile));
}

void loadListLocked(const VLString& folder)
{
    std::deque<SongDisplayProfile>& list = SongDisplayProfile::m_profileList;
    list.clear();
    listFolder() = folder;
    if (!folder.isEmpty() && vell::VLFileInfo::isFolder(folder)) {
        // Profiles are saved here: a save killed half-way left its temporary file, which no
        // later save removes if that profile is never saved again.
        vell::VLAtomicFile::removeStaleTemporaries(folder);
        // VLFolder::list sorts by name, so the profiles come in the same order at every start.
        for (const VLString& entry : vell::VLFolder::list(folder, true, false)) {
            if (!entry.endsWith(".sdp", false))
                continue;
            SongDisplayProfile profile;
            if (profile.loadFromFile(vell::VLFilename::concatPaths(folder, entry)) == VL_STATUS_SUCCESS)
                list.push_back(std::move(profile));
        }
    }
    if (list.empty()) {
        for (size_t row = 0; row < kGeneralProfileCount; ++row)
            addBuiltIn(kBuiltInProfiles[row], folder);
    }
    // Each program profile comes back whenever no profile of its name was read; both rows of
    // a name are made together.
    std::array<bool, kBuiltInProfiles.size()> missing{};
    for (size_t row = kGeneralProfileCount; row < kBuiltInProfiles.size(); ++row)
        missing[row] = !hasProfileNamed(kBuiltInProfiles[row].name);
    for (size_t row = kGeneralProfileCount; row < kBuiltInProfiles.size(); ++row) {
        if (missing[row])
            addBuiltIn(kBuiltInProfiles[row], folder);
    }
}

} // namespace

int SongDisplayProfile::getProfileCount()
{
    std::lock_guard lock(listLock());
    ensureLoaded();
    return static_cast<int>(m_profileList.size());
}

SongDisplayProfile* SongDisplayProfile::getProfile(int index)
{
    std::lock_guard lock(listLock());
    ensureLoaded();
    if (index < 0 || index >= static_cast<int>(m_profileList.size()))
        return nullptr;
    return &m_profileList[static_cast<size_t>(index)];
}

SongDisplayProfile* SongDisplayProfile::getProfileByName(const VLString& name, int mask)
{
    std::lock_guard lock(listLock());
    const int index = indexOf(name, mask);
    return index < 0 ? nullptr : &m_profileList[static_cast<size_t>(index)];
}

int SongDisplayProfile::getProfileIndex(const VLString& name, int mask)
{
    std::lock_guard lock(listLock());
    return indexOf(name, mask);
}

void SongDisplayProfile::addProfile(const SongDisplayProfile& profile)
{
    std::lock_guard lock(listLock());
    m_profileList.push_back(profile);
}

bool SongDisplayProfile::removeProfile(SongDisplayProfile* profile)
{
    std::lock_guard lock(listLock());
    auto it = std::find_if(m_profileList.begin(), m_profileList.end(),
                           [profile](const SongDisplayProfile& held) { return &held == profile; });
    if (it == m_profileList.end())
        return false;
    const VLString file = it->filename();
    if (!file.isEmpty()) {
        if (!isInsideFolder(file, listFolder())) {
            canticaLog().warning("display profile file \"%s\" is not in the profiles folder; not deleted",
                                 file.toUtf8().c_str());
            return false;
        }
        std::error_code error;
        std::filesystem::remove(std::filesystem::path(file.toUtf8()), error);
        if (error) {
            canticaLog().warning("display profile file \"%s\" could not be deleted: %s", file.toUtf8().c_str(),
                                 error.message().c_str());
            return false;
        }
    }
    m_profileList.erase(it);
    return true;
}

bool SongDisplayProfile::isProgramProfileName(const VLString& name)
{
    for (size_t row = kGeneralProfileCount; row < kBuiltInProfiles.size(); ++row) {
        if (name == VLString(kBuiltInProfiles[row].name))
            return true;
    }
    return false;
}

void SongDisplayProfile::loadProfileList()
{
    std::lock_guard lock(listLock());
    loadListLocked(theAppConfig().getUserProfileDir());
}

void SongDisplayProfile::loadProfileList(const VLString& folder)
{
    std::lock_guard lock(listLock());
    loadListLocked(folder);
}

} // namespace cantica
