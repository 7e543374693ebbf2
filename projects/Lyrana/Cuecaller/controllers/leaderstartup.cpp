// The leader's start-up decisions: profile lookup with fallback and the first song set.
#include <Cuecaller/controllers/leaderstartup.h>

#include <Cantica/songdisplayprofile.h>

namespace cuecaller {

int startupProfileIndex(const vell::VLString& name)
{
    // A negative index means no profile has that name. Index 0 is returned without checking that
    // any profile exists.
    const int index = cantica::SongDisplayProfile::getProfileIndex(name, cantica::SongDisplayProfile::kTargetScreen);
    return index < 0 ? 0 : index;
}

StartupSet chooseStartupSet(const std::vector<vell::VLString>& arguments, const vell::VLString& storedSet,
                            int storedSong, const std::function<bool(const vell::VLString&)>& isFile)
{
    // Element 0 is the program name. Arguments that name no file are passed over, so an option may
    // come before the path.
    for (size_t i = 1; i < arguments.size(); ++i) {
        if (isFile(arguments[i]))
            return StartupSet{arguments[i], true, 0};
    }
    StartupSet stored;
    // The song is set even when path stays empty; Cuecaller::start selects it only after a set has
    // loaded.
    stored.selectSong = storedSong;
    if (isFile(storedSet))
        stored.path = storedSet;
    return stored;
}

} // namespace cuecaller
