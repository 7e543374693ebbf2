/* SongInfoWizard: the song information sheet over one SongInfo, edited in place on OK: the
 * General Info page, the categories and index entries (one per line) and the references (a
 * list edited in the reference dialog). Cancel leaves the SongInfo as it was. Window thread. */
#ifndef VERSEWRIGHT_SHEET_SONGINFOWIZARD_H
#define VERSEWRIGHT_SHEET_SONGINFOWIZARD_H

#include <Versewright/sheet/wizardeditlist.h>

#include <Trellis/propertysheet.h>

#include <Cantica/songreference.h>

#include <functional>
#include <vector>

namespace cantica {
class SongInfo;
}

namespace versewright {

class SongInfoWizard : public CGenericPropertySheet {
public:
    // Edits the information (not owned) with parent as the dialog's parent.
    SongInfoWizard(cantica::SongInfo* info, QWidget* parent);

    cantica::SongInfo* info() const noexcept { return m_info; }

private:
    cantica::SongInfo* m_info;
};

// Runs the sheet modally over the information; true when it ended with OK.
bool runSongInfoWizard(cantica::SongInfo& info, QWidget* parent);

// A page with one multi-line text of entries: the categories or the index entries. Confirming
// a page whose text was not edited leaves its list exactly as it was.
class SongInfoWizardTextList : public CGenericPropertyPage {
public:
    static constexpr int kTextEdit = 1007;

    struct ListAccess {
        std::function<int(const cantica::SongInfo&)> count;
        std::function<vell::VLString(const cantica::SongInfo&, int)> entry;
        std::function<void(cantica::SongInfo&, int)> remove;
        std::function<void(cantica::SongInfo&, const vell::VLString&)> add;
    };

    SongInfoWizardTextList(SongInfoWizard* sheet, UINT templateId, const char16_t* caption, const char16_t* prompt,
                           ListAccess access);

    void LoadData() override;
    void SaveData() override;
    void DoDataExchange(CDataExchange* dx) override;

private:
    cantica::SongInfo& info() const;

    ListAccess m_access;
    vell::VLString m_text;
    vell::VLString m_loadedText;
    bool m_exchanging = false;
};

class SongInfoWizardCategories : public SongInfoWizardTextList {
public:
    static constexpr UINT kTemplateId = 1007;
    explicit SongInfoWizardCategories(SongInfoWizard* sheet);
};

class SongInfoWizardIndex : public SongInfoWizardTextList {
public:
    static constexpr UINT kTemplateId = 1002;
    explicit SongInfoWizardIndex(SongInfoWizard* sheet);
};

// The references page: a working list of copies, written back on OK.
class SongInfoWizardReferences : public WizardEditList {
public:
    // Edits one reference; IDOK when it was rewritten. Replaceable (tests); the default runs
    // EditReferenceDialog over the page.
    using ReferenceEditor = std::function<int(cantica::SongReference& reference, QWidget* parent)>;

    explicit SongInfoWizardReferences(SongInfoWizard* sheet);

    void LoadData() override;
    void SaveData() override;

    bool canAddRow() override { return false; }
    int getRowCount() override { return int(m_references.size()); }
    void getColumnTitles(vell::VLStringArray& titles) override;
    void getRowTexts(int row, vell::VLStringArray& texts) override;
    bool createRow(int row) override;
    bool editRow(int row) override;
    bool removeRow(int row) override;

    const std::vector<cantica::SongReference>& references() const noexcept { return m_references; }
    void setReferenceEditor(ReferenceEditor editor) { m_editor = std::move(editor); }

private:
    cantica::SongInfo& info() const;

    std::vector<cantica::SongReference> m_references;
    ReferenceEditor m_editor;
};

} // namespace versewright

#endif
