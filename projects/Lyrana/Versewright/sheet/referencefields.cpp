// The reference dialog's fields: type table, labels, the OK test and the write-back.
#include "referencefields.h"

namespace versewright {

using vell::VLString;

namespace {

// Translates between a song reference and the plain fields a dialog can edit. A type is handled as
// its index into these tables, so the table order, the range tests on 0 to 2 and the index of
// "other" have to change together. Reading fills the fields, the acceptance test judges them, and
// writing builds a new reference from the old one's attributes before replacing it.
const char16_t* const kTypeNames[kReferenceTypeCount] = {u"songbook", u"cd",   u"dvd",  u"website",
                                                         u"youtube",  u"book", u"other"};
// Runs parallel to kTypeNames: index 5, "book", labels its value with the title key.
const char* const kValueLabelKeys[kReferenceTypeCount] = {"labelsongnumber", "labeltrackindex", "labeltrackindex",
                                                          "labelurl",        "labelurl",        "labeltitle",
                                                          "labelvalue"};

bool sameName(const VLString& a, const char16_t* b)
{
    return a.equalsNoCase(VLString(b));
}

} // namespace

VLString referenceTypeName(int index)
{
    return index >= 0 && index < kReferenceTypeCount ? VLString(kTypeNames[index]) : VLString();
}

// An unknown type such as "vinyl" becomes index 6, and applying the fields then stores it as
// "other".
int referenceTypeIndex(const VLString& type)
{
    for (int index = 0; index < kReferenceTypeCount; ++index)
        if (type.equalsNoCase(VLString(kTypeNames[index])))
            return index;
    return kReferenceTypeOther;
}

bool referenceShowsCodeAndTitle(int index)
{
    return (index >= 0 && index <= 2) || index == kReferenceTypeOther;
}

const char* referenceValueLabelKey(int index)
{
    return index >= 0 && index < kReferenceTypeCount ? kValueLabelKeys[index] : "";
}

// For a type that hides them, code and title stay empty here even if the reference has them, so a
// later switch to "cd" starts with blank fields.
ReferenceFields referenceFieldsOf(const cantica::SongReference& reference)
{
    ReferenceFields fields;
    fields.type = referenceTypeIndex(reference.type());
    fields.value = reference.value();
    if (referenceShowsCodeAndTitle(fields.type)) {
        fields.code = reference.getAttribute(VLString(u"code"));
        fields.title = reference.getAttribute(VLString(u"title"));
    }
    return fields;
}

bool referenceFieldsAcceptable(const ReferenceFields& fields)
{
    // A cd with just a code passes. "Other" shows the same three fields but falls under the next
    // test and needs its value. An index of -1, a combo without a selection, reaches the final
    // false.
    if (fields.type >= 0 && fields.type <= 2)
        return !fields.value.isEmpty() || !fields.code.isEmpty() || !fields.title.isEmpty();
    if (fields.type > 2 && fields.type < kReferenceTypeCount)
        return !fields.value.isEmpty();
    return false;
}

void applyReferenceFields(const ReferenceFields& fields, cantica::SongReference& reference)
{
    const bool showsCodeAndTitle = referenceShowsCodeAndTitle(fields.type);
    // Code and title stay where they stood, so the written reference differs only in what
    // was edited.
    auto shown = [&](const VLString& name) -> const VLString* {
        if (!showsCodeAndTitle)
            return nullptr;
        // Expects a name already known to be code or title, as whatever is not code counts as
        // title. Null tells the caller to drop the attribute.
        const VLString* text = sameName(name, u"code") ? &fields.code : &fields.title;
        return text->isEmpty() ? nullptr : text;
    };
    // Built apart, so the attributes being walked stay unchanged until the assignment at the end.
    cantica::SongReference rewritten;
    rewritten.value(fields.value);
    bool typeWritten = false;
    bool codeWritten = false;
    bool titleWritten = false;
    for (const auto& [name, text] : reference.attributes()) {
        if (sameName(name, u"type")) {
            // The new type takes the old one's place in the order. From type, code, x with the
            // code emptied and a title entered, the result is type, x, title.
            rewritten.type(referenceTypeName(fields.type));
            typeWritten = true;
        } else if (sameName(name, u"code") || sameName(name, u"title")) {
            if (const VLString* kept = shown(name))
                rewritten.setAttribute(name, *kept);
            (sameName(name, u"code") ? codeWritten : titleWritten) = true;
        } else {
            rewritten.setAttribute(name, text);
        }
    }
    if (!typeWritten)
        rewritten.type(referenceTypeName(fields.type));
    // Adds what the reference did not have before; when both are new, title comes ahead of code.
    if (showsCodeAndTitle && !titleWritten && !fields.title.isEmpty())
        rewritten.setAttribute(VLString(u"title"), fields.title);
    if (showsCodeAndTitle && !codeWritten && !fields.code.isEmpty())
        rewritten.setAttribute(VLString(u"code"), fields.code);
    reference = rewritten;
}

} // namespace versewright
