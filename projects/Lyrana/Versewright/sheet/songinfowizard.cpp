// The song information sheet, its list-of-lines pages and its references page.
#include "songinfowizard.h"

#include "editreferencedialog.h"
#include "songinfofields.h"
#include "songinfogeneral.h"

#include <Cantica/cantica.h>
#include <Cantica/songinfo.h>

#include <Trellis/dataexchange.h>
#include <Trellis/qtext.h>

#include <QLabel>
#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace versewright {

using vell::VLString;

namespace {

VLString tableText(const char16_t* section, const char16_t* key)
{
    return cantica::theBaseApp.loadString(VLString(section), VLString(key), VLString());
}

// The text with every line break as one line feed: the edit gives back "\r\n" as "\n".
std::u16string withLineFeeds(const VLString& text)
{
    std::u16string result;
    const std::u16string& chars = text.utf16();
    for (std::size_t i = 0; i < chars.size(); ++i) {
        // Skips only the carriage return of a pair; its line feed is added on the next turn. A
        // lone carriage return becomes a line feed, so "a\r\nb\rc" gives "a\nb\nc".
        if (chars[i] == u'\r' && i + 1 < chars.size() && chars[i + 1] == u'\n')
            continue;
        result += chars[i] == u'\r' ? u'\n' : chars[i];
    }
    return result;
}

} // namespace

// Each page gets this sheet as its parent and reaches the SongInfo through it, so the information
// must outlive the sheet.
SongInfoWizard::SongInfoWizard(cantica::SongInfo* info, QWidget* parent)
    : CGenericPropertySheet(false, VLString(u"Song Properties"), parent)
    , m_info(info)
{
    AddPage(new SongInfoWizardGeneral(this));
    AddPage(new SongInfoWizardCategories(this));
    AddPage(new SongInfoWizardIndex(this));
    AddPage(new SongInfoWizardReferences(this));
}

bool runSongInfoWizard(cantica::SongInfo& info, QWidget* parent)
{
    SongInfoWizard sheet(&info, parent);
    return sheet.DoModal() == IDOK;
}

SongInfoWizardTextList::SongInfoWizardTextList(SongInfoWizard* sheet, UINT templateId, const char16_t* caption,
                                               const char16_t* prompt, ListAccess access)
    : CGenericPropertyPage(sheet, templateId)
    , m_access(std::move(access))
{
    SetCaption(VLString(caption));
    auto* layout = new QVBoxLayout(this);
    auto* text = new QLabel(trellis::toQString(VLString(prompt)), this);
    text->setWordWrap(true);
    auto* edit = new QPlainTextEdit(this);
    SetControlId(edit, kTextEdit);
    layout->addWidget(text);
    layout->addWidget(edit, 1);
    // textChanged also fires when the exchange fills the edit; m_exchanging keeps that from
    // marking the page as modified.
    connect(edit, &QPlainTextEdit::textChanged, this, [this] {
        if (!m_exchanging)
            SetModified(true);
    });
}

cantica::SongInfo& SongInfoWizardTextList::info() const
{
    return *static_cast<SongInfoWizard*>(GetParent())->info();
}

// Both texts start equal and hold "\r\n" breaks, while text read back from the edit has "\n".
// SaveData therefore compares them with the breaks made alike.
void SongInfoWizardTextList::LoadData()
{
    vell::VLStringArray entries;
    for (int i = 0; i < m_access.count(info()); ++i)
        entries.add(m_access.entry(info(), i));
    m_text = joinListEntries(entries);
    m_loadedText = m_text;
}

void SongInfoWizardTextList::SaveData()
{
    // An untouched page keeps the list as stored, even entries a typed text would not give.
    if (withLineFeeds(m_text) == withLineFeeds(m_loadedText))
        return;
    cantica::SongInfo& song = info();
    // An edited list is replaced as a whole: the first entry is removed until none is left, so no
    // index shifts underfoot, then the typed lines are added in page order. A stored list of "A",
    // "" and "B" would come back as "A" and "B", which is why the untouched case returns early.
    while (m_access.count(song) > 0)
        m_access.remove(song, 0);
    for (const VLString& entry : splitListEntries(m_text))
        m_access.add(song, entry);
}

void SongInfoWizardTextList::DoDataExchange(CDataExchange* dx)
{
    m_exchanging = true;
    DDX_Text(dx, kTextEdit, m_text);
    m_exchanging = false;
}

