/* The leader's options: their names in the group "options/" + the program name, and the small
 * reader and writer that the leader's parts share. Window thread only. */
#ifndef CUECALLER_LEADEROPTIONS_H
#define CUECALLER_LEADEROPTIONS_H

#include <vellrt/vlstring.h>

#include <cstdint>

namespace util {
class VLAppConfig;
}

namespace cuecaller {

inline constexpr const char* kOptionSelectedProfile = "SelectedProfile";
inline constexpr const char* kOptionLiveMode = "LiveMode";
inline constexpr const char* kOptionBlockMode = "BlockMode";
inline constexpr const char* kOptionSelectedSongSet = "SelectedSongSet";
inline constexpr const char* kOptionSelectedSong = "SelectedSong";
inline constexpr const char* kOptionSongSetFolder = "SongSetFolder";
inline constexpr const char* kOptionSongFolder = "SongFolder";

class LeaderOptions {
public:
    // config outlives the options.
    explicit LeaderOptions(util::VLAppConfig& config) : m_config(config) {}

    vell::VLString get(const char* name, const vell::VLString& fallback) const;
    int32_t get(const char* name, int32_t fallback) const;
    void set(const char* name, const vell::VLString& value);
    void set(const char* name, int32_t value);
    // The program's name, as the title shows it.
    vell::VLString programName() const;

private:
    vell::VLString group() const;

    util::VLAppConfig& m_config;
};

} // namespace cuecaller

#endif
