// BibleChapter: the chapter number that follows from a title, the verse list and the chapter
// block of a book file.
#include <Cantica/biblechapter.h>

#include <Cantica/biblebook.h>

#include "internal/bibletext.h"

#include <vellrt/vlfile.h>

namespace cantica {

// Keeps a chapter's title, number and verses and turns them into its block of the book file.
// writeToFile and BibleBook::fileText both go through appendFileText, so the block has one form.
BibleChapter::~BibleChapter() = default;

BibleBook* BibleChapter::book() const noexcept
{
    BibleObject* owner = this->owner();
    return owner && owner->type() == kBibleObjectBook ? static_cast<BibleBook*>(owner) : nullptr;
}

void BibleChapter::title(const vell::VLString& title)
{
    m_title = title;
    // A number once set survives later title changes.
    if (!m_number.isEmpty())
        return;
    int start = title.length();
    while (start > 0 && title[start - 1] >= u'0' && title[start - 1] <= u'9')
        --start;
    // "Psalm 119" has length 9 and start stops at 6, which gives "119"; "Prologue" leaves start at
    // its length, so the whole title becomes the number.
    m_number = start < title.length() ? title.mid(start) : title;
}

BibleVerse* BibleChapter::verse(int index) const noexcept
{
    return index >= 0 && index < verseCount() ? m_verses[static_cast<size_t>(index)].get() : nullptr;
}

BibleVerse* BibleChapter::addVerse()
{
    m_verses.push_back(std::make_unique<BibleVerse>(this));
    return m_verses.back().get();
}

vell::VLString BibleChapter::toString() const
{
    return m_title;
}

void BibleChapter::writeToFile(vell::VLTextFile& file) const
{
    std::u16string text;
    appendFileText(text);
    file.write(vell::VLString(std::move(text)));
}

void BibleChapter::appendFileText(std::u16string& text) const
{
    text += u'[';
    internal::appendOneLine(text, m_number);
    text += u':';
    internal::appendOneLine(text, m_title);
    text += u"]\n";
    for (const auto& verse : m_verses)
        verse->appendFileText(text);
    // BibleBook::load drops its current chapter at this empty line.
    text += u'\n';
}

} // namespace cantica