// The page differs from the index page only in its texts and in these four functions, which tie
// the shared loading and saving to the song's categories. Their order must follow the members of
// ListAccess: count, entry, remove, add.
SongInfoWizardCategories::SongInfoWizardCategories(SongInfoWizard* sheet)
    : SongInfoWizardTextList(sheet, kTemplateId, u"Categories",
                             u"Enter the categories for this song.\nUse one line per index entry. Blank lines will be "
                             u"ignored.",
                             {[](const cantica::SongInfo& i) { return i.getCategoryCount(); },
                              [](const cantica::SongInfo& i, int n) { return i.getCategory(n); },
                              [](cantica::SongInfo& i, int n) { i.removeCategory(n); },
                              [](cantica::SongInfo& i, const VLString& t) { i.addCategory(t); }})
{
}

SongInfoWizardIndex::SongInfoWizardIndex(SongInfoWizard* sheet)
    : SongInfoWizardTextList(sheet, kTemplateId, u"Index Entries",
                             u"The song title is automatically indexed, only additional entries are required.\nUse "
                             u"one line per index entry. Blank lines will be ignored.",
                             {[](const cantica::SongInfo& i) { return i.getIndexCount(); },
                              [](const cantica::SongInfo& i, int n) { return i.getIndex(n); },
                              [](cantica::SongInfo& i, int n) { i.removeIndex(n); },
                              [](cantica::SongInfo& i, const VLString& t) { i.addIndex(t); }})
{
}

// The default editor changes the given reference through its pointer and returns the dialog's
// result, which createRow and editRow compare with IDOK.
SongInfoWizardReferences::SongInfoWizardReferences(SongInfoWizard* sheet)
    : WizardEditList(sheet)
    , m_editor([](cantica::SongReference& reference, QWidget* parent) {
        return EditReferenceDialog(&reference, parent).DoModal();
    })
{
    // Set here, before the first exchange, which copies the description into the page's label.
    m_description = tableText(u"SongInfoWizard", u"refdescription");
    SetCaption(tableText(u"SongInfoWizard", u"refcaption"));
}

cantica::SongInfo& SongInfoWizardReferences::info() const
{
    return *static_cast<SongInfoWizard*>(GetParent())->info();
}

// Clearing first keeps a second load from doubling the rows. Later edits touch only m_references,
// not the song.
void SongInfoWizardReferences::LoadData()
{
    m_references.clear();
    for (int i = 0; i < info().getReferenceCount(); ++i)
        m_references.push_back(info().getReference(i));
}

// Unlike the text pages, this one does not compare with what was loaded: the song's references are
// removed and added again in the order of the working list.
void SongInfoWizardReferences::SaveData()
{
    cantica::SongInfo& song = info();
    while (song.getReferenceCount() > 0)
        song.removeReference(0);
    for (const cantica::SongReference& reference : m_references)
        song.addReference(reference);
}

// The order of the keys must match the order in which getRowTexts adds its texts: type, code,
// title, value.
void SongInfoWizardReferences::getColumnTitles(vell::VLStringArray& titles)
{
    for (const char16_t* key : {u"columntype", u"columncode", u"columntitle", u"columnvalue"})
        titles.add(tableText(u"SongInfoWizardReferences", key));
}

void SongInfoWizardReferences::getRowTexts(int row, vell::VLStringArray& texts)
{
    // For a row out of range the array is left as it came, so the caller gets no texts from here.
    if (row < 0 || row >= getRowCount())
        return;
    const cantica::SongReference& reference = m_references[size_t(row)];
    texts.add(reference.type());
    texts.add(reference.getAttribute(VLString(u"code")));
    texts.add(reference.getAttribute(VLString(u"title")));
    texts.add(reference.value());
}

// A new row can only go at the end, so the index must equal the current count. The reference joins
// the list only after IDOK; a cancelled dialog leaves nothing behind.
bool SongInfoWizardReferences::createRow(int row)
{
    if (row != getRowCount())
        return false;
    cantica::SongReference blank;
    if (m_editor(blank, this) != IDOK)
        return false;
    m_references.push_back(blank);
    return true;
}

// The editor works directly on the element in the list. True tells the base page to redraw the row
// and mark the page as modified.
bool SongInfoWizardReferences::editRow(int row)
{
    if (row < 0 || row >= getRowCount())
        return false;
    return m_editor(m_references[size_t(row)], this) == IDOK;
}

// The base page deletes its visible row only when this returns true, which keeps list rows and
// vector indexes in step.
bool SongInfoWizardReferences::removeRow(int row)
{
    if (row < 0 || row >= getRowCount())
        return false;
    m_references.erase(m_references.begin() + row);
    return true;
}

} // namespace versewright
