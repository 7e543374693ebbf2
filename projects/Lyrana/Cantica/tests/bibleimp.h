// Turns a bible module exported as text by the system's bible tools ("mod2imp <module>": one
// entry per verse, a line "$$$Book c:v" followed by the verse in OSIS markup) into the XML
// import form, and generates a bible of the same shape when no module is installed. Shared by
// the real-data test and the bible benchmark.
#ifndef CANTICA_TESTS_BIBLEIMP_H
#define CANTICA_TESTS_BIBLEIMP_H

#include <cstdio>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <spawn.h>
#include <string>
#include <string_view>
#include <sys/wait.h>
#include <vector>

extern char** environ;

namespace bibleimp {

struct Verse {
    std::string number;
    std::string text;
};
struct Chapter {
    std::string number;
    std::vector<Verse> verses;
};
struct Book {
    std::string title;
    std::vector<Chapter> chapters;
};
struct Bible {
    std::vector<Book> books;
    size_t verseCount() const
    {
        size_t count = 0;
        for (const Book& book : books)
            for (const Chapter& chapter : book.chapters)
                count += chapter.verses.size();
        return count;
    }
};

// The installed module exported into path. False when the tool or the module is missing.
inline bool exportModule(const std::string& module, const std::string& path)
{
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    std::string program = "mod2imp";
    std::string argument = module;
    char* argv[] = {program.data(), argument.data(), nullptr};
    pid_t pid = -1;
    const int started = posix_spawnp(&pid, "mod2imp", &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    if (started != 0)
        return false;
    int status = 0;
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return false;
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    return in && in.tellg() > 1000;
}

inline std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// Whether text begins with a mark that follows a word without a blank.
inline bool closesText(std::string_view text)
{
    for (std::string_view mark : {".", ",", ";", ":", "!", "?", ")", "\xE2\x80\x9D", "\xE2\x80\x99"})
        if (text.substr(0, mark.size()) == mark)
            return true;
    return false;
}

// The plain text of a verse: notes dropped whole, other markup removed (block markup and notes
// leave a blank), the five XML entities decoded, blanks collapsed and none before punctuation.
inline std::string plainText(std::string_view osis)
{
    std::string spaced;
    for (size_t i = 0; i < osis.size();) {
        if (osis[i] == '<') {
            const size_t end = osis.find('>', i);
            if (end == std::string_view::npos)
                break;
            const std::string_view tag = osis.substr(i + 1, end - i - 1);
            size_t nameEnd = 0;
            while (nameEnd < tag.size() && !isBlank(tag[nameEnd]) && tag[nameEnd] != '/' && tag[nameEnd] != '>')
                ++nameEnd;
            const std::string_view name = tag.substr(0, nameEnd);
            i = end + 1;
            if (name == "note" && tag.back() != '/') {
                const size_t close = osis.find("</note>", i);
                i = close == std::string_view::npos ? osis.size() : close + 7;
                spaced += ' ';
            } else if (name != "w" && name != "/w" && name != "q" && name != "/q" && name != "seg" && name != "/seg" &&
                       name != "name" && name != "/name" && name != "rdg" && name != "/rdg" && name != "transChange" &&
                       name != "/transChange") {
                spaced += ' ';
            }
            continue;
        }
        if (osis[i] == '&') {
            static const std::pair<std::string_view, char> entities[] = {
                {"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&apos;", '\''}};
            bool decoded = false;
            for (const auto& [entity, c] : entities) {
                if (osis.substr(i, entity.size()) == entity) {
                    spaced += c;
                    i += entity.size();
                    decoded = true;
                    break;
                }
            }
            if (decoded)
                continue;
        }
        spaced += osis[i++];
    }
    std::string text;
    for (size_t i = 0; i < spaced.size(); ++i) {
        if (isBlank(spaced[i])) {
            size_t next = i;
            while (next < spaced.size() && isBlank(spaced[next]))
                ++next;
            const bool punctuation = next < spaced.size() && closesText(std::string_view(spaced).substr(next));
            if (!text.empty() && next < spaced.size() && !punctuation)
                text += ' ';
            i = next - 1;
            continue;
        }
        text += spaced[i];
    }
    return text;
}

// The books of a module export, in its order: entries of chapter or verse 0 (front matter),
// headings ("$$$[ ... ]") and verses without text are left out.
inline Bible parseImp(const std::string& imp)
{
    Bible bible;
    std::string_view rest(imp);
    std::string book, chapter, verse;
    std::string entry;
    bool inEntry = false;
    auto flush = [&] {
        if (!inEntry)
            return;
        inEntry = false;
        const std::string text = plainText(entry);
        if (text.empty() || chapter == "0" || verse == "0")
            return;
        if (bible.books.empty() || bible.books.back().title != book)
            bible.books.push_back(Book{book, {}});
        std::vector<Chapter>& chapters = bible.books.back().chapters;
        if (chapters.empty() || chapters.back().number != chapter)
            chapters.push_back(Chapter{chapter, {}});
        chapters.back().verses.push_back(Verse{verse, text});
    };
    while (!rest.empty()) {
        const size_t lineEnd = rest.find('\n');
        std::string_view line = rest.substr(0, lineEnd);
        rest = lineEnd == std::string_view::npos ? std::string_view() : rest.substr(lineEnd + 1);
        if (line.substr(0, 3) == "$$$") {
            flush();
            const std::string_view heading = line.substr(3);
            const size_t blank = heading.rfind(' ');
            const size_t colon = heading.rfind(':');
            if (heading.empty() || heading[0] == '[' || blank == std::string_view::npos || colon == std::string_view::npos ||
                colon < blank)
                continue;
            book = std::string(heading.substr(0, blank));
            chapter = std::string(heading.substr(blank + 1, colon - blank - 1));
            verse = std::string(heading.substr(colon + 1));
            entry.clear();
            inEntry = true;
        } else if (inEntry) {
            if (!entry.empty())
                entry += '\n';
            entry += line;
        }
    }
    flush();
    return bible;
}

inline std::string escaped(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        default: out += c;
        }
    }
    return out;
}

