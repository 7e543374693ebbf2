// What the operator sees of an item, as text: what the views draw of it and what its menus and
// dialogs start from.
#include <Presenter/models/playlistitem.h>

#include <Presenter/models/mediaobjects.h>
#include <Presenter/models/textobjects.h>

#include <Hearth/colornames.h>

#include <cstdio>

namespace presenter {

namespace {

// The text between quotes, with line ends and other control characters spelled out, so that
// two descriptions differ visibly wherever their texts differ.
void quoted(std::string& out, const char* name, const vell::VLString& text)
{
    out += ' ';
    out += name;
    out += " \"";
    for (const char c : text.toUtf8()) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\x%02X", static_cast<unsigned char>(c));
            out += escape;
        } else {
            out += c;
        }
    }
    out += '"';
}

void colorOf(std::string& out, const char* name, Color color)
{
    out += ' ';
    out += name;
    out += ' ';
    out += util::GetColorName(color, true).toUtf8();
}

void imageOf(std::string& out, const char* name, const vell::VLString& file, int32_t mode)
{
    quoted(out, name, file);
    out += ' ';
    out += PlaylistItem::modeName(mode);
}

// A section's own settings: what its sample box and the display use instead of its format's.
void ownSettings(std::string& out, const DisplayObject& object)
{
    if (object.kind() == kKindText) {
        const auto& text = static_cast<const TextDisplayObject&>(object);
        if (text.hasOwnFont())
            out += " font " + text.ownFont().toXmlString().toUtf8();
    }
    if (object.hasOwnTransition())
        out += " transition " + object.ownTransition().toXmlString().toUtf8();
    if (object.backgroundColor() != kNoColor)
        colorOf(out, "background", object.backgroundColor());
    if (object.backgroundImage())
        imageOf(out, "background image", object.backgroundImageFile(), object.backgroundImageMode());
}

void section(std::string& out, const DisplayObject& object)
{
    switch (object.kind()) {
    case kKindText: {
        const auto& text = static_cast<const TextDisplayObject&>(object);
        out += "text ";
        out += PlaylistItem::textTypeName(text.formatIndex());
        quoted(out, "body", text.body());
        quoted(out, "header", text.header());
        quoted(out, "footer", text.footer());
        break;
    }
    case kKindImage:
        quoted(out, "image", static_cast<const ImageDisplayObject&>(object).fileName());
        break;
    case kKindMedia:
    case kKindSlideShow:
        quoted(out, object.kind() == kKindMedia ? "media" : "slide show",
               static_cast<const ControlBarDisplayObject&>(object).path());
        break;
    case kKindWebpage:
        quoted(out, "web page", static_cast<const WebpageDisplayObject&>(object).url());
        break;
    default:
        out += "object of kind " + std::to_string(object.kind());
        break;
    }
    ownSettings(out, object);
}

} // namespace

std::string describeAsShown(const PlaylistItem& item)
{
    std::string out = PlaylistItem::kindName(item.kind());
    if (item.isLeaderItem())
        out += " of the leader";
    quoted(out, "shown as", item.displayTitle());
    quoted(out, "titled", item.title());
    out += " in ";
    out += PlaylistItem::textTypeName(item.textType());
    out += " format";
    if (!item.missingSource().isEmpty())
        quoted(out, "missing", item.missingSource());
    out += '\n';

    // The header row's sample box, in the order drawHeader chooses what fills it.
    out += "sample";
    if (item.ownImage())
        quoted(out, "picture", item.ownImage()->filename());
    else if (item.backgroundImage() && (item.overrideMask() & kOverrideBgImage))
        imageOf(out, "background image", item.backgroundImageFile(), item.backgroundImageMode());
    else if (item.backgroundColor() != kNoColor)
        colorOf(out, "background", item.backgroundColor());
    else
        out += " of the format";
    // The settings the item's menus start from.
    if (item.hasFont())
        out += " font " + item.font().toXmlString().toUtf8();
    if (item.hasTransition())
        out += " transition " + item.transition().toXmlString().toUtf8();
    out += '\n';

    for (size_t i = 0; i < item.objects().size(); ++i) {
        out += "section " + std::to_string(i) + ": ";
        section(out, *item.objects()[i]);
        out += '\n';
    }
    // What the sections of a missing source will look like once it is found.
    for (const auto& [index, kept] : item.keptSections()) {
        out += "kept for section " + std::to_string(index) + ":";
        ownSettings(out, *kept);
        out += '\n';
    }
    return out;
}

} // namespace presenter
