// The summary of a song import.
#include <Cantica/songimportreport.h>

#include <Markloom/xmlstring.h>

using vell::VLString;

namespace cantica {

namespace {

// Only a count of exactly 1 takes the singular, so zero reads as "0 songs".
VLString counted(size_t count, const char* one, const char* many)
{
    return VLString::number(count) + VLString(" ") + VLString(count == 1 ? one : many);
}

// The path as the user chose it: relative to the chosen folder when it lies inside.
VLString shownPath(const VLString& path, const VLString& root)
{
    if (!root.isEmpty()) {
        // The prefix has to end in a slash: with root "/a/songs" the file "/a/songs2/x.txt" would
        // otherwise match and lose part of its folder name. A root already ending in one is used
        // as it is.
        const VLString prefix = root.endsWith(u"/") ? root : root + VLString("/");
        if (path.startsWith(prefix))
            return path.mid(prefix.length());
    }
    return path;
}

} // namespace

VLString SongImportReport::summaryHtml() const
{
    VLString html = VLString("<b>Import finished.</b><p>") + counted(size_t(imported), "song", "songs") +
                    VLString(" imported");
    if (skipped.empty())
        return html + VLString(".");
    html += VLString(", ") + counted(skipped.size(), "file", "files") + VLString(" skipped:");
    size_t listed = 0;
    for (const Skipped& file : skipped) {
        if (listed == kListedFiles)
            break;
        // Path and reason can hold "<" or "&", so they are encoded, while the tags around them
        // stay markup.
        html += VLString("<br>") + xml::XmlString::encode(shownPath(file.path, root)) + VLString(": ") +
                xml::XmlString::encode(file.reason);
        ++listed;
    }
    // With 23 skipped files the loop stops at 20 and this adds "and 3 more files"; with 20 or
    // fewer nothing is added.
    if (skipped.size() > listed)
        html += VLString("<br>and ") + counted(skipped.size() - listed, "more file", "more files");
    return html;
}

} // namespace cantica
