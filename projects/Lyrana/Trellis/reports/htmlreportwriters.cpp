// HtmlReportDoc's element writers, HTML escaping and spans.
#include "htmlreportdoc.h"

#include <Trellis/colors.h>

using vell::VLString;

namespace {

// Named entities of U+00A1 to U+00FF (HTML 4.01, ISO 8859-1); the soft hyphen (U+00AD) has
// none here: it stays a character.
const char* const kLatin1Entities[95] = {
    "iexcl", "cent", "pound", "curren", "yen", "brvbar", "sect", "uml", "copy", "ordf", "laquo", "not",
    nullptr, "reg", "macr", "deg", "plusmn", "sup2", "sup3", "acute", "micro", "para", "middot", "cedil",
    "sup1", "ordm", "raquo", "frac14", "frac12", "frac34", "iquest", "Agrave", "Aacute", "Acirc", "Atilde",
    "Auml", "Aring", "AElig", "Ccedil", "Egrave", "Eacute", "Ecirc", "Euml", "Igrave", "Iacute", "Icirc",
    "Iuml", "ETH", "Ntilde", "Ograve", "Oacute", "Ocirc", "Otilde", "Ouml", "times", "Oslash", "Ugrave",
    "Uacute", "Ucirc", "Uuml", "Yacute", "THORN", "szlig", "agrave", "aacute", "acirc", "atilde", "auml",
    "aring", "aelig", "ccedil", "egrave", "eacute", "ecirc", "euml", "igrave", "iacute", "icirc", "iuml",
    "eth", "ntilde", "ograve", "oacute", "ocirc", "otilde", "ouml", "divide", "oslash", "ugrave", "uacute",
    "ucirc", "uuml", "yacute", "thorn", "yuml",
};

// " name="value"" for a value that is not empty, the value escaped.
void appendAttribute(VLString& out, const char* name, const VLString& value)
{
    // An empty value drops the whole attribute. Otherwise the leading blank lets calls follow one
    // another, and the escaping turns a double quote in the value into an entity, so it can't end
    // the attribute early.
    if (value.isEmpty())
        return;
    out += VLString(" ") + VLString(name) + VLString("=\"") + HtmlReportDoc::fixString(value) + VLString("\"");
}

// Expects content that is already markup and escapes only the attribute values; span and spanRaw
// differ just in what they do to the content before coming here.
VLString spanOf(const VLString& content, const VLString& cls, const VLString& id, const VLString& style)
{
    VLString out("<span");
    appendAttribute(out, "class", cls);
    appendAttribute(out, "id", id);
    appendAttribute(out, "style", style);
    return out + VLString(">") + content + VLString("</span>");
}

VLString colorStyle(COLORREF color)
{
    return VLString("color: ") + GetColorName(color, true);
}

} // namespace

// One pass gives what replacing "&" first and every other character after it gives: no
// replacement text contains a character that a later step replaces.
VLString HtmlReportDoc::fixString(const VLString& text)
{
    // Works on UTF-16 units. Characters outside the basic plane pass as their two surrogates,
    // since neither unit matches a case or the Latin-1 range.
    std::u16string out;
    const std::u16string& in = text.utf16();
    out.reserve(in.size());
    auto put = [&out](const char* ascii) {
        for (const char* c = ascii; *c; ++c)
            out += char16_t(*c);
    };
    for (size_t i = 0; i < in.size(); ++i) {
        const char16_t c = in[i];
        switch (c) {
        // Text that is already escaped is escaped again, "&lt;" becoming "&amp;lt;", so each text
        // must go through here just once.
        case u'&': put("&amp;"); break;
        case u'"': put("&quot;"); break;
        // Written as a number because HTML 4.01 defines no named entity for the apostrophe.
        case u'\'': put("&#39;"); break;
        case u'<': put("&lt;"); break;
        case u'>': put("&gt;"); break;
        case u'\u2018': put("&#8216;"); break;
        case u'\u2019': put("&#8217;"); break;
        case u'\u2013': put("-"); break;
        case u'\n': put("<br>"); break;
        case u'\r':
            // Skipping the "\n" makes the pair one break: "a\r\nb" gives "a<br>b", where handling
            // both units would give two breaks. The bound check covers a "\r" at the very end.
            if (i + 1 < in.size() && in[i + 1] == u'\n') {
                put("<br>");
                ++i;
            } else {
                out += c;
            }
            break;
        default:
            // The table starts at U+00A1, so the index is the distance from there: U+00E9 gives
            // 0xE9 - 0xA1 = 72, "eacute", written "&eacute;". The null entry sends U+00AD to the
            // plain copy below.
            if (c >= 0xA1 && c <= 0xFF && kLatin1Entities[c - 0xA1]) {
                out += u'&';
                put(kLatin1Entities[c - 0xA1]);
                out += u';';
            } else {
                out += c;
            }
        }
    }
    return VLString(std::move(out));
}

