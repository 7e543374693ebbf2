// What a song program installs at start-up so that the song library's notices, wait cursor and
// import dialogs use windows: notices (the configuration's start-up message among them) and
// questions (Yes, No) in the suite's HTML message box, the wait cursor as the application's override cursor, the progress
// of long operations in a modal progress window, and the song and bible databases' import
// dialogs. Main (window) thread, after the QApplication exists.
#ifndef CANTICA_UI_WINDOWSERVICES_H
#define CANTICA_UI_WINDOWSERVICES_H

namespace cantica {

void installWindowServices();
// Restores the library's defaults (standard error, questions answered No, no cursor, no
// import dialogs).
void removeWindowServices();

} // namespace cantica

#endif
