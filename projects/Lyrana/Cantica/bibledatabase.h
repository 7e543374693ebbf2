// BibleDatabase: the installed bibles (the global theBibleDB), one subfolder of the bible
// database folder each, sorted by title; imports into new subfolders and removal.
#ifndef CANTICA_BIBLEDATABASE_H
#define CANTICA_BIBLEDATABASE_H

#include <Cantica/bible.h>
#include <Cantica/guihooks.h>

#include <Basalt/vl_status.h>
#include <vellrt/vliterator.h>
#include <vellrt/vlstring.h>
#include <vellrt/vlstringarray.h>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace cantica {

// An import refused because another import installed a bible of its title meanwhile.
inline constexpr vl_status kBibleTitleTaken = VL_STATUS_ALREADY_OPEN;

// The import dialog's filter: the XML form first, since that is what bibles come as.
inline constexpr const char* kBibleImportFilter =
    "XML Bible Files (*.xml)|*.xml|XMM Bible Files (*.xmm)|*.xmm|All Files (*.*)|*.*||";

/* The database lists every subfolder of its folder that holds a "bible.ini" with at least one
 * book, except those whose names begin with "."; hidden bibles are listed too. An import
 * writes the bible into a hidden folder of its own (".importing-" and a random part, with a
 * record of its writer, vellrt's VLHolder, in ".importer") and renames it into place once it is
 * whole, under a new subfolder named after its title (made safe as a folder name; " 2", " 3" ...
 * added while the name is taken, never over a folder that is there) and appends it to the
 * list, which is sorted again only by the next open. A killed import leaves only its hidden
 * folder, which open removes once its writer is gone (a day after it began, for a writer on
 * another computer). A bible is never installed beside another of its title that it does not
 * replace: the title's own folder taken by such a bible at the rename (another import was
 * quicker) refuses it, kBibleTitleTaken.
 *
 * Window thread only: the database takes no lock. */
class BibleDatabase {
public:
    // The import dialogs, which a GUI program installs (guihooks.h).
    using ChooseFilesHook = cantica::ChooseFilesHook;
    using ChooseFolderHook = cantica::ChooseFolderHook;

    // The bible database folder of theAppConfig, read at each open and import.
    BibleDatabase();
    // A database in the given folder (tools acting for another installation, and tests).
    explicit BibleDatabase(const vell::VLString& folder);
    BibleDatabase(const BibleDatabase&) = delete;
    BibleDatabase& operator=(const BibleDatabase&) = delete;
    // Runs close.
    virtual ~BibleDatabase();

    // Clears the changed flag and lists the folder afresh. Returns 0.
    vl_status open();
    // Deletes every bible. Returns 0.
    vl_status close();
    // Adds the bibles of the subfolders that no listed bible was read from (a drive mounted or
    // a folder put back after open) and sorts the list again; every bible listed stays, since
    // playlist items and views may hold its verses. The number added.
    int addUnlisted();

    // The bibles, valid until the list changes.
    vell::VLIterator<Bible*> bibles() const { return vell::VLIterator<Bible*>(m_bibles); }
    int bibleCount() const noexcept { return static_cast<int>(m_bibles.size()); }
    vell::VLString folder() const;

    // Imports a folder of ".bbl" files, with the wait cursor and a progress (guihooks.h) of a
    // step per book read and per book written. False when the folder holds no ".bbl" file, no
    // book of the 66, a bible of its title is installed or the bible cannot be written.
    bool importFolder(const vell::VLString& folder);
    // Imports an XML bible file (the flags are not used), with a progress as importFolder.
    // False when the file holds no bible, a bible of its title is installed or it cannot be
    // written.
    bool importFile(const vell::VLString& path, bool, bool);
    // Asks the installed dialog for XML bible files and imports each, with the wait cursor.
    // The number of bibles imported; 0 without a dialog or when cancelled. A bible whose
    // title is already installed is imported only when the user answers Yes to replacing it
    // (askQuestion), asked before the file is read when its beginning names the title
    // (Bible::peekFileTitle): once the new one is written, the old one leaves the list and its
    // folder is deleted. No changes nothing.
    int selectAndImportFiles();
    // Asks the installed dialog for a folder titled "Select Folder for Import" and imports it,
    // asking before it replaces a bible as selectAndImportFiles (before reading: the title is
    // the folder's name). True when a bible came in.
    bool selectAndImportFolder();
    void setImportDialogs(ChooseFilesHook chooseFiles, ChooseFolderHook chooseFolder);

