/* Which paths and URLs the foreign content may open. Whatever a peer sends is checked here
 * before a player, converter or browser sees it: media come from existing regular local files
 * or http, https and rtsp URLs (never a GStreamer pipeline description, which would run
 * whatever the sender writes), slide shows only from existing regular files, and web pages
 * only from http and https URLs. */
#ifndef PROJECTOR_CONTENTSOURCES_H
#define PROJECTOR_CONTENTSOURCES_H

#include <string>

namespace projector {

// A local path (plain or a "file:" URL) that names an existing regular file.
bool isExistingRegularFile(const std::string& path);
// A local path (plain or a "file:" URL) where nothing is (a drive pulled, a file moved).
bool isMissingLocalFile(const std::string& path);
// The path of a "file:" URL or a plain path; empty when the text is another kind of URL.
std::string localPathOf(const std::string& pathOrUrl);
bool isAllowedMediaSource(const std::string& pathOrUrl);
bool isAllowedSlideShowFile(const std::string& path);
bool isAllowedWebPage(const std::string& url);
// Why a web page at url is not opened, for the operator ("only http and https pages are shown,
// not a file: address"); empty when isAllowedWebPage.
std::string webPageRefusal(const std::string& url);
// http and https (and the empty page the browser starts with) may be navigated to.
bool isAllowedNavigation(const std::string& url);

} // namespace projector

#endif
