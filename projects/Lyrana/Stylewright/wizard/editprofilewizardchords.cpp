// EditProfileWizardChords: the controls and data of the Keys and Chords page.
#include "editprofilewizardchords.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>

#include <Cantica/songdisplayprofile.h>
#include <Trellis/dataexchange.h>
#include <Trellis/qtext.h>

namespace {

constexpr int kKeyListId = 1066;
constexpr int kKeyNameId = 1010;
// Note n has the id 1067 + n, so the twelve edits take 1067 to 1078, directly between the key list
// and the capo list.
constexpr int kFirstNoteId = 1067;
constexpr int kCapoId = 1079;
constexpr int kLocalTransposeId = 1000;
// Indexed by semitone from C like kNoteLabels, but the two differ at 3 and 10: the keys are "Eb"
// and "Bb", the notes "D#/Eb" and "A#/Bb".
const char* const kKeyNames[] = {"C", "C#/Db", "D", "Eb", "E", "F", "F#/Gb", "G", "G#/Ab", "A", "Bb", "B"};
const char* const kNoteLabels[] = {"C", "C#/Db", "D", "D#/Eb", "E", "F", "F#/Gb", "G", "G#/Ab", "A", "A#/Bb", "B"};

// The cast is unchecked, so the id must belong to a line edit on this page.
QString editText(QWidget* page, int id)
{
    return static_cast<QLineEdit*>(GetDlgItem(page, id))->text();
}

void setEditText(QWidget* page, int id, const vell::VLString& text)
{
    SetWindowTextIfChanged(GetDlgItem(page, id), text);
}

} // namespace

EditProfileWizardChords::EditProfileWizardChords(EditProfileWizard* sheet)
    : EditProfileWizardPage(sheet, IDD_PROFILE_CHORDS, "Keys and Chords")
{
    auto* layout = new QGridLayout(this);
    QStringList keys;
    for (const char* key : kKeyNames)
        keys << QString::fromUtf8(key);
    m_keyList = comboBox(kKeyListId, keys);
    layout->addWidget(new QLabel(QStringLiteral("Key:"), this), 0, 0);
    layout->addWidget(m_keyList, 0, 1);
    auto* keyName = new QLineEdit(this);
    SetControlId(keyName, kKeyNameId);
    layout->addWidget(new QLabel(QStringLiteral("written as:"), this), 0, 2);
    layout->addWidget(keyName, 0, 3);
    layout->addWidget(new QLabel(QStringLiteral("Chord Names:"), this), 1, 0);
    for (int n = 0; n < 12; ++n) {
        auto* note = new QLineEdit(this);
        SetControlId(note, kFirstNoteId + n);
        // Four notes per row, each a label and an edit: n = 5 goes to row 3, with its label in
        // column 2 and its edit in column 3.
        layout->addWidget(new QLabel(QString::fromUtf8(kNoteLabels[n]), this), 2 + n / 4, (n % 4) * 2);
        layout->addWidget(note, 2 + n / 4, (n % 4) * 2 + 1);
    }
    QStringList capos;
    for (int i = 0; i < 12; ++i)
        capos << QString::number(i);
    m_capoList = comboBox(kCapoId, capos);
    m_localTransposeList = comboBox(kLocalTransposeId, transposeItems());
    m_localTransposeList->setCurrentIndex(10);
    layout->addWidget(new QLabel(QStringLiteral("Default Capo Position:"), this), 6, 0);
    layout->addWidget(m_capoList, 6, 1);
    layout->addWidget(new QLabel(QStringLiteral("Default Local Transpose:"), this), 7, 0);
    layout->addWidget(m_localTransposeList, 7, 1);
    // Switching keys changes no data, so unlike the two lists below this does not mark the page
    // modified.
    connect(m_keyList, &QComboBox::activated, this, [this](int key) { showKey(key); });
    for (QComboBox* list : {m_capoList, m_localTransposeList}) {
        connect(list, &QComboBox::activated, this, [this] {
            SetModified(1);
            storeShownKey();
        });
    }
    connectControls();
}

// Fills the working copy of all twelve keys and goes back to key 0, so the page opens on C.
void EditProfileWizardChords::LoadData()
{
    const cantica::SongDisplayProfile& p = profile();
    for (int k = 0; k < 12; ++k) {
        KeyData& key = m_keys[size_t(k)];
        key.name = p.getKeyName(k);
        key.capo = p.defaultCapoPosition(k);
        key.localTranspose = p.defaultLocalTranspose(k);
        for (int n = 0; n < 12; ++n)
            key.notes[size_t(n)] = p.getNoteName(k, n, 0);
    }
    m_shownKey = 0;
}

// Copies the controls into the entry of m_shownKey, so they must still show that key when this
// runs.
void EditProfileWizardChords::storeShownKey()
{
    KeyData& key = m_keys[size_t(m_shownKey)];
    key.name = trellis::toVLString(editText(this, kKeyNameId));
    // A list with no entry selected (a stored value outside it) keeps the stored value.
    if (m_capoList->currentIndex() >= 0)
        key.capo = m_capoList->currentIndex();
    // Undoes the offset of the list: entry 13 is +3 and entry 0 is -10.
    if (m_localTransposeList->currentIndex() >= 0)
        key.localTranspose = m_localTransposeList->currentIndex() - 10;
    for (int n = 0; n < 12; ++n)
        key.notes[size_t(n)] = trellis::toVLString(editText(this, kFirstNoteId + n));
}

void EditProfileWizardChords::loadShownKey()
{
    const KeyData& key = m_keys[size_t(m_shownKey)];
    // Setting the index in code does not emit activated, so this does not lead back into showKey.
    m_keyList->setCurrentIndex(m_shownKey);
    setEditText(this, kKeyNameId, key.name);
    // A capo outside 0 to 11 gives index -1, no selection, which storeShownKey takes as "leave the
    // stored value". The transpose works alike: 3 selects entry 13, while 14 selects none.
    m_capoList->setCurrentIndex(key.capo >= 0 && key.capo <= 11 ? key.capo : -1);
    m_localTransposeList->setCurrentIndex(key.localTranspose >= -10 && key.localTranspose <= 10 ? key.localTranspose + 10 : -1);
    for (int n = 0; n < 12; ++n)
        setEditText(this, kFirstNoteId + n, key.notes[size_t(n)]);
}

void EditProfileWizardChords::showKey(int key)
{
    if (key < 0 || key > 11)
        return;
    // Must come before m_shownKey changes, or the texts of the old key would be stored under the
    // new one.
    storeShownKey();
    m_shownKey = key;
    loadShownKey();
}

// Only the shown key needs moving between controls and members, since showKey has already stored
// the others.
void EditProfileWizardChords::DoDataExchange(CDataExchange* dx)
{
    if (dx->m_bSaveAndValidate)
        storeShownKey();
    else
        loadShownKey();
}

// Writes all twelve keys, whether edited or not. Those not visited still hold what LoadData read,
// so writing them back changes nothing.
void EditProfileWizardChords::SaveData()
{
    cantica::SongDisplayProfile& p = profile();
    for (int k = 0; k < 12; ++k) {
        const KeyData& key = m_keys[size_t(k)];
        p.defaultCapoPosition(k, key.capo);
        p.defaultLocalTranspose(k, key.localTranspose);
        p.setKeyName(k, key.name);
        for (int n = 0; n < 12; ++n)
            p.setNoteName(k, n, key.notes[size_t(n)]);
    }
}
