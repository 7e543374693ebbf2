// BibleVerse: accessors and the verse line of a book file.
#include <Cantica/bibleverse.h>

#include <Cantica/biblechapter.h>

#include "internal/bibletext.h"

#include <vellrt/vlfile.h>

namespace cantica {

BibleChapter* BibleVerse::chapter() const noexcept
{
    BibleObject* owner = this->owner();
    return owner && owner->type() == kBibleObjectChapter ? static_cast<BibleChapter*>(owner) : nullptr;
}

vell::VLString BibleVerse::toString() const
{
    return m_number + vell::VLString(" - ") + m_text;
}

void BibleVerse::writeToFile(vell::VLTextFile& file) const
{
    std::u16string text;
    appendFileText(text);
    file.write(vell::VLString(std::move(text)));
}

void BibleVerse::appendFileText(std::u16string& text) const
{
    internal::appendOneLine(text, m_number);
    text += u":\t";
    internal::appendOneLine(text, m_text);
    text += u'\n';
}

} // namespace cantica
