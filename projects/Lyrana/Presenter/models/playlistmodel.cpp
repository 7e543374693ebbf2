// The playlist's items and its file form: atomic writing, and reading that keeps what it
// could not restore.
#include <Presenter/models/playlistmodel.h>

#include <Presenter/presenterrules.h>

#include <Markloom/xmlfile.h>
#include <Trellis/cachedimage.h>

#include <vellrt/vlatomicfile.h>
#include <vellrt/vlfile.h>

#include <utility>

using vell::VLString;

namespace presenter {

PlaylistItemRef PlaylistModel::item(int index) const
{
    return index >= 0 && index < count() ? m_items[size_t(index)] : PlaylistItemRef();
}

void PlaylistModel::append(PlaylistItemRef item)
{
    if (item)
        m_items.push_back(std::move(item));
}

bool PlaylistModel::remove(int index)
{
    if (index < 0 || index >= count())
        return false;
    m_items.erase(m_items.begin() + index);
    return true;
}

bool PlaylistModel::move(int from, int to)
{
    if (from < 0 || from >= count() || to < 0 || to >= count())
        return false;
    PlaylistItemRef moving = m_items[size_t(from)];
    m_items.erase(m_items.begin() + from);
    m_items.insert(m_items.begin() + to, std::move(moving));
    return true;
}

void PlaylistModel::clear()
{
    m_items.clear();
}

VLString PlaylistModel::toText() const
{
    return VLString::fromUtf8(toUtf8Text());
}

std::string PlaylistModel::toUtf8Text() const
{
    std::string bytes;
    appendUtf8Text(bytes);
    return bytes;
}

void PlaylistModel::appendUtf8Text(std::string& bytes) const
{
    // One pass into one buffer: every item appends its element, already UTF-8, to the end.
    bytes += "<?xml version=\"1.0\"?>\n<presenteritemlist xmlns=\"";
    bytes += kNamespace;
    bytes += "\">\n";
    for (const PlaylistItemRef& item : m_items) {
        item->appendXml(bytes);
        bytes += '\n';
    }
    bytes += "</presenteritemlist>\n";
}

vl_status PlaylistModel::write(const VLString& path)
{
    PRESENTER_ASSERT_WINDOW_THREAD();
    const VLString folder = vell::VLFilename::getFolder(path);
    if (!folder.isEmpty() && !vell::VLFileInfo::isFolder(folder)) {
        const vl_status status = vell::VLFolder::create(folder, true);
        if (status != VL_STATUS_SUCCESS) {
            // Logged with every other failed save.
            vell::VLAtomicFile::failureLog().error("Saving \"%s\" failed: its folder cannot be made: %s",
                                                   path.toUtf8().c_str(), vl_status_getText(status));
            return status;
        }
    }
    // The buffer keeps its size from one autosave to the next: the text of a large playlist
    // is built without growing it, and without the allocator handing its pages back to the
    // system and faulting them in again every time.
    m_writeBuffer.clear();
    appendUtf8Text(m_writeBuffer);
    const vl_status status = vell::VLFile::writeAtomically(path, m_writeBuffer.data(), m_writeBuffer.size());
    if (status == VL_STATUS_SUCCESS)
        m_modified = false;
    return status;
}

VLString PlaylistModel::backupPathFor(const VLString& path)
{
    return path + VLString(".bak");
}

PlaylistReadResult PlaylistModel::read(const VLString& path, const FileTypes& types, const PlaylistLookup& lookup)
{
    PRESENTER_ASSERT_WINDOW_THREAD();
    // The playlist is saved where it is read from: a save killed half-way there left its
    // temporary file, which nothing else removes if this playlist is never saved again.
    vell::VLAtomicFile::removeStaleTemporaries(vell::VLFilename::getFolder(path));
    std::vector<uint8_t> bytes;
    const vl_status readStatus = vell::VLFile::readAll(path, bytes, xml::XmlFile::kMaxFileBytes);
    PlaylistReadResult result;
    if (readStatus != VL_STATUS_SUCCESS) {
        clear();
        result.status = readStatus;
    } else {
        result = readBytes(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), types, lookup);
    }
    // A file that exists but gave less than it holds is kept before anything replaces it.
    if (!result.complete() && !bytes.empty()) {
        result.backupPath = backupPathFor(path);
        result.backupStatus = vell::VLFile::writeAtomically(result.backupPath, bytes.data(), bytes.size());
    }
    return result;
}