    // Takes the bible out of the list, deletes its folder with everything in it and deletes
    // the object. The folder is deleted only when it is a direct child of the database folder;
    // a link there is removed without touching what it leads to. 0; VL_STATUS_NOT_FOUND for a
    // bible that is not in the list (nothing is deleted); VL_STATUS_INVALID_ARGUMENT when the
    // folder lies elsewhere (the bible still leaves the list); else why deleting failed.
    vl_status removeEntry(Bible* bible);

    bool changed() const noexcept { return m_changed; }
    void changed(bool changed) noexcept { m_changed = changed; }

protected:
    // Deletes every bible.
    void clear() noexcept;
    // Lists the folder into the sorted list of bibles.
    void refresh();
    // Appends the bibles of the folder's subfolders that pass keep (by folder path). The number
    // appended.
    int listFolder(const std::function<bool(const vell::VLString& path)>& keep);
    // Sorts the list by title.
    void sortByTitle();

private:
    enum class ChosenImport { imported, declined, failed, titleTaken };

    // Writes a freshly imported bible into a folder of its own, renames it into place and
    // appends it; leaves no folder behind when that fails. replaced: the listed bibles of its
    // title it replaces (their folders may stand where it goes). 0, kBibleTitleTaken, or why it
    // could not be written.
    vl_status install(std::unique_ptr<Bible> bible, ProgressScope& progress, const std::vector<Bible*>& replaced);
    // install for a bible whose title must not be installed yet (no question is asked).
    bool installNew(std::unique_ptr<Bible> bible, ProgressScope& progress);
    // Renames the folder written to the title's folder name, or the first numbered one that is
    // free (see install).
    vl_status publish(const vell::VLString& written, const vell::VLString& title,
                      const std::vector<Bible*>& replaced, vell::VLString& published) const;
    // Removes the folders of imports whose writer is gone.
    void removeLeftImports() const;
    // install for a bible the user chose from source, replacing the installed bibles of its
    // title. decidedTitle: the title the user was asked about (or found not installed) before
    // the reading; only when the bible's title is another is the user asked here, after the
    // reading, whose progress then ends before the question, and a new one counts the writing.
    ChosenImport installChosen(std::unique_ptr<Bible> bible, const vell::VLString& source,
                               std::optional<ProgressScope>& progress,
                               const std::optional<vell::VLString>& decidedTitle);
    // The installed bibles of that title (blanks at either end and case aside).
    std::vector<Bible*> installedWithTitle(const vell::VLString& title) const;
    // Takes a replaced bible out of the list and deletes its folder. The object stays until
    // the list is cleared: playlist items and views may still show its verses.
    vl_status retire(Bible* bible);
    static bool hasBblFile(const vell::VLString& folder);
    // The bible of a folder of ".bbl" files; null when it holds no book of the 66.
    static std::unique_ptr<Bible> readBblFolder(const vell::VLString& folder, ProgressScope& progress);

    vell::VLString m_folder; // empty: theAppConfig's
    bool m_changed = false;
    std::vector<Bible*> m_bibles; // owned
    std::vector<std::unique_ptr<Bible>> m_retired; // replaced by an import, no longer listed
    ChooseFilesHook m_chooseFiles;
    ChooseFolderHook m_chooseFolder;
};

// The song programs' bible database, empty until open (see globals.cpp).
extern BibleDatabase theBibleDB;

} // namespace cantica

#endif
