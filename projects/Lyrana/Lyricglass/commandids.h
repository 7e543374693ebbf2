/* The command ids of the viewer's menus, tool bar and keys. */
#ifndef LYRICGLASS_COMMANDIDS_H
#define LYRICGLASS_COMMANDIDS_H

namespace lyricglass::cmd {

// Plain integer constants, inline so that each source file including the header shares one
// definition, and constexpr so that they can serve as case labels.
inline constexpr int kFileNew = 57600;
inline constexpr int kFileOpen = 57601;
inline constexpr int kFileClose = 57602;
inline constexpr int kFileSave = 57603;
inline constexpr int kFilePrintSetup = 57606;
inline constexpr int kFilePrint = 57607;
inline constexpr int kFilePrintDirect = 57608;
inline constexpr int kFilePrintPreview = 57609;
// The next higher id here is 57648, so ids counted up from this one stay clear of the others up to
// 57647.
inline constexpr int kFileMruFirst = 57616;
// This id and the next have the same values as ID_APP_EXIT and ID_APP_ABOUT in
// ListWindow/mainframe.h.
inline constexpr int kAppExit = 57665;
inline constexpr int kAppAbout = 57664;
inline constexpr int kHelp = 57667;
inline constexpr int kWindowNew = 57648;
inline constexpr int kWindowArrange = 57649;
inline constexpr int kWindowCascade = 57650;
inline constexpr int kWindowTile = 57651;
inline constexpr int kNextPane = 57680;
inline constexpr int kPrevPane = 57681;
inline constexpr int kViewToolbar = 59392;
inline constexpr int kViewStatusBar = 59393;

inline constexpr int kTransposeUp = 30000;
inline constexpr int kTransposeDown = 30001;
inline constexpr int kCapoUp = 30002;
inline constexpr int kCapoDown = 30003;
inline constexpr int kWords = 31000;
inline constexpr int kChords = 31001;
inline constexpr int kLargePrint = 31002;
inline constexpr int kOhp = 31003;
inline constexpr int kRefresh = 32780;
inline constexpr int kCapoBrackets = 32790;
inline constexpr int kCopySongText = 32791;
inline constexpr int kMultiColumn = 32792;
// The numbers have gaps, 32793 for one, so an id cannot be derived by adding to its neighbour.
inline constexpr int kBassNotes = 32794;

} // namespace lyricglass::cmd

#endif
