// Shared pieces of the program's tests: a small song with chords on disk, and scripted answers
// for every question a document asks.
#ifndef VERSEWRIGHT_TESTS_APPTESTHELPERS_H
#define VERSEWRIGHT_TESTS_APPTESTHELPERS_H

#include "editortesthelpers.h"

#include <Trellis/document/mdidocument.h>

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

namespace editortest {

// A one-verse song with two chords, written in the given form.
inline void writeChordSong(const vell::VLString& path, int fileType = 1)
{
    EditorSong song;
    song.info.setTitle(u"Morning");
    auto* verse = new EditorSection();
    verse->addLine(makeLine(u"Morning has broken", {{"G", 0}, {"D", 8}}));
    song.addSection(verse);
    ASSERT_EQ(song.saveToFile(path, fileType), VL_STATUS_SUCCESS);
}

// Answers queued by the test; every question and message is recorded.
struct ScriptedPrompts {
    std::deque<trellis::DocumentPrompts::Answer> saveAnswers;
    std::deque<bool> confirmAnswers;
    std::deque<std::optional<trellis::DocumentPrompts::SaveChoice>> saveChoices;
    std::vector<QString> asked;       // save-changes questions and confirmations
    std::vector<QString> errors;
    std::vector<QStringList> dialogs; // the starting name, then the filters, of each save dialog

    trellis::DocumentPrompts prompts()
    {
        trellis::DocumentPrompts result;
        result.askSaveChanges = [this](QWidget*, const QString& text) {
            asked.push_back(text);
            const auto answer = saveAnswers.empty() ? trellis::DocumentPrompts::Cancel : saveAnswers.front();
            if (!saveAnswers.empty())
                saveAnswers.pop_front();
            return answer;
        };
        result.confirm = [this](QWidget*, const QString& text) {
            asked.push_back(text);
            const bool answer = !confirmAnswers.empty() && confirmAnswers.front();
            if (!confirmAnswers.empty())
                confirmAnswers.pop_front();
            return answer;
        };
        result.showError = [this](QWidget*, const QString& text) { errors.push_back(text); };
        result.chooseSavePath = [this](QWidget*, const QString& start, const QStringList& filters, int)
            -> std::optional<trellis::DocumentPrompts::SaveChoice> {
            dialogs.push_back(QStringList{start} + filters);
            if (saveChoices.empty())
                return std::nullopt;
            auto choice = saveChoices.front();
            saveChoices.pop_front();
            return choice;
        };
        return result;
    }
};

} // namespace editortest

#endif
