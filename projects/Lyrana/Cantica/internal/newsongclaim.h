/* A claim on new songs: a folder of the "New Songs" folder, ".taking-<host>-<pid>-<n>", holding
 * the record of the program that made it ("holder", vlholder.h) and the song files it is taking
 * into the database. A song file is claimed by renaming it into the folder, which only one
 * program can do, so two programs never both take one song in (where the file system cannot
 * refuse a rename, it is linked into the folder and removed from New Songs, and a program whose
 * removal fails, since another removed it first, lets go of its link: VLAtomicFile::moveByLinking). A claim whose holder is gone (a
 * program killed or crashed, a computer switched off) is taken over by the next program that
 * takes songs in: it moves the claim's files into its own claim, one rename each, so two
 * programs that find it at once share its files and never both get one.
 *
 * When a holder counts as gone: on this computer, once its process has ended; on another
 * computer that shares the folder, kMaxAgeOnOtherHostSeconds after the claim was made (a claim
 * is held for the few seconds an import takes). A claim without a readable record (one being
 * made, one whose maker was killed before it wrote the record, or one of the earlier form
 * ".taking-<pid>" that had none) is held by the process its name names on this computer; one
 * of another computer counts as made when the folder last changed. A claim's files that are
 * not songs (".song") stay with it.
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
    // Moves the files of every claim whose holder is gone into this one (see the header
    // comment) and removes those claims; the paths of the files this claim got.
    std::vector<vell::VLString> takeOverStaleClaims();
    // Whether a claim of another program lies in the folder whose holder is gone.
    bool staleClaimsExist() const;
    // Puts a claimed file back into the New Songs folder under its name (another free one
    // when that name was taken meanwhile); false when it stays in the claim.
    bool giveBack(const vell::VLString& claimedPath);
    // Removes the holder record and the folder once nothing else is in it. A file that could
    // not be given back stays, with the record: the claim is taken over after this program.
    void release();

    const vell::VLString& folder() const noexcept { return m_folder; }
    // Whether a name in the New Songs folder is a claim's.
    static bool isClaimName(const vell::VLString& name);

private:
    vell::VLString m_newSongsDir;
    vell::VLString m_folder; // empty until made
};

} // namespace cantica

#endif