// The XML import form: bible > book > chapter > verse, each titled or numbered by "n".
inline std::string toXml(const Bible& bible, const std::string& title)
{
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<bible n=\"" + escaped(title) + "\">\n";
    for (const Book& book : bible.books) {
        xml += "<book n=\"" + escaped(book.title) + "\">\n";
        for (const Chapter& chapter : book.chapters) {
            xml += "<chapter n=\"" + escaped(chapter.number) + "\">\n";
            for (const Verse& verse : chapter.verses)
                xml += "<verse n=\"" + escaped(verse.number) + "\">" + escaped(verse.text) + "</verse>\n";
            xml += "</chapter>\n";
        }
        xml += "</book>\n";
    }
    return xml + "</bible>\n";
}

// A bible of about the size of a whole one: 66 books, 1,189 chapters and some 31,000 verses
// of some 130 characters, with a "Psalms" of 150 chapters as the 19th book.
inline Bible generated()
{
    Bible bible;
    for (int b = 1; b <= 66; ++b) {
        Book book{b == 19 ? "Psalms" : "Book " + std::to_string(b), {}};
        const int chapters = b == 19 ? 150 : 1039 / 65 + (b % 3);
        for (int c = 1; c <= chapters; ++c) {
            Chapter chapter{std::to_string(c), {}};
            const int verses = b == 19 ? 16 : 20 + (b + c) % 19;
            for (int v = 1; v <= verses; ++v)
                chapter.verses.push_back(Verse{std::to_string(v),
                    "And it came to pass in those days, that the word went out into all the land, "
                    "and they that heard it rejoiced and gave thanks; verse " + std::to_string(v) + "."});
            book.chapters.push_back(std::move(chapter));
        }
        bible.books.push_back(std::move(book));
    }
    return bible;
}

} // namespace bibleimp

#endif
