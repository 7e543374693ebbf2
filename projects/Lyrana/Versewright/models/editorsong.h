/* EditorSong: the song as the editor holds it: identity, information, header and footer and
 * the sections in order, with the section id renumbering and the automatic play sequence, the
 * loader from the song model and the editor's own writer of the ".song", ".txt" and ".sng"
 * forms. Owned by the editor's document; window thread only. */
#ifndef VERSEWRIGHT_MODELS_EDITORSONG_H
#define VERSEWRIGHT_MODELS_EDITORSONG_H

#include <Versewright/models/editorelement.h>
#include <Versewright/models/editorheaderfooter.h>
#include <Versewright/models/editorsection.h>

#include <Cantica/songinfo.h>

#include <Basalt/vl_status.h>
#include <vellrt/vlstring.h>
#include <vellrt/vltime.h>

#include <functional>
#include <memory>
#include <vector>

namespace cantica {
class Song;
}

namespace versewright {

class EditorSong : public EditorElement {
public:
    EditorSong();
    EditorSong(const EditorSong&) = delete;
    EditorSong& operator=(const EditorSong&) = delete;
    ~EditorSong() override;

    // Destroys the sections, empties the information, file type 0, automatic sequence, empty
    // sequence. UUID and update time stay.
    void clear();
    // A new random (version 4) UUID.
    void generateUUID();

    int getSectionCount() const noexcept { return int(sections.size()); }
    // Null out of range.
    EditorSection* getSection(int i) const;
    int hitTestSection(CPoint p, bool nearest) const;
    // The song takes the section (inserted before index, clamped to 0 .. count), is marked
    // changed and renumbers the ids.
    EditorSection* addSection(EditorSection* section);
    EditorSection* insertSection(EditorSection* section, int index);
    // Takes section index out (its owner cleared): destroyed (null returned) or handed to the
    // caller. Marks the song changed and renumbers the ids.
    EditorSection* removeSection(int index, bool destroy);
    // The key and every chord.
    void transpose(int semitones);

    // Loading (songloader.cpp). loadFromFile clears the tree and reads any song file form
    // through the song model: 0, or the model's status with an empty tree.
    vl_status loadFromFile(const vell::VLString& path);
    void loadFromSong(const cantica::Song& song);
    // Names every section by its type's letter and count (V1, C1, V2) and refreshes the
    // sequence when an id changed or the information has no sequence.
    void generateSectionIDs();
    // The play sequence: computed from the sections when automatic, else the stored one.
    void buildAutoSequence();

    // Writing (songwriter.cpp). The whole file text of form 1 (".song"), 2 (".txt") or 3
    // (".sng") with "\n" line ends, empty for any other form. Stores the sequence attribute,
    // stamps the update time and gives the song a UUID when it has none.
    vell::VLString saveToText(int fileType);
    // Writes saveToText through a temporary file renamed over path, CR LF for forms 2 and 3
    // (form 0 means 1), in UTF-8 (UTF-16 for plain lyrics that would otherwise read back as
    // XML). 0, or the status of the failed open, write or rename, the old file then
    // whole; VL_STATUS_NOT_SUPPORTED, nothing written, for a form other than 0 to 3.
    vl_status saveToFile(const vell::VLString& path, int fileType);
    // Writes the same file as a new one, never over a file that is there: under the first of
    // nameFor(0), nameFor(1) ... (paths in one folder) that no file holds when it is published,
    // so that two editors never write one name (VLTextFile::openNew). chosenPath gets the path.
    // 0, or the failure: nothing is left then.
    vl_status saveToNewFile(const std::function<vell::VLString(int attempt)>& nameFor, int fileType,
                            vell::VLString& chosenPath);
    // The file text for the given identity without changing the song (the writer's core).
    vell::VLString composeText(int fileType, const cantica::SongInfo& songInfo, const vell::VLString& songUuid,
                               const vell::VLLocalTime& songUpdated) const;

    // The file text of saveToFile and the text file mode it is written in, for form (0 becomes
    // 1); mode 0 and no text for a form the editor cannot write.
    vell::VLString fileText(int& form, int& mode);

    CSize measure(XDC& dc, const CRect& available, cantica::SongDisplayProfile* profile) override;
    void draw(XDC& dc, const CRect& target, cantica::SongDisplayProfile* profile) override;

    int fileType = 0; // 0 none, 1 ".song", 2 ".txt", 3 ".sng" (as loaded)
    vell::VLString uuid;
    vell::VLLocalTime updated;
    cantica::SongInfo info;
    EditorHeader header;
    EditorFooter footer;
    std::vector<std::unique_ptr<EditorSection>> sections;
    bool autoSequence = true;
    vell::VLString sequence;
};

} // namespace versewright

#endif