int PlaylistModel::findMissingSources(const FileTypes& types, const PlaylistLookup& lookup)
{
    PRESENTER_ASSERT_WINDOW_THREAD();
    int found = 0;
    for (PlaylistItemRef& item : m_items) {
        // A picture being prepared beside the work is not loaded here, on the window thread.
        if (item->missingKind() == MissingSource::None || !item->awaitedPicture().isEmpty())
            continue;
        // The row is written as a save would write it, so read again it is the row the saved
        // playlist gives: the same settings, and its source when that is there.
        std::string bytes = "<?xml version=\"1.0\"?>\n<presenteritemlist>\n";
        item->appendXml(bytes);
        bytes += "</presenteritemlist>\n";
        PlaylistModel again;
        again.readBytes(bytes, types, lookup);
        // A picture that is there now counts as found while it is being prepared.
        if (again.count() == 1
            && (again.item(0)->missingKind() == MissingSource::None || !again.item(0)->awaitedPicture().isEmpty())) {
            item = again.item(0);
            ++found;
        }
    }
    return found;
}

bool PlaylistModel::readAgain(PlaylistItem& item, const FileTypes& types, const PlaylistLookup& lookup)
{
    PRESENTER_ASSERT_WINDOW_THREAD();
    std::string bytes = "<?xml version=\"1.0\"?>\n<presenteritemlist>\n";
    item.appendXml(bytes);
    bytes += "</presenteritemlist>\n";
    PlaylistModel again;
    again.readBytes(bytes, types, lookup);
    if (again.count() != 1)
        return false;
    item.copyFrom(*again.item(0));
    return true;
}

PlaylistReadResult PlaylistModel::readText(const VLString& text, const FileTypes& types, const PlaylistLookup& lookup)
{
    const std::string bytes = text.toUtf8();
    return readBytes(bytes, types, lookup);
}

PlaylistReadResult PlaylistModel::readBytes(std::string_view bytes, const FileTypes& types, const PlaylistLookup& lookup)
{
    clear();
    PlaylistReadResult result;
    xml::XmlFile document;
    result.status = document.loadFromBytes(bytes, true);
    if (result.status != VL_STATUS_SUCCESS)
        return result;
    const xml::XmlNode* root = nullptr;
    for (auto it = document.elements(); it.hasNext() && root == nullptr;) {
        xml::XmlObject* child = it.next();
        if (child->type() == xml::XmlObject::Element &&
            static_cast<xml::XmlNode*>(child)->name().equalsNoCase(VLString("presenteritemlist")))
            root = static_cast<xml::XmlNode*>(child);
    }
    if (root == nullptr) {
        result.status = VL_STATUS_PARSE_ERROR;
        return result;
    }
    // A reader that waits for its pictures has them prepared for the displays first, several at
    // once: a playlist of large photos opens in the time a few of them take. The handles hold
    // them until the items did. One that does not wait gets rows that wait for them instead.
    std::vector<VLString> pictures;
    for (auto it = root->elements(); it.hasNext() && !lookup.picturePrepared;) {
        const xml::XmlObject* child = it.next();
        if (child->type() == xml::XmlObject::Element
            && static_cast<const xml::XmlNode*>(child)->name().equalsNoCase(VLString("item")))
            PlaylistItem::picturesNamed(static_cast<const xml::XmlNode&>(*child), pictures);
    }
    const std::vector<CachedImageRef> prepared = theImageMgr.prepareAll(pictures);
    for (auto it = root->elements(); it.hasNext();) {
        xml::XmlObject* child = it.next();
        if (child->type() != xml::XmlObject::Element)
            continue;
        const auto& element = static_cast<const xml::XmlNode&>(*child);
        if (!element.name().equalsNoCase(VLString("item")))
            continue;
        PlaylistItemRef item = PlaylistItem::create();
        if (item->fromXml(element, types, lookup)) {
            m_items.push_back(std::move(item));
            ++result.restored;
        } else {
            ++result.dropped;
        }
    }
    return result;
}

std::string describeAsShown(const PlaylistModel& playlist)
{
    std::string out;
    for (int i = 0; i < playlist.count(); ++i)
        out += "item " + std::to_string(i) + ": " + describeAsShown(*playlist.item(i));
    return out;
}

} // namespace presenter
