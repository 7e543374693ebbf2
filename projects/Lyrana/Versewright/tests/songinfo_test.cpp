// The song information sheet and the reference dialog: the rules without widgets (transpose,
// beat, lines of entries, reference fields), then the real sheet, list page and dialog driven
// offscreen, with a case for each place where confirming must change only what was edited.
#include "editortesthelpers.h"

#include <Versewright/sheet/editreferencedialog.h>
#include <Versewright/sheet/referencefields.h>
#include <Versewright/sheet/songinfofields.h>
#include <Versewright/sheet/songinfogeneral.h>
#include <Versewright/sheet/songinfowizard.h>

#include <Cantica/cantica.h>
#include <Cantica/songinfo.h>

#include <Trellis/colorlistctrl.h>
#include <Trellis/colorstatic.h>
#include <Trellis/dataexchange.h>
#include <Trellis/qtext.h>
#include <Trellis/tests/modaldriver.h>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include <set>

namespace editortest {
namespace {

using cantica::SongInfo;
using cantica::SongReference;
using vell::VLString;

// The function-local static runs the load once per process, however many tests ask for it. It has
// to come before a sheet or dialog is built, as runSheet and the dialog test do.
void loadStringTable()
{
    static const bool loaded = [] {
        cantica::theBaseApp.addStringTable(VLString(SUITE_TEST_DATA_DIR "/../../resources/Versewright.ini"), true);
        return true;
    }();
    (void)loaded;
}

// Plain strings in a vector let one comparison check the number, the order and the text of the
// entries.
std::vector<std::string> entries(const vell::VLStringArray& list)
{
    std::vector<std::string> out;
    for (const VLString& entry : list)
        out.push_back(entry.toUtf8());
    return out;
}

TEST(SongInfoFields, TransposeBeatAndIndicator)
{
    // Whole octaves are taken off and the sign stays: 14 - 12 = 2 and -15 + 12 = -3. A full octave
    // of 12 is kept and does not become 0.
    EXPECT_EQ(foldTranspose(14), 2);
    EXPECT_EQ(foldTranspose(-15), -3);
    EXPECT_EQ(foldTranspose(0), 0);
    EXPECT_EQ(foldTranspose(12), 12);
    // The period is 60000 ms divided by the tempo, cut to a whole number: 60000 / 7 gives 8571. It
    // does not go below 200 ms, so a tempo of 500 gives 200 and not 120. Zero, empty and negative
    // tempos fall back to one beat a minute.
    const std::pair<const char16_t*, int> periods[] = {{u"0", 60000}, {u"", 60000}, {u"-5", 60000},
                                                       {u"500", 200}, {u"120", 500}, {u"7", 8571}};
    for (const auto& [tempo, period] : periods)
        EXPECT_EQ(beatPeriodMs(VLString(tempo)), period) << VLString(tempo).toUtf8();
    // The count is the number before the slash, raised to 1 when it is zero or absent, so that a
    // bar has at least one beat.
    EXPECT_EQ(beatsPerBar(VLString(u"6/8")), 6);
    EXPECT_EQ(beatsPerBar(VLString(u"0/4")), 1);
    EXPECT_EQ(beatsPerBar(VLString(u"")), 1);
    // The beat index counts from 0 while the digit shown counts from 1. Each beat has its own
    // column with a blank between, so four beats take 4 + 3 = 7 characters, and index 1 puts its
    // digit at column 2.
    EXPECT_EQ(beatIndicatorText(4, 1).toUtf8(), "  2    ");
    EXPECT_EQ(beatIndicatorText(1, 0).toUtf8(), "1");
}

TEST(SongInfoFields, LinesOfBlanksAreIgnoredOtherLinesKeptAsTyped)
{
    EXPECT_EQ(entries(splitListEntries(VLString(u"a\r\n\r\nb"))), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(entries(splitListEntries(VLString(u"  \r\n\t\n"))), std::vector<std::string>{});
    // A lone carriage return ends a line too, and the blanks around the x are part of the entry.
    EXPECT_EQ(entries(splitListEntries(VLString(u" x \ry"))), (std::vector<std::string>{" x ", "y"}));
    vell::VLStringArray list;
    list.add(VLString(u"one"));
    list.add(VLString(u"two"));
    // The separator stands only between entries; the last one gets no line end.
    EXPECT_EQ(joinListEntries(list).toUtf8(), "one\r\ntwo");
}

// Attributes are set in the order given. That order matters to callers that compare the list of
// keys, where the type appears as an attribute of its own ahead of the others.
SongReference reference(const char16_t* type, const char16_t* value,
                        std::initializer_list<std::pair<const char16_t*, const char16_t*>> attributes = {})
{
    SongReference result{VLString(type), VLString(value)};
    for (const auto& [name, text] : attributes)
        result.setAttribute(VLString(name), VLString(text));
    return result;
}

TEST(ReferenceFields, TypesFieldsAndOkTest)
{
    // Type names match whatever their case. An unknown or empty name is no error but falls to the
    // "other" type.
    EXPECT_EQ(referenceTypeIndex(VLString(u"Website")), 3);
    EXPECT_EQ(referenceTypeIndex(VLString(u"SONGBOOK")), 0);
    EXPECT_EQ(referenceTypeIndex(VLString(u"scripture")), kReferenceTypeOther);
    EXPECT_EQ(referenceTypeIndex(VLString()), kReferenceTypeOther);

    // "other" opens with the code and title it shows; a hidden type's code stays out.
    const ReferenceFields other = referenceFieldsOf(reference(u"", u"v", {{u"code", u"C"}, {u"title", u"T"}}));
    EXPECT_EQ(other.type, kReferenceTypeOther);
    EXPECT_EQ(other.code.toUtf8(), "C");
    EXPECT_EQ(other.title.toUtf8(), "T");
    EXPECT_TRUE(referenceFieldsOf(reference(u"website", u"u", {{u"code", u"C"}})).code.isEmpty());

    // A code can stand in for the value only where the type shows a code: type 0 accepts "12" as
    // code alone, type 3 refuses it. With type -1, no choice made, even a filled value is not
    // enough.
    const struct {
        int type;
        const char16_t* value;
        const char16_t* code;
        bool acceptable;
    } cases[] = {{0, u"", u"12", true}, {0, u"", u"", false}, {3, u"", u"12", false},
                 {3, u"http://x", u"", true}, {6, u"v", u"", true}, {-1, u"v", u"", false}};
    for (const auto& c : cases) {
        const ReferenceFields fields{c.type, VLString(c.value), VLString(c.code), VLString()};
        EXPECT_EQ(referenceFieldsAcceptable(fields), c.acceptable) << c.type;
    }
}

TEST(ReferenceFields, OkRewritesOnlyWhatTheDialogShows)
{
    // A songbook reference with an attribute the dialog does not show.
    SongReference edited = reference(u"songbook", u"12", {{u"title", u"Hymns"}, {u"edition", u"3"}, {u"code", u"H"}});
    ReferenceFields fields = referenceFieldsOf(edited);
    fields.value = VLString(u"13");
    // An emptied field must remove its attribute, not store an empty one; the check on the keys
    // below tells the two apart.
    fields.code.clear();
    applyReferenceFields(fields, edited);
    EXPECT_EQ(edited.value().toUtf8(), "13");
    EXPECT_EQ(edited.getAttribute(VLString(u"edition")).toUtf8(), "3");
    EXPECT_EQ(edited.getAttribute(VLString(u"title")).toUtf8(), "Hymns");
    EXPECT_FALSE(edited.attributes().contains(VLString(u"code")));
    // Taking out the code leaves the remaining keys in their old order, so an edit does not
    // shuffle the attributes.
    EXPECT_EQ(entries(edited.attributes().keys()), (std::vector<std::string>{"type", "title", "edition"}));

    // A type that hides code and title drops them; the rest stays.
    fields = referenceFieldsOf(edited);
    // The title is still filled in fields here. It is the new type, website, that makes the apply
    // step drop it.
    fields.type = 3;
    fields.value = VLString(u"https://example.org");
    applyReferenceFields(fields, edited);
    EXPECT_EQ(edited.type().toUtf8(), "website");
    EXPECT_FALSE(edited.attributes().contains(VLString(u"title")));
    EXPECT_EQ(edited.getAttribute(VLString(u"edition")).toUtf8(), "3");

    // "other" keeps the code and title it shows.
    SongReference other = reference(u"other", u"v", {{u"code", u"C"}, {u"title", u"T"}});
    // Reading the fields and applying them unchanged must give back an equal reference.
    applyReferenceFields(referenceFieldsOf(other), other);
    EXPECT_EQ(other, reference(u"other", u"v", {{u"code", u"C"}, {u"title", u"T"}}));
}

// A song information with something in every part the sheet shows.
SongInfo fullInfo()
{
    SongInfo info;
    info.clear();
    info.setTitle(VLString(u"Morning"));
    info.setAuthor(VLString(u"Someone"));
    // Stored as 14 but shown as 2 by the sheet, so a sheet that wrote its display back without an
    // edit would be noticed.
    info.setAttribute(VLString(u"defaulttranspose"), vell::VLValue(14));
    info.setAttribute(VLString(u"tempo"), vell::VLValue(VLString(u"120")));
    info.addIndex(VLString(u"Dawn"));
    // An entry of blanks is one that splitListEntries would throw away. It survives only if an
    // unedited page leaves the list alone.
    info.addIndex(VLString(u"  "));
    info.addCategory(VLString(u"Praise"));
    // The edition has no field in the reference dialog, so it shows whether unseen attributes get
    // through.
    info.addReference(reference(u"songbook", u"12", {{u"code", u"H"}, {u"edition", u"3"}}));
    return info;
}

// Runs the sheet modally on info and calls action while DoModal is blocking, then returns the
// sheet's result. The action has to close the sheet itself with PressOK or PressCancel. The
// application and the strings must be ready before the sheet is constructed.
template <typename Action>
int runSheet(SongInfo& info, Action action)
{
    desktop::ensureOffscreenApplication();
    loadStringTable();
    SongInfoWizard sheet(&info, nullptr);
    ModalDriver driver([&](QWidget*) { action(sheet); });
    // If the action leaves the sheet open, this timer cancels it after a minute, so that the test
    // ends with a wrong result and does not hang.
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, &sheet, [&] { sheet.PressCancel(); });
    guard.start(60000);
    const int result = sheet.DoModal();
    // Without this check, a sheet that closed before the driver called the action would pass over
    // the expectations inside the action unseen.
    EXPECT_TRUE(driver.ran());
    return result;
}

// The cast gives null when the id belongs to another kind of control, and callers use the result
// unchecked, so Control must match the id. Callers also reach into pages they have not activated,
// whose controls must therefore exist already.
template <typename Control>
Control* control(CGenericPropertySheet& sheet, int page, int id)
{
    return qobject_cast<Control*>(GetDlgItem(sheet.GetPage(page), id));
}

TEST(SongInfoWizardSheet, UntouchedOkChangesNothingKeylessOrNot)
{
    // The cast is needed because a bare nullptr and the string literals would give the list no
    // common element type. The null entry stands for a song without a key.
    for (const char16_t* key : {static_cast<const char16_t*>(nullptr), u"g", u"A#"}) {
        SongInfo info = fullInfo();
        if (key)
            info.setKey(VLString(key));
        const SongInfo before = info;
        QString shownKey;
        QString shownTranspose;
        EXPECT_EQ(runSheet(info,
                           [&](CGenericPropertySheet& sheet) {
                               shownKey = control<QLineEdit>(sheet, 0, SongInfoWizardGeneral::kKeyEdit)->text();
                               shownTranspose =
                                   control<QComboBox>(sheet, 0, SongInfoWizardGeneral::kTransposeList)->currentText();
                               sheet.PressOK();
                           }),
                  IDOK);
        // The key is shown as stored, so the lower-case "g" is neither capitalised on display nor
        // changed by OK.
        EXPECT_EQ(shownKey, key ? QString::fromStdU16String(key) : QString());
        EXPECT_EQ(shownTranspose, QStringLiteral("2"));
        // The blank index entry a typed text would not give stays too.
        EXPECT_TRUE(info == before) << info.writeToText(1).toUtf8() << "index entries: " << info.getIndexCount();
        // The sheet has a time signature box, but a song that came without the attribute must not
        // gain one from a plain OK.
        EXPECT_FALSE(info.hasAttribute(VLString(u"timesignature")));
    }
}

TEST(SongInfoWizardSheet, OkWritesEditedFieldsAndCancelNothing)
{
    SongInfo info = fullInfo();
    const SongInfo before = info;
    // Both runs below make the same edits through this lambda, so the only difference between them
    // is the button that ends the sheet.
    auto editEverything = [](CGenericPropertySheet& sheet) {
        control<QLineEdit>(sheet, 0, SongInfoWizardGeneral::kKeyEdit)->setText(QStringLiteral("D"));
        control<QLineEdit>(sheet, 0, SongInfoWizardGeneral::kTitleEdit)->setText(QStringLiteral("Evening"));
        control<QPlainTextEdit>(sheet, 1, SongInfoWizardTextList::kTextEdit)->setPlainText(QStringLiteral("Hope"));
        // Page 1 holds the categories and page 2 the index entries. Of these five lines the empty
        // one and the one of blanks are dropped, which leaves "a", "b" and " c" with its leading
        // blank.
        control<QPlainTextEdit>(sheet, 2, SongInfoWizardTextList::kTextEdit)
            ->setPlainText(QStringLiteral("a\n\nb\n   \n c"));
        // The cast is unchecked, so it depends on the references staying the fourth page. The row
        // has to be selected first, since onRemove does nothing without a selection.
        auto& references = *static_cast<SongInfoWizardReferences*>(sheet.GetPage(3));
        references.list().SelectItem(0, true);
        references.onRemove();
    };
    EXPECT_EQ(runSheet(info,
                       [&](CGenericPropertySheet& sheet) {
                           editEverything(sheet);
                           sheet.PressCancel();
                       }),
              IDCANCEL);
    // Removing a reference row must also stay inside the page until OK; the whole-object
    // comparison would show it here.
    EXPECT_EQ(info, before);

    EXPECT_EQ(runSheet(info,
                       [&](CGenericPropertySheet& sheet) {
                           editEverything(sheet);
                           sheet.PressOK();
                       }),
              IDOK);
    EXPECT_EQ(info.getAttribute(VLString(u"key")).toUtf8(), "D");
    EXPECT_EQ(info.title().toUtf8(), "Evening");
    EXPECT_EQ(info.author().toUtf8(), "Someone");
    EXPECT_EQ(info.getAttribute(VLString(u"defaulttranspose")).toUtf8(), "14"); // not edited
    // The count is asserted, not just expected, so that entry 2 is read only when it is there.
    ASSERT_EQ(info.getIndexCount(), 3);
    EXPECT_EQ(info.getIndex(2).toUtf8(), " c");
    ASSERT_EQ(info.getCategoryCount(), 1);
    EXPECT_EQ(info.getCategory(0).toUtf8(), "Hope");
    EXPECT_EQ(info.getReferenceCount(), 0);
}

TEST(SongInfoWizardSheet, BeatFollowsTempoAndTimeSignature)
{
    SongInfo info = fullInfo();
    runSheet(info, [&](CGenericPropertySheet& sheet) {
        auto& general = *static_cast<SongInfoWizardGeneral*>(sheet.GetPage(0));
        // The beat runs as soon as the sheet is up, and the stored tempo of 120 gives 60000 / 120
        // = 500 ms.
        EXPECT_TRUE(general.beatTimer().isActive());
        EXPECT_EQ(general.beatTimer().interval(), 500);
        auto* tempo = control<QLineEdit>(sheet, 0, SongInfoWizardGeneral::kTempoEdit);
        tempo->setText(QStringLiteral("0"));
        // Qt sends textEdited only for typing by the user, not for setText, so the test has to
        // send it for the sheet to follow the new tempo.
        emit tempo->textEdited(tempo->text());
        EXPECT_EQ(general.beatTimer().interval(), 60000);
        tempo->setText(QStringLiteral("500"));
        emit tempo->textEdited(tempo->text());
        EXPECT_EQ(general.beatTimer().interval(), 200);
        control<QComboBox>(sheet, 0, SongInfoWizardGeneral::kTimeSignatureCombo)->setEditText(QStringLiteral("3/4"));
        // Three beats of a 3/4 bar show each beat once, whichever beat the timer had reached.
        std::set<std::string> shown;
        // The beats are stepped by direct calls, without waiting for the timer. A set is compared
        // because the starting beat is unknown; three calls go once round a bar of three from
        // wherever they begin.
        for (int beat = 0; beat < 3; ++beat) {
            general.onBeat();
            shown.insert(general.beatIndicator().GetWindowText().toUtf8());
        }
        EXPECT_EQ(shown, (std::set<std::string>{"1    ", "  2  ", "    3"}));
        // Wide enough to show every beat of the bar.
        EXPECT_GT(general.beatIndicator().width(),
                  general.beatIndicator().fontMetrics().horizontalAdvance(QStringLiteral("    3")));
        EXPECT_EQ(general.beatIndicator().GetTextColor(), COLORREF(0xFFFFFF));
        EXPECT_EQ(entries(general.timeSignatures()), (std::vector<std::string>{"4/4", "3/4", "6/8"}));
        sheet.PressCancel();
        // Checked inside the action, right after the cancel and while the sheet still exists:
        // closing must stop the timer, not leave that to the destructor.
        EXPECT_FALSE(general.beatTimer().isActive());
    });
}

TEST(SongInfoWizardSheet, ReferencesPageButtonsAndNewRows)
{
    SongInfo info = fullInfo();
    runSheet(info, [&](CGenericPropertySheet& sheet) {
        auto& page = *static_cast<SongInfoWizardReferences*>(sheet.GetPage(3));
        sheet.SetActivePage(3);
        EXPECT_EQ(page.list().GetItemCount(), 1);
        EXPECT_EQ(page.list().GetColumnTitle(3).toUtf8(), "Number / Location");
        // Column 1 carries the code, and column 3, titled above, the value, as the new row further
        // down shows.
        EXPECT_EQ(page.list().GetCell(0, 1)->GetText().toUtf8(), "H");
        // New needs no selection. Remove is disabled until a row is selected, which is checked
        // again once the second row exists.
        EXPECT_FALSE(page.button(WizardEditList::kAddButton)->isEnabled());
        EXPECT_TRUE(page.button(WizardEditList::kNewButton)->isEnabled());
        EXPECT_FALSE(page.button(WizardEditList::kEditButton)->isEnabled());
        EXPECT_FALSE(page.button(WizardEditList::kRemoveButton)->isEnabled());
        page.onRemove(); // nothing selected: nothing happens
        EXPECT_EQ(page.references().size(), 1u);

        // The editor below captures this by reference, so changing it later changes the answer of
        // the next onNew. A replacement editor also avoids a second modal dialog inside the
        // sheet's own loop.
        int answer = IDCANCEL;
        page.setReferenceEditor([&](SongReference& edited, QWidget*) {
            // The reference is filled in even when the answer is IDCANCEL, which proves that the
            // page goes by the answer and discards what was entered.
            edited = reference(u"website", u"https://example.org");
            return answer;
        });
        page.onNew();
        EXPECT_EQ(page.list().GetItemCount(), 1);
        EXPECT_EQ(page.references().size(), 1u);
        answer = IDOK;
        page.onNew();
        EXPECT_EQ(page.list().GetItemCount(), 2);
        EXPECT_EQ(page.list().GetCell(1, 3)->GetText().toUtf8(), "https://example.org");
        page.list().SelectItem(1, true);
        EXPECT_TRUE(page.button(WizardEditList::kRemoveButton)->isEnabled());
        sheet.PressOK();
    });
    // The new row comes after the old one, and the old one keeps its edition although the page was
    // edited and confirmed.
    ASSERT_EQ(info.getReferenceCount(), 2);
    EXPECT_EQ(info.getReference(0).getAttribute(VLString(u"edition")).toUtf8(), "3");
    EXPECT_EQ(info.getReference(1).type().toUtf8(), "website");
}

TEST(EditReferenceDialogTest, FieldsFollowTheTypeAndOkKeepsTheRest)
{
    desktop::ensureOffscreenApplication();
    loadStringTable();
    SongReference edited = reference(u"Website", u"", {{u"code", u"H"}, {u"note", u"n"}});
    {
        // The inner block destroys the dialog before the reference is compared, so a write made on
        // the way out would be caught as well.
        EditReferenceDialog dialog(&edited, nullptr);
        EXPECT_EQ(dialog.selectedType(), 3);
        // The dialog is never shown, so isVisible would be false for every control. isHidden tells
        // only whether a control was hidden on purpose.
        EXPECT_TRUE(GetDlgItem(&dialog, EditReferenceDialog::kCodeEdit)->isHidden());
        EXPECT_FALSE(GetDlgItem(&dialog, EditReferenceDialog::kValueEdit)->isHidden());
        EXPECT_EQ(qobject_cast<QLabel*>(GetDlgItem(&dialog, EditReferenceDialog::kValueLabel))->text(),
                  QStringLiteral("Web Address:"));
        // The code "H" is in the reference, but a website does not show it, so it cannot make up
        // for the empty address.
        EXPECT_FALSE(dialog.okButton()->isEnabled());
        auto* value = qobject_cast<QLineEdit*>(GetDlgItem(&dialog, EditReferenceDialog::kValueEdit));
        value->setText(QStringLiteral("https://example.org"));
        emit value->textEdited(value->text());
        EXPECT_TRUE(dialog.okButton()->isEnabled());
        dialog.reject();
    }
    EXPECT_EQ(edited, reference(u"Website", u"", {{u"code", u"H"}, {u"note", u"n"}})); // Cancel: untouched

    SongReference book = reference(u"songbook", u"", {{u"code", u"H"}, {u"title", u"Hymns"}, {u"note", u"n"}});
    {
        EditReferenceDialog dialog(&book, nullptr);
        EXPECT_TRUE(dialog.okButton()->isEnabled()); // the code alone is enough
        EXPECT_FALSE(GetDlgItem(&dialog, EditReferenceDialog::kCodeEdit)->isHidden());
        auto* type = qobject_cast<QComboBox*>(GetDlgItem(&dialog, EditReferenceDialog::kTypeCombo));
        EXPECT_EQ(type->itemText(0), QStringLiteral("Song Book"));
        // Unlike the text edits, a combo box reports an index set by program, so no signal has to
        // be sent by hand here.
        type->setCurrentIndex(3);
        EXPECT_TRUE(GetDlgItem(&dialog, EditReferenceDialog::kTitleEdit)->isHidden());
        // The code that was enough for a song book no longer counts once the type is a website.
        EXPECT_FALSE(dialog.okButton()->isEnabled());
        auto* value = qobject_cast<QLineEdit*>(GetDlgItem(&dialog, EditReferenceDialog::kValueEdit));
        value->setText(QStringLiteral("https://example.org"));
        emit value->textEdited(value->text());
        dialog.accept();
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
    }
    // Accepting rewrites the type and the value and drops the code and title that a website hides,
    // while the note, which no field shows, stays.
    EXPECT_EQ(book, reference(u"website", u"https://example.org", {{u"note", u"n"}}));
}

} // namespace
} // namespace editortest
