// SongImportReport: what an import of song files did, for the summary the user sees at its
// end: how many songs were imported, and each file that was skipped with the reason.
#ifndef CANTICA_SONGIMPORTREPORT_H
#define CANTICA_SONGIMPORTREPORT_H

#include <vellrt/vlstring.h>

#include <vector>

namespace cantica {

struct SongImportReport {
    struct Skipped {
        vell::VLString path;
        vell::VLString reason; // an English phrase: "a binary file, not song text"
    };

    // The chosen folder of a folder import: skipped files are named relative to it.
    vell::VLString root;
    int imported = 0;
    std::vector<Skipped> skipped;

    // The summary in the HTML subset of the suite's message box: the counts, then one line
    // per skipped file (the first kListedFiles, then how many more).
    vell::VLString summaryHtml() const;

    static constexpr int kListedFiles = 20;
};

} // namespace cantica

#endif
