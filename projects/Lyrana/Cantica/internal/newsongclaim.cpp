// Claims on new songs in the "New Songs" folder: made with their holder's record, files moved
// in and out without ever replacing one, and claims of programs that are gone taken over.
#include "newsongclaim.h"

#include <Cantica/canticalog.h>

#include <vellrt/vlatomicfile.h>
#include <vellrt/vlfile.h>
#include <vellrt/vlholder.h>
#include <vellrt/vltime.h>

#include <atomic>
#include <chrono>
#include <cerrno>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using vell::VLString;

namespace cantica {

namespace {

const VLString kClaimPrefix(".taking-");
const VLString kHolderName("holder");
// A claim taken over whole: the folder of the claim, moved into its taker's claim.
const VLString kTakenPrefix(".taken-");
// A song of the claim on its way back to New Songs (see giveBack).
const VLString kGivingBackPrefix(".giving-back-");
// How many other names a moved file may take when its own is in use where it goes.
constexpr int kMaxOtherNames = 1000;

VLString inFolder(const VLString& folder, const VLString& name)
{
    return vell::VLFilename::concatPaths(folder, name);
}

// The name a file of that name takes at the given attempt: its own, then "<name> 2.song",
// "<name> 3.song" ...
VLString nameAt(const VLString& name, int attempt)
{
    if (attempt == 0)
        return name;
    return vell::VLFilename::getBaseName(name) + VLString(" ") + VLString::number(attempt + 1) +
           vell::VLFilename::getExtension(name);
}

bool exists(const VLString& path)
{
    struct stat info {};
    return ::lstat(path.toUtf8().c_str(), &info) == 0 || errno != ENOENT;
}

// Moves the file or folder at path into the claim's own folder under name, or under another
// free name of nameAt's sequence: the path it got, or empty (errno set: ENOENT when another
// program moved it first). Nothing but its maker puts files into a claim, so a name found free
// stays free until the rename, and the rename itself is a plain one: atomic on every file
// system, network ones included, so of several programs that move one file exactly one gets
// it and nothing is ever removed under the name it had, which another program may give a new
// file of its own at any moment.
VLString moveIntoOwnFolder(const VLString& path, const VLString& ownFolder, const VLString& name)
{
    for (int attempt = 0; attempt <= kMaxOtherNames; ++attempt) {
        const VLString target = inFolder(ownFolder, nameAt(name, attempt));
        if (exists(target))
            continue;
        if (vell::VLAtomicFile::systemCalls().rename(path.toUtf8().c_str(), target.toUtf8().c_str()) == 0)
            return target;
        return VLString();
    }
    errno = EEXIST;
    return VLString();
}

// Moves a file of the claim into folder (where other programs put files too) under name or the
// next free one of nameAt's sequence, never onto a file that is there. The path it got, or empty
// (errno set).
VLString moveWithoutReplacing(const VLString& path, const VLString& folder, const VLString& name)
{
    const std::string from = path.toUtf8();
    for (int attempt = 0; attempt <= kMaxOtherNames; ++attempt) {
        const VLString target = inFolder(folder, nameAt(name, attempt));
        if (vell::VLAtomicFile::systemCalls().renameNoReplace(from.c_str(), target.toUtf8().c_str()) == 0)
            return target;
        if (errno != EEXIST)
            return VLString();
    }
    return VLString();
}

// Removes a folder once it is empty. A program that reads the claim's record to judge it keeps
// the record's file for a moment after its removal where the file system keeps a removed file
// that is still open under a hidden name (".fuse_hidden...", ".nfs..."): the folder is tried
// again for that moment rather than left behind.
void removeEmptyFolder(const VLString& folder)
{
    const std::string path = folder.toUtf8();
    for (int attempt = 0; attempt < 100; ++attempt) {
        if (::rmdir(path.c_str()) == 0 || (errno != ENOTEMPTY && errno != EEXIST && errno != EBUSY))
            return;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

// How many names the file has.
nlink_t linkCount(const VLString& path)
{
    struct stat file {};
    return ::lstat(path.toUtf8().c_str(), &file) == 0 ? file.st_nlink : 0;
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
    claimedPath = moveIntoOwnFolder(path, m_folder, vell::VLFilename::getFileName(path));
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
    static std::atomic<unsigned> counter{0};
    for (const VLString& name : vell::VLFolder::list(m_newSongsDir, false, true)) {
        const VLString stale = inFolder(m_newSongsDir, name);
        if (!isClaimName(name) || stale == m_folder || !isStale(stale))
            continue;
        vell::VLHolder holder;
        vell::VLHolder::read(inFolder(stale, kHolderName), holder);
        // The claim goes whole into this one first, by one rename that only one program can
        // make: two programs that find it at once never both get a file of it, and a program
        // killed while it takes one over leaves the claim in its own, which is taken over whole
        // in turn.
        const VLString whole = moveIntoOwnFolder(stale, m_folder, kTakenPrefix + VLString::number(counter++));
        if (whole.isEmpty())
            continue;
        const size_t before = taken.size();
        takeSongsOf(whole, taken);
        if (taken.size() > before)
            canticaLog().info("took over %d new song file(s) that %s left being taken in",
                              static_cast<int>(taken.size() - before), holder.describe().toUtf8().c_str());
        // Files that are not songs stay with the claim, where it was (the next program that
        // takes songs in finds nothing in it to take).
        if (vell::VLFileInfo::exists(whole) && !exists(stale))
            vell::VLAtomicFile::systemCalls().rename(whole.toUtf8().c_str(), stale.toUtf8().c_str());
    }
    return taken;
}

void NewSongClaim::takeSongsOf(const VLString& takenClaim, std::vector<VLString>& taken)
{
    // Claims that its own maker had taken over lie in it as folders.
    for (const VLString& name : vell::VLFolder::list(takenClaim, false, true))
        takeSongsOf(inFolder(takenClaim, name), taken);
    for (VLString name : vell::VLFolder::list(takenClaim, true, false)) {
        if (!name.endsWith(".song", false))
            continue; // a claim holds new songs only; anything else is its own
        const VLString file = inFolder(takenClaim, name);
        if (name.startsWith(kGivingBackPrefix)) {
            // Its maker was killed while it gave the song back. With a name in New Songs too, the
            // song is that one, whoever has taken it since: this name of the claim's own goes.
            // With this name only, it was never linked there (or the one there has been taken
            // in since, which the look at Song Files after a takeover finds): a song as any other.
            if (linkCount(file) > 1) {
                vell::VLFile::remove(file);
                continue;
            }
            name = name.mid(kGivingBackPrefix.length());
        }
        const VLString moved = moveIntoOwnFolder(file, m_folder, name);
        if (!moved.isEmpty())
            taken.push_back(moved);
    }
    // With a record its maker was killed while writing.
    vell::VLAtomicFile::removeStaleTemporaries(takenClaim);
    vell::VLFile::remove(inFolder(takenClaim, kHolderName));
    vell::VLFolder::remove(takenClaim);
}

bool NewSongClaim::giveBack(const VLString& claimedPath)
{
    // Where a rename cannot refuse, the file is linked into New Songs and then removed here: it
    // is marked as on its way back first, so that a program killed in between leaves in its claim
    // a name that whoever takes the claim over knows for the other one's (takeSongsOf).
    const VLString name = vell::VLFilename::getFileName(claimedPath);
    const VLString marked = moveIntoOwnFolder(claimedPath, m_folder, kGivingBackPrefix + name);
    if (marked.isEmpty())
        return false;
    if (!moveWithoutReplacing(marked, m_newSongsDir, name).isEmpty())
        return true;
    moveIntoOwnFolder(marked, m_folder, name);
    return false;
}

void NewSongClaim::release()
{
    if (m_folder.isEmpty())
        return;
    const vell::VLStringArray left = vell::VLFolder::list(m_folder);
    if (left.size() == 1 && left[0] == kHolderName) {
        vell::VLFile::remove(inFolder(m_folder, kHolderName));
        removeEmptyFolder(m_folder);
    } else if (left.size() > 1) {
        canticaLog().warning("new song files stay in \"%s\"; they are taken in after this program has ended",
                             m_folder.toUtf8().c_str());
    }
    m_folder = VLString();
}

} // namespace cantica