// The result is markup. Pass it on through htmlPut or with raw set, since putString would escape
// the tags and show them as text.
VLString HtmlReportDoc::span(const VLString& text, const VLString& cls, const VLString& id, const VLString& style)
{
    return spanOf(fixString(text), cls, id, style);
}

VLString HtmlReportDoc::spanRaw(const VLString& html, const VLString& cls, const VLString& id,
                                const VLString& style)
{
    return spanOf(html, cls, id, style);
}

// The color travels as an ordinary style value; its colon, blank and "#" pass the attribute
// escaping unchanged.
VLString HtmlReportDoc::spanColor(const VLString& text, COLORREF color)
{
    return span(text, VLString(), VLString(), colorStyle(color));
}

VLString HtmlReportDoc::spanColorRaw(const VLString& html, COLORREF color)
{
    return spanRaw(html, VLString(), VLString(), colorStyle(color));
}

// Both forms of htmlBegin end up here, and the tag goes out in a single write. Nothing is escaped,
// so quotes in attributes must already be right.
void HtmlReportDoc::htmlBegin(const VLString& tag, const VLString& attributes, bool newline)
{
    VLString out = VLString("<") + tag;
    if (!attributes.isEmpty())
        out += VLString(" ") + attributes;
    out += VLString(newline ? ">\n" : ">");
    write(out);
}

void HtmlReportDoc::htmlBegin(const VLString& tag, const VLString& cls, const VLString& id, const VLString& style,
                              bool newline, const VLString& extra)
{
    // With class "a" and the extra text colspan="2", the td tag comes out as <td  class="a"
    // colspan="2">; with the extra text alone it is <td colspan="2">.
    VLString attributes;
    appendAttribute(attributes, "class", cls);
    appendAttribute(attributes, "id", id);
    appendAttribute(attributes, "style", style);
    // Built attributes bring their own blank (so two follow the tag name); extra attributes
    // alone get the single blank of the first form.
    if (!extra.isEmpty())
        attributes += attributes.isEmpty() ? extra : VLString(" ") + extra;
    // Three arguments select the form that takes ready attribute text, so the values escaped above
    // are not escaped a second time.
    htmlBegin(tag, attributes, newline);
}

void HtmlReportDoc::htmlEnd(const VLString& tag, bool newline)
{
    write(VLString("</") + tag + VLString(newline ? ">\n" : ">"));
}

void HtmlReportDoc::htmlPut(const VLString& text)
{
    write(text);
}

void HtmlReportDoc::putString(const VLString& text)
{
    write(fixString(text));
}

// The common path of the element writers. The opening tag gets no line break, so the content
// starts right behind it; newline affects only what follows the closing tag.
void HtmlReportDoc::element(const VLString& tag, const VLString& cls, const VLString& id, const VLString& style,
                            const VLString& content, bool newline, bool raw, const VLString& extra)
{
    htmlBegin(tag, cls, id, style, false, extra);
    // With raw set the content goes out unchanged, so the caller must have escaped any outside
    // text in it, for instance with fixString or span.
    write(raw ? content : fixString(content));
    htmlEnd(tag, newline);
}

void HtmlReportDoc::htmlSection(const VLString& tag, const VLString& cls, const VLString& id,
                                const VLString& style, const VLString& content, bool newline, bool raw,
                                const VLString& extra)
{
    element(tag, cls, id, style, content, newline, raw, extra);
}

// Skips element because the attributes are one finished text here; the content follows the same
// raw rule.
void HtmlReportDoc::htmlSection(const VLString& tag, const VLString& attributes, const VLString& content,
                                bool newline, bool raw)
{
    htmlBegin(tag, attributes, false);
    write(raw ? content : fixString(content));
    htmlEnd(tag, newline);
}

