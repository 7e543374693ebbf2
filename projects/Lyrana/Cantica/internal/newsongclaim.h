/* A claim on new songs: a folder of the "New Songs" folder, ".taking-<host>-<pid>-<n>", holding
 * the record of the program that made it ("holder", vlholder.h) and the song files it is taking
 * into the database. Nothing but the program that made it puts files into it. A song file is
 * claimed by renaming it into the folder, a plain rename onto a name found free there: atomic on
 * every file system, those that cannot refuse a rename (most network ones) included, so that of
 * several programs that claim one song exactly one gets it, a program killed at any moment leaves
 * it under one name only, and nothing is ever removed under the name it had in New Songs, which
 * another program may give a new song at any moment.
 *
 * A claim whose holder is gone (a program killed or crashed, a computer switched off) is taken
 * over by the next program that takes songs in: it renames the whole claim into its own first
 * (".taken-<n>" there), one rename that only one program can make, then moves the claim's songs
 * beside its own and removes the rest of it. A claim taken over so by a program that was killed
 * in turn lies in that program's claim, and is taken over with it. A song on its way back to New
 * Songs (".giving-back-<name>", see giveBack) whose maker was killed after it linked the song
 * there is left to New Songs only.
 *
 * When a holder counts as gone: on this computer, once its process has ended; on another
 * computer that shares the folder, kMaxAgeOnOtherHostSeconds after the claim was made (a claim
 * is held for the few seconds an import takes). A claim without a readable record (one being
 * made, one whose maker was killed before it wrote the record, or one of the earlier form
 * ".taking-<pid>" that had none) is held by the process its name names on this computer; one
 * of another computer counts as made when the folder last changed. A claim's files that are
 * not songs (".song") stay with it, under its name.
 *
 * Used on one thread; the files it moves may be claimed by other processes at any time. */
#ifndef CANTICA_INTERNAL_NEWSONGCLAIM_H
#define CANTICA_INTERNAL_NEWSONGCLAIM_H

#include <vellrt/vlstring.h>

#include <cstdint>
#include <vector>

namespace cantica {

class NewSongClaim {
public:
    static constexpr int64_t kMaxAgeOnOtherHostSeconds = 15 * 60;

    explicit NewSongClaim(const vell::VLString& newSongsDir);
    NewSongClaim(const NewSongClaim&) = delete;
    NewSongClaim& operator=(const NewSongClaim&) = delete;
    // Releases the claim (see release).
    ~NewSongClaim();

    // Makes the claim's folder and its holder record; false (logged) when they cannot be made.
    bool make();
    // Moves the file into the claim: true with claimedPath set when this claim has it now;
    // false when another program took it first or it cannot be moved.
    bool take(const vell::VLString& path, vell::VLString& claimedPath);
    // Takes every claim whose holder is gone into this one and moves their songs beside this
    // claim's own (see the header comment); the paths of the songs this claim got.
    std::vector<vell::VLString> takeOverStaleClaims();
    // Whether a claim of another program lies in the folder whose holder is gone.
    bool staleClaimsExist() const;
    // Puts a claimed file back into the New Songs folder under its name (another free one
    // when that name was taken meanwhile), never onto a file that is there; false when it stays
    // in the claim. Where a rename cannot refuse, the file is renamed ".giving-back-<name>" in
    // the claim first, then linked into New Songs and removed from the claim.
    bool giveBack(const vell::VLString& claimedPath);
    // Removes the holder record and the folder once nothing else is in it. A file that could
    // not be given back stays, with the record: the claim is taken over after this program.
    void release();

    const vell::VLString& folder() const noexcept { return m_folder; }
    // Whether a name in the New Songs folder is a claim's.
    static bool isClaimName(const vell::VLString& name);

private:
    // Moves the songs of a claim taken into this one (and of those it had taken in turn) beside
    // this claim's own, adding their paths to taken, and removes what is left of it but files
    // that are not songs.
    void takeSongsOf(const vell::VLString& takenClaim, std::vector<vell::VLString>& taken);

    vell::VLString m_newSongsDir;
    vell::VLString m_folder; // empty until made
};

} // namespace cantica

#endif
