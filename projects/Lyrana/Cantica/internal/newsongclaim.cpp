// Claims on new songs in the "New Songs" folder: made with their holder's record, files moved
// in and out without ever replacing one, and claims of programs that are gone taken over.
#include "newsongclaim.h"

#include <Cantica/canticalog.h>

#include <vellrt/vlatomicfile.h>
#include <vellrt/vlfile.h>
#include <vellrt/vlholder.h>
#include <vellrt/vltime.h>

#include <atomic>
#include <cerrno>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

using vell::VLString;

namespace cantica {

namespace {

const VLString kClaimPrefix(".taking-");
const VLString kHolderName("holder");
// How many other names a moved file may take when its own is in use where it goes.
constexpr int kMaxOtherNames = 1000;

VLString inFolder(const VLString& folder, const VLString& name)
{
    return vell::VLFilename::concatPaths(folder, name);
}

// Moves the file into folder under its own name, or "<name> 2.song", "<name> 3.song" ... when
// that is taken: never onto a file that is there. The path it got, or empty (errno set).
VLString moveWithoutReplacing(const VLString& path, const VLString& folder)
{
    const VLString name = vell::VLFilename::getFileName(path);
    const VLString base = vell::VLFilename::getBaseName(path);
    const VLString extension = vell::VLFilename::getExtension(path);
    const std::string from = path.toUtf8();
    for (int attempt = 0; attempt <= kMaxOtherNames; ++attempt) {
        const VLString target = inFolder(folder, attempt == 0 ? name
                                                              : base + VLString(" ") + VLString::number(attempt + 1) + extension);
        if (vell::VLAtomicFile::systemCalls().renameNoReplace(from.c_str(), target.toUtf8().c_str()) == 0)
            return target;
        if (errno != EEXIST)
            return VLString();
    }
    return VLString();
}

// This computer's name as claim names carry it.
VLString hostInNames()
{
    return vell::VLFilename::makeSafeFileName(vell::VLHolder::thisHost(), "host");
}

// The process on this computer that made a claim, from the claim's name: "<host>-<pid>-<n>"
// after the prefix, or "<pid>" in a claim of the earlier form (which held no record); 0 when
// the name names none or another computer.
pid_t makerOnThisHost(const VLString& name)
{
    const std::string rest = name.toUtf8().substr(kClaimPrefix.toUtf8().size());
    const auto isNumber = [](const std::string& text) {
        return !text.empty() && text.size() <= 9 && text.find_first_not_of("0123456789") == std::string::npos;
    };
    if (isNumber(rest))
        return static_cast<pid_t>(std::stol(rest));
    const size_t lastDash = rest.rfind('-');
    const size_t pidDash = lastDash == std::string::npos || lastDash == 0 ? std::string::npos : rest.rfind('-', lastDash - 1);
    if (pidDash == std::string::npos || !isNumber(rest.substr(lastDash + 1)))
        return 0;
    const std::string pid = rest.substr(pidDash + 1, lastDash - pidDash - 1);
    if (!isNumber(pid) || rest.substr(0, pidDash) != hostInNames().toUtf8())
        return 0;
    return static_cast<pid_t>(std::stol(pid));
}

// Whether the claim's holder is gone (see the header comment).
bool isStale(const VLString& claimFolder)
{
    vell::VLHolder holder;
    if (vell::VLHolder::read(inFolder(claimFolder, kHolderName), holder))
        return !holder.isThisProcess() && holder.isGone(NewSongClaim::kMaxAgeOnOtherHostSeconds);
    // No record: a claim being made (or whose maker was killed while it made it), or one of the
    // earlier form. Its name says which process of this computer made it.
    if (const pid_t maker = makerOnThisHost(vell::VLFilename::getFileName(claimFolder)))
        return maker != ::getpid() && vell::VLHolder::processStartOf(maker) == 0;
    const int64_t changed = vell::VLFileInfo::getModifiedTime(claimFolder);
    const int64_t age = vell::VLTime::now().seconds() - changed;
    return changed >= 0 && (age > NewSongClaim::kMaxAgeOnOtherHostSeconds || age < -NewSongClaim::kMaxAgeOnOtherHostSeconds);
}

} // namespace

NewSongClaim::NewSongClaim(const VLString& newSongsDir) : m_newSongsDir(newSongsDir) {}

NewSongClaim::~NewSongClaim()
{
    release();
}

bool NewSongClaim::isClaimName(const VLString& name)
{
    return name.startsWith(kClaimPrefix);
}

bool NewSongClaim::make()
{
    if (!m_folder.isEmpty())
        return true;
    static std::atomic<unsigned> counter{0};
    const VLString host = hostInNames();
    for (int attempt = 0; attempt < 100; ++attempt) {
        const VLString folder = inFolder(m_newSongsDir, kClaimPrefix + host + VLString("-") +
                                                            VLString::number(static_cast<long>(::getpid())) + VLString("-") +
                                                            VLString::number(counter++));
        if (::mkdir(folder.toUtf8().c_str(), 0777) != 0) {
            if (errno == EEXIST)
                continue;
            canticaLog().warning("no claim on new songs could be made in \"%s\": %s", m_newSongsDir.toUtf8().c_str(),
                                 vl_status_getText(vl_status_getFileErrorStatusForCode(errno)));
            return false;
        }
        const vl_status written = vell::VLHolder::current().writeExclusive(inFolder(folder, kHolderName));
        if (written != VL_STATUS_SUCCESS) {
            vell::VLFolder::remove(folder);
            canticaLog().warning("no claim on new songs could be made in \"%s\": %s", m_newSongsDir.toUtf8().c_str(),
                                 vl_status_getText(written));
            return false;
        }
        m_folder = folder;
        return true;
    }
    return false;
}

bool NewSongClaim::take(const VLString& path, VLString& claimedPath)
{
    if (m_folder.isEmpty())
        return false;
    claimedPath = moveWithoutReplacing(path, m_folder);
    return !claimedPath.isEmpty();
}

bool NewSongClaim::staleClaimsExist() const
{
    for (const VLString& name : vell::VLFolder::list(m_newSongsDir, false, true)) {
        const VLString folder = inFolder(m_newSongsDir, name);
        if (isClaimName(name) && folder != m_folder && isStale(folder))
            return true;
    }
    return false;
}

std::vector<VLString> NewSongClaim::takeOverStaleClaims()
{
    std::vector<VLString> taken;
    if (m_folder.isEmpty())
        return taken;
    for (const VLString& name : vell::VLFolder::list(m_newSongsDir, false, true)) {
        const VLString stale = inFolder(m_newSongsDir, name);
        if (!isClaimName(name) || stale == m_folder || !isStale(stale))
            continue;
        vell::VLHolder holder;
        vell::VLHolder::read(inFolder(stale, kHolderName), holder);
        int moved = 0;
        for (const VLString& file : vell::VLFolder::list(stale, true, false)) {
            if (!file.endsWith(".song", false))
                continue; // a claim holds new songs only; anything else is its own
            // Each file goes to whichever program renames it first.
            const VLString claimed = moveWithoutReplacing(inFolder(stale, file), m_folder);
            if (!claimed.isEmpty()) {
                taken.push_back(claimed);
                ++moved;
            }
        }
        if (moved > 0)
            canticaLog().info("took over %d new song file(s) that %s left being taken in", moved,
                              holder.describe().toUtf8().c_str());
        // Whoever empties it removes it, with a record its maker was killed while writing; while
        // another taker still moves files out, it stays.
        vell::VLAtomicFile::removeStaleTemporaries(stale);
        vell::VLFile::remove(inFolder(stale, kHolderName));
        vell::VLFolder::remove(stale);
    }
    return taken;
}

bool NewSongClaim::giveBack(const VLString& claimedPath)
{
    return !moveWithoutReplacing(claimedPath, m_newSongsDir).isEmpty();
}

void NewSongClaim::release()
{
    if (m_folder.isEmpty())
        return;
    const vell::VLStringArray left = vell::VLFolder::list(m_folder);
    if (left.size() == 1 && left[0] == kHolderName) {
        vell::VLFile::remove(inFolder(m_folder, kHolderName));
        vell::VLFolder::remove(m_folder);
    } else if (left.size() > 1) {
        canticaLog().warning("new song files stay in \"%s\"; they are taken in after this program has ended",
                             m_folder.toUtf8().c_str());
    }
    m_folder = VLString();
}

} // namespace cantica
