/* htmlEscape: makes outside text (a file name, a song title, a message from a peer) safe to
 * put into a text in the suite's HTML subset: it is shown as written, never read as markup,
 * entities or links. Any thread. */
#ifndef TRELLIS_HTMLESCAPE_H
#define TRELLIS_HTMLESCAPE_H

#include <QString>

#include <vellrt/vlstring.h>

/* "&", "<", ">" and the double quote become "&amp;", "&lt;", "&gt;" and "&quot;". */
vell::VLString htmlEscape(const vell::VLString& text);
QString htmlEscape(const QString& text);

#endif
