/* The questions and words about the song file itself, apart from its content: another program
 * changed or removed the file since the editor opened it, or another editor has it open. Every
 * member has a working default (message boxes); tests replace them. Window thread. */
#ifndef VERSEWRIGHT_APP_SONGFILEPROMPTS_H
#define VERSEWRIGHT_APP_SONGFILEPROMPTS_H

#include <QString>

#include <functional>

class QWidget;

namespace versewright {

struct SongFilePrompts {
    enum Choice { KeepBoth, ShowOther, Replace, Cancel };
    // The file was changed by another program since it was opened here: keep both versions,
    // show the other one (then asked again), replace it with this one, or save nothing.
    std::function<Choice(QWidget* parent, const QString& text)> askChanged;
    // The other version's text, read-only, until the user closes it.
    std::function<void(QWidget* parent, const QString& title, const QString& text)> showOther;
    // Something the user should know and need not answer (the file is open in another editor,
    // or could not be locked).
    std::function<void(QWidget* parent, const QString& text)> tell;
    // Something worth a line and no window (a stale lock taken over: the editor that held it has
    // ended, so nothing waits on the user); the default writes it to standard error.
    std::function<void(const QString& text)> note;

    static SongFilePrompts interactive();
};

} // namespace versewright

#endif