// The method name doubles as the tag through #name, so h1 writes an <h1> element. Renaming a
// method would change the markup it produces.
#define TRELLIS_REPORT_ELEMENT(name)                                                                       \
    void HtmlReportDoc::name(const VLString& text, const VLString& cls, const VLString& id,                \
                             const VLString& style, bool newline, bool raw, const VLString& extra)           \
    {                                                                                                      \
        element(VLString(#name), cls, id, style, text, newline, raw, extra);                              \
    }
TRELLIS_REPORT_ELEMENT(h1)
TRELLIS_REPORT_ELEMENT(h2)
TRELLIS_REPORT_ELEMENT(h3)
TRELLIS_REPORT_ELEMENT(h4)
TRELLIS_REPORT_ELEMENT(h5)
TRELLIS_REPORT_ELEMENT(h6)
TRELLIS_REPORT_ELEMENT(td)
TRELLIS_REPORT_ELEMENT(th)
TRELLIS_REPORT_ELEMENT(p)
#undef TRELLIS_REPORT_ELEMENT

namespace {

// Returned as ready attribute text for the extra parameter, which is not escaped, so its quotes
// reach the page as they are. The caller's own extra attributes follow after a blank.
VLString colspan(int columns, const VLString& extra)
{
    VLString out = VLString("colspan=\"") + VLString::number(columns) + VLString("\"");
    if (!extra.isEmpty())
        out += VLString(" ") + extra;
    return out;
}

} // namespace

void HtmlReportDoc::tdSpanCols(int columns, const VLString& text, const VLString& cls, const VLString& id,
                               const VLString& style, bool newline, bool raw, const VLString& extra)
{
    // The span goes in front of the caller's extra text and the rest is an ordinary cell: 3
    // columns and no other attributes give <td colspan="3">.
    element(VLString("td"), cls, id, style, text, newline, raw, colspan(columns, extra));
}

void HtmlReportDoc::thSpanCols(int columns, const VLString& text, const VLString& cls, const VLString& id,
                               const VLString& style, bool newline, bool raw, const VLString& extra)
{
    element(VLString("th"), cls, id, style, text, newline, raw, colspan(columns, extra));
}

// Writes what td writes without extra attributes.
void HtmlReportDoc::tableCell(const VLString& text, const VLString& cls, const VLString& id,
                              const VLString& style, bool newline, bool raw)
{
    element(VLString("td"), cls, id, style, text, newline, raw, VLString());
}

// Defines an opening and a closing writer from one tag text so that the two match. openingNewline
// controls the break after the opening tag only; the closing tag is always followed by one.
#define TRELLIS_REPORT_BLOCK(begin, end, tag, openingNewline)                                              \
    void HtmlReportDoc::begin(const VLString& cls, const VLString& id, const VLString& style)              \
    {                                                                                                      \
        htmlBegin(VLString(tag), cls, id, style, openingNewline);                                          \
    }                                                                                                      \
    void HtmlReportDoc::end() { htmlEnd(VLString(tag), true); }
// These writers keep no count of open blocks, so the caller must close each one in the right
// order. A cell's opening tag has no line break, which lets its content start directly after it.
TRELLIS_REPORT_BLOCK(bodyBegin, bodyEnd, "body", true)
TRELLIS_REPORT_BLOCK(tableBegin, tableEnd, "table", true)
TRELLIS_REPORT_BLOCK(tableRowBegin, tableRowEnd, "tr", true)
TRELLIS_REPORT_BLOCK(tableCellBegin, tableCellEnd, "td", false)
#undef TRELLIS_REPORT_BLOCK

void HtmlReportDoc::cssBegin(const VLString& selector)
{
    // No style element is written here, and the selector is not escaped. Selector "p" with the
    // declaration "margin: 0" becomes "p", then "{", "margin: 0;" and "}" on lines of their own,
    // indented by a tab.
    write(selector + VLString("\n\t{\n"));
}

void HtmlReportDoc::cssPut(const VLString& declaration)
{
    // The semicolon is added here, so declarations are passed without one.
    write(VLString("\t") + declaration + VLString(";\n"));
}

void HtmlReportDoc::cssEnd()
{
    write(VLString("\t}\n"));
}
