// Parsing speed against pugixml and libxml2's tree parser on the same bytes: a bible in the
// form the suite imports and one in full OSIS markup, both generated to the shape of a real
// one, and a set of song-sized documents; each parse includes freeing its tree. A first parse
// pays for the pages its memory is mapped into, which costs more than the parse itself on a
// large document, so both parsers are timed cold and warm, apart and alike:
// - cold: the first parse in a new process (the median of a few processes), faults and all,
//   as a program meets a bible it opens once;
// - warm: Markloom and pugixml take turns within every iteration (which goes first alternates)
//   after an untimed parse of each, each turn timed by the thread's CPU clock, so that both
//   meet the same load of a shared machine and the same state of its caches. The C library
//   keeps freed memory mapped for both (otherwise it hands a large block back at once and the
//   next parse faults it in again), and the page faults of each turn are counted and printed.
// libxml2, ten times slower, runs warm on its own. Prints the ratios of the median CPU times per
// parse, and the peak memory of one parse in a new process beside pugixml's (the bibles and
// 4 MiB of dense small elements, as a network peer may send). --xml-file=PATH adds a file of
// one's own (a real bible, say) to both. The cases in new processes are named "<input>/cold"
// and "<input>/peak" for --benchmark_filter, which runs only the cases it names, and
// --benchmark_list_tests lists them with the library's own; a case that did not run or failed
// prints as not run.
#include <Markloom/xmlfile.h>

#include <benchmark/benchmark.h>
#include <benchsummary.h>
#include <goals.h>
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <pugixml.hpp>

#include <malloc.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <iterator>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace {

// Bibles shaped like real ones: the World English Bible exported by the system's bible tools
// gives about 37,000 verses of 23 words (128 bytes) in 1,400 chapters; beyond ASCII only its
// curly quotes, apostrophes and dashes (one character in 166); character references almost
// never (four in the whole marked-up text). The words below are its most frequent ones.
const char* const kWords[] = {
    "the", "and", "of", "to", "in", "you", "will", "a", "that", "I", "his", "for", "is", "he",
    "your", "with", "him", "who", "them", "be", "Yahweh", "all", "they", "it", "have", "was",
    "on", "from", "my", "their", "God", "shall", "me", "said", "are", "not", "which", "out",
    "as", "were", "by", "has", "but", "up", "one", "Israel", "had", "king", "this", "man", "son",
    "people", "her", "into", "children", "house", "came", "there", "men", "before", "those",
    "land", "at", "no", "against", "when", "Lord", "come", "day", "we", "also", "made", "us",
    "went", "things", "our", "hand", "do", "may", "go", "or", "because", "like", "saying",
    "its", "so", "down", "sons", "away", "these", "an", "over", "even", "father", "great",
    "David", "earth", "says", "among", "days", "city", "make", "know", "name", "Jerusalem",
    "place", "Jesus", "heart", "wilderness", "commandments", "everlasting", "Jehoshaphat"};
constexpr size_t kWordCount = sizeof kWords / sizeof kWords[0];

// One verse's words with the real text's punctuation: a comma after one word in seven, a
// sentence end after one in twenty, quotes (U+201C, U+201D) around one verse in four, an
// apostrophe (U+2019) after one word in 80 and a dash (U+2014) between one pair in 2,000,
// which together make about the real one character in 160 beyond ASCII, and about one verse
// in 10,000 with "&amp;". `word` writes one word, so that the marked-up form can wrap it.
template <class WriteWord>
void verseWords(std::mt19937& random, std::string& out, WriteWord word) {
    const int count = 10 + static_cast<int>(random() % 30);
    const bool quoted = random() % 4 == 0;
    if (quoted)
        out += "\xE2\x80\x9C";
    for (int i = 0; i < count; ++i) {
        if (i)
            out += random() % 2000 == 0 ? "\xE2\x80\x94" : " ";
        std::string text = kWords[random() % kWordCount];
        if (random() % 80 == 0)
            text += "\xE2\x80\x99s";
        word(out, text);
        const unsigned mark = random() % 140;
        out += mark < 20 ? "," : mark < 27 ? "." : mark < 29 ? ";" : mark < 30 ? "?" : "";
    }
    if (random() % 10000 == 0)
        out += " &amp; more";
    if (quoted)
        out += "\xE2\x80\x9D";
    out += '.';
}

// Words of song lines and titles.
std::string words(std::mt19937& random, int count) {
    std::string text;
    for (int i = 0; i < count; ++i) {
        if (i)
            text += ' ';
        text += kWords[random() % kWordCount];
    }
    return text;
}

// The form the suite imports: bible > book > chapter > verse, numbered by "n".
std::string makeBible(size_t targetBytes) {
    std::mt19937 random(1);
    std::string doc = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<bible n=\"Generated\">\n";
    for (int book = 1; doc.size() < targetBytes; ++book) {
        doc += "<book n=\"Book " + std::to_string(book) + "\">\n";
        for (int chapter = 1; chapter <= 21 && doc.size() < targetBytes; ++chapter) {
            doc += "<chapter n=\"" + std::to_string(chapter) + "\">\n";
            const int verses = 12 + static_cast<int>(random() % 30);
            for (int verse = 1; verse <= verses; ++verse) {
                doc += "<verse n=\"" + std::to_string(verse) + "\">";
                verseWords(random, doc, [](std::string& out, const std::string& text) { out += text; });
                doc += "</verse>\n";
            }
            doc += "</chapter>\n";
        }
        doc += "</book>\n";
    }
    return doc + "</bible>\n";
}

// The same text in full OSIS markup as the bible tools export it: verses and chapters as
// milestones, three words in four wrapped as <w lemma="strong:H0430">, paragraph and
// poetry-line milestones, a footnote in one verse of 18 and a quotation in one of 17.
std::string makeOsisBible(size_t targetBytes) {
    std::mt19937 random(3);
    std::string doc = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<osis xmlns=\"http://www.bibletechnologies.net/"
                      "2003/OSIS/namespace\"><osisText osisIDWork=\"Generated\" xml:lang=\"en\">\n";
    auto wrapped = [&random](std::string& out, const std::string& text) {
        if (random() % 4 == 0) {
            out += text;
            return;
        }
        out += "<w lemma=\"strong:H" + std::to_string(1000 + random() % 8000) + "\">" + text + "</w>";
    };
    int milestone = 0;
    for (int book = 1; doc.size() < targetBytes; ++book) {
        const std::string bookId = "B" + std::to_string(book);
        doc += "<div type=\"book\" osisID=\"" + bookId + "\" canonical=\"true\">\n";
        for (int chapter = 1; chapter <= 21 && doc.size() < targetBytes; ++chapter) {
            const std::string chapterId = bookId + "." + std::to_string(chapter);
            doc += "<chapter n=\"" + std::to_string(chapter) + "\" osisID=\"" + chapterId + "\" sID=\"" + chapterId + "\"/>\n";
            const int verses = 12 + static_cast<int>(random() % 30);
            for (int verse = 1; verse <= verses; ++verse) {
                const std::string verseId = chapterId + "." + std::to_string(verse);
                const std::string mark = std::to_string(++milestone);
                doc += "<verse osisID=\"" + verseId + "\" sID=\"" + verseId + "\"/>";
                const bool paragraph = random() % 3 == 0;
                const bool poetry = !paragraph && random() % 2 == 0;
                if (paragraph)
                    doc += "<div type=\"x-milestone\" subType=\"x-preverse\" sID=\"pv" + mark + "\"/><div sID=\"p" + mark +
                           "\" type=\"x-p\"/><div type=\"x-milestone\" subType=\"x-preverse\" eID=\"pv" + mark + "\"/>";
                if (poetry)
                    doc += "<l level=\"1\" sID=\"l" + mark + "\"/>";
                const bool quotation = random() % 17 == 0;
                if (quotation)
                    doc += "<q marker=\"\" who=\"Jesus\">";
                verseWords(random, doc, wrapped);
                if (quotation)
                    doc += "</q>";
                if (random() % 18 == 0)
                    doc += "<note placement=\"foot\"><reference type=\"annotateRef\">" + std::to_string(chapter) + ":" +
                           std::to_string(verse) + " </reference>The Hebrew word rendered \xE2\x80\x9CGod\xE2\x80\x9D is "
                           "\xE2\x80\x9C\xD7\x90\xD6\xB1\xD7\x9C\xD6\xB9\xD7\x94\xD6\xB4\xD7\x99\xD7\x9D\xE2\x80\x9D (Elohim).</note>";
                if (poetry)
                    doc += "<l eID=\"l" + mark + "\" level=\"1\"/>";
                if (paragraph)
                    doc += " <div eID=\"p" + mark + "\" type=\"x-p\"/>";
                doc += "<verse eID=\"" + verseId + "\"/>\n";
            }
            doc += "<chapter eID=\"" + chapterId + "\"/>\n";
        }
        doc += "</div>\n";
    }
    return doc + "</osisText>\n</osis>\n";
}

std::string makeSong(std::mt19937& random, int number) {
    std::string doc = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<song xmlns=\"orvanta/song\">\n";
    doc += "<uuid>" + std::to_string(100000 + number) + "</uuid><updated>20240101120000</updated>\n";
    doc += "<info>\n\t<title>Song " + std::to_string(number) + " " + words(random, 3) + "</title>\n"
           "\t<author>" + words(random, 2) + "</author>\n\t<key>G</key>\n\t<tempo>92</tempo>\n"
           "\t<reference type=\"ccli\">" + std::to_string(number * 7) + "</reference>\n</info>\n";
    for (int block = 0; block < 5; ++block) {
        doc += "<block type=\"" + std::string(block % 2 ? "Chorus" : "Verse") + "\" id=\"" +
               std::to_string(block) + "\">\n";
        for (int line = 0; line < 6; ++line)
            doc += "<line singers=\"All\">" + words(random, 2) + " <chord>G</chord>" +
                   words(random, 3) + " <chord>D/F#</chord>" + words(random, 2) + "</line>\n";
        doc += "</block>\n";
    }
    return doc + "</song>\n";
}

// Small elements with attributes and short texts, the densest tree per byte that the suite's
// messages and song data come near.
std::string makeDense(size_t targetBytes) {
    std::string doc = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<set>\n";
    for (int i = 0; doc.size() < targetBytes; ++i)
        doc += i % 2 ? "<chord at=\"" + std::to_string(i % 97) + "\"/>" : "<b>" + std::to_string(i % 10) + "</b>";
    return doc + "\n</set>\n";
}

std::string g_ownFile;  // --xml-file=PATH
// The inputs whose peak memory is measured (cases "<input>/peak").
const char* const kPeakInputs[] = {"bible", "osis", "dense"};

// The documents by name, each made on first use.
const std::string& document(const std::string& name) {
    if (name == "bible") {
        static const std::string bible = makeBible(size_t(11) << 19);  // 5.5 MiB, a whole bible
        return bible;
    }
    if (name == "osis") {
        static const std::string osis = makeOsisBible(size_t(8) << 20);
        return osis;
    }
    if (name == "dense") {
        static const std::string dense = makeDense(size_t(4) << 20);
        return dense;
    }
    static const std::string own = [] {
        std::ifstream in(g_ownFile, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }();
    return own;
}

const std::vector<std::string>& songs() {
    static const std::vector<std::string> docs = [] {
        std::mt19937 random(2);
        std::vector<std::string> result;
        for (int i = 0; i < 2000; ++i)
            result.push_back(makeSong(random, i));
        return result;
    }();
    return docs;
}

bool parseMarkloom(const std::string& bytes) {
    xml::XmlFile file;
    return file.loadFromBytes(bytes, true) == VL_STATUS_SUCCESS;
}

bool parsePugixml(const std::string& bytes) {
    pugi::xml_document doc;
    return doc.load_buffer(bytes.data(), bytes.size());
}

bool parseLibxml2(const std::string& bytes) {
    xmlDocPtr doc = xmlReadMemory(bytes.data(), static_cast<int>(bytes.size()), nullptr, nullptr,
                                  XML_PARSE_NONET | XML_PARSE_NOWARNING | XML_PARSE_NOERROR);
    if (!doc)
        return false;
    xmlFreeDoc(doc);
    return true;
}

double threadCpuMs() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

// The minor page faults of the calling thread so far.
double threadFaults() {
    rusage usage{};
    getrusage(RUSAGE_THREAD, &usage);
    return double(usage.ru_minflt);
}

// The CPU milliseconds and the page faults of every timed turn, by "input/parser".
std::map<std::string, std::vector<double>> g_turnMs;
std::map<std::string, std::vector<double>> g_turnFaults;

double medianOf(std::vector<double> values) {
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// One iteration: `parse` over every document of the input, Markloom and pugixml in turn.
template <class ParseAll>
void turnsBench(benchmark::State& state, const std::string& input, size_t bytes, ParseAll parseAll) {
    std::vector<double>& own = g_turnMs[input + "/Markloom"];
    std::vector<double>& pugi = g_turnMs[input + "/pugixml"];
    std::vector<double>& ownFaults = g_turnFaults[input + "/Markloom"];
    std::vector<double>& pugiFaults = g_turnFaults[input + "/pugixml"];
    const size_t first = own.size();  // this run's turns come after
    // Warm: each parser's memory is mapped once before any turn is timed.
    bool parsed = parseAll(parseMarkloom) && parseAll(parsePugixml);
    for (auto _ : state) {
        const bool ownFirst = own.size() % 2 == 0;
        for (int turn = 0; turn < 2; ++turn) {
            const bool isOwn = (turn == 0) == ownFirst;
            const double faults = threadFaults();
            const double start = threadCpuMs();
            parsed = parseAll(isOwn ? parseMarkloom : parsePugixml) && parsed;
            (isOwn ? own : pugi).push_back(threadCpuMs() - start);
            (isOwn ? ownFaults : pugiFaults).push_back(threadFaults() - faults);
        }
    }
    if (!parsed)
        state.SkipWithError("parse failed");
    state.counters["Markloom_ms"] = medianOf(std::vector<double>(own.begin() + ptrdiff_t(first), own.end()));
    state.counters["pugixml_ms"] = medianOf(std::vector<double>(pugi.begin() + ptrdiff_t(first), pugi.end()));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes * 2));
}

// Every document of an input through one parser.
bool parseInput(const std::string& input, bool (*parse)(const std::string&)) {
    if (input != "songs")
        return parse(document(input));
    bool parsed = true;
    for (const auto& doc : songs())
        parsed = parse(doc) && parsed;
    return parsed;
}

void documentTurns(benchmark::State& state, const std::string& name) {
    const std::string& doc = document(name);
    turnsBench(state, name, doc.size(), [&name](bool (*parse)(const std::string&)) { return parseInput(name, parse); });
}

void songTurns(benchmark::State& state) {
    size_t bytes = 0;
    for (const auto& doc : songs())
        bytes += doc.size();
    turnsBench(state, "songs", bytes, [](bool (*parse)(const std::string&)) { return parseInput("songs", parse); });
}

void libxml2Document(benchmark::State& state, const std::string& name) {
    const std::string& doc = document(name);
    for (auto _ : state) {
        if (!parseLibxml2(doc))
            state.SkipWithError("parse failed");
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * doc.size()));
}

void libxml2Songs(benchmark::State& state) {
    const auto& docs = songs();
    size_t bytes = 0;
    for (const auto& doc : docs)
        bytes += doc.size();
    for (auto _ : state) {
        for (const auto& doc : docs)
            if (!parseLibxml2(doc))
                state.SkipWithError("parse failed");
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
}

void registerDocument(const std::string& name) {
    benchmark::RegisterBenchmark((name + "/turns").c_str(), documentTurns, name)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark((name + "/libxml2").c_str(), libxml2Document, name)->Unit(benchmark::kMillisecond);
}

// A "VmRSS:" or "VmHWM:" figure of the process in MiB.
double statusMiB(const char* field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(field, 0) == 0)
            return std::strtod(line.c_str() + std::strlen(field), nullptr) / 1024.0;
    return 0;
}

// In a new process: how far one parse (and its tree) raised the peak resident memory above
// what the process held before it, in MiB; the document is made first and the memory its
// making left free is given back, so neither counts. -1 when the parse refused the document.
int printParsePeak(const std::string& name, bool pugixml) {
    const std::string& doc = document(name);
    malloc_trim(0);
    if (FILE* clear = std::fopen("/proc/self/clear_refs", "w")) {
        std::fputs("5", clear);  // the peak starts again from what is resident now
        std::fclose(clear);
    }
    const double before = statusMiB("VmRSS:");
    const bool parsed = pugixml ? parsePugixml(doc) : parseMarkloom(doc);
    const double peak = statusMiB("VmHWM:");
    std::printf("%.3f\n", parsed ? std::max(0.001, peak - before) : -1.0);
    return 0;
}

// In a new process: the CPU milliseconds of the first parse of an input (its page faults
// included); the input is made first and does not count. -1 when the parse failed.
int printColdParse(const std::string& input, bool pugixml) {
    if (input == "songs")
        songs();
    else
        document(input);
    const double start = benchsummary::processCpuMs();
    const bool parsed = parseInput(input, pugixml ? parsePugixml : parseMarkloom);
    const double ms = benchsummary::processCpuMs() - start;
    if (!parsed)
        std::fprintf(stderr, "%s/cold: %s failed to parse the input\n", input.c_str(), pugixml ? "pugixml" : "Markloom");
    std::printf("%.3f\n", parsed ? std::max(0.001, ms) : -1.0);
    return 0;
}

BENCHMARK(songTurns)->Name("songs/turns")->Unit(benchmark::kMillisecond);
BENCHMARK(libxml2Songs)->Name("songs/libxml2")->Unit(benchmark::kMillisecond);

} // namespace

// libxml2's median warm parse of the input, in ms.
static benchsummary::Figure libxmlOf(const benchsummary::Collector& results, const std::string& input)
{
    return results.ms(input + "/libxml2");
}

int main(int argc, char** argv) {
    std::vector<char*> args;
    for (int i = 0; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg.rfind("--xml-file=", 0) == 0)
            g_ownFile = arg.substr(11);
        else if (arg.rfind("--peak=", 0) == 0 || arg.rfind("--peak-pugixml=", 0) == 0)
            return printParsePeak(arg.substr(arg.find('=') + 1), arg.rfind("--peak=", 0) != 0);
        else if (arg.rfind("--cold=", 0) == 0 || arg.rfind("--cold-pugixml=", 0) == 0)
            return printColdParse(arg.substr(arg.find('=') + 1), arg.rfind("--cold=", 0) != 0);
        else
            args.push_back(argv[i]);
    }
    argc = static_cast<int>(args.size());
    args.push_back(nullptr);
    // Warm runs: freed memory stays mapped for either parser (large blocks come from the heap,
    // which is not trimmed), so a repeated parse pays no page faults for memory it had before.
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    std::vector<std::string> inputs = {"bible", "osis"};
    if (!g_ownFile.empty())
        inputs.push_back("file");
    for (const std::string& input : inputs)
        registerDocument(input);
    inputs.push_back("songs");

    benchsummary::initialize(&argc, args.data());
    benchsummary::Collector results;
    benchmark::RunSpecifiedBenchmarks(&results);
    if (benchsummary::listing()) {
        std::vector<std::string> ownCases;
        for (const std::string& input : inputs)
            ownCases.push_back(input + "/cold");
        for (const char* input : kPeakInputs)
            ownCases.push_back(std::string(input) + "/peak");
        benchsummary::listCases(ownCases);
        benchmark::Shutdown();
        return 0;
    }
    const double noise = benchsummary::sleepOvershootP99Ms();
    constexpr int kProcesses = 3;
    const std::string self = "/proc/self/exe";
    std::string program(4096, '\0');
    const ssize_t length = readlink(self.c_str(), program.data(), program.size() - 1);
    program.resize(length > 0 ? static_cast<size_t>(length) : 0);

    std::printf("\nwarm: median CPU time per parse after an untimed one, Markloom and pugixml over all their "
                "turns, libxml2 over its repetitions (--benchmark_repetitions=N); median page faults per parse\n");
    std::printf("%-8s %12s %12s %12s %18s %18s %10s %10s\n", "input", "Markloom ms", "pugixml ms",
                "libxml2 ms", "Markloom/pugixml", "Markloom/libxml2", "M faults", "p faults");
    using benchsummary::Figure;
    using benchsummary::show;
    // A case's turns count only when it ran to the end: one whose parse failed timed its turns
    // all the same, and they measure nothing.
    const auto turns = [&results](const std::string& input, const char* parser,
                                  std::map<std::string, std::vector<double>>& samples) {
        return results.ran(input + "/turns") ? benchsummary::median(samples[input + "/" + parser]) : Figure();
    };
    std::vector<benchsummary::Limit> warmToPugi, warmToLibxml, coldToPugi, peakToInput;
    for (const std::string& input : inputs) {
        const Figure own = turns(input, "Markloom", g_turnMs), pugi = turns(input, "pugixml", g_turnMs);
        warmToPugi.push_back({own / pugi, 2.0});
        warmToLibxml.push_back({own / libxmlOf(results, input), 1.0});
        const Figure libxml = libxmlOf(results, input);
        std::printf("%-8s %s %s %s %s %s %s %s\n", input.c_str(), show(own, "%12.2f").c_str(),
                    show(pugi, "%12.2f").c_str(), show(libxml, "%12.2f").c_str(), show(own / pugi, "%18.2f").c_str(),
                    show(own / libxml, "%18.2f").c_str(), show(turns(input, "Markloom", g_turnFaults), "%10.0f").c_str(),
                    show(turns(input, "pugixml", g_turnFaults), "%10.0f").c_str());
    }

    // Cold: the first parse of each parser in new processes (cases "<input>/cold").
    std::printf("\ncold: CPU time of the first parse in a new process, page faults included (median of %d "
                "processes each)\n", kProcesses);
    std::printf("%-8s %12s %12s %18s\n", "input", "Markloom ms", "pugixml ms", "Markloom/pugixml");
    for (const std::string& input : inputs) {
        // The child makes its input again: the user's own file only when it is told which.
        std::vector<std::string> own{"--cold=" + input}, pugi{"--cold-pugixml=" + input};
        if (input == "file")
            for (std::vector<std::string>* arguments : {&own, &pugi})
                arguments->insert(arguments->begin(), "--xml-file=" + g_ownFile);
        const Figure ownMs = benchsummary::childCase(input + "/cold", program, own, kProcesses);
        const Figure pugiMs = benchsummary::childCase(input + "/cold", program, pugi, kProcesses);
        std::printf("%-8s %s %s %s\n", input.c_str(), show(ownMs, "%12.2f").c_str(), show(pugiMs, "%12.2f").c_str(),
                    show(ownMs / pugiMs, "%18.2f").c_str());
        coldToPugi.push_back({ownMs / pugiMs, 2.0});
    }
    benchsummary::Goals& goals = benchsummary::goals();
    goals.judge("Markloom at most 2x pugixml, warm", benchsummary::verdict(warmToPugi));
    goals.judge("Markloom at most 2x pugixml, cold", benchsummary::verdict(coldToPugi));
    goals.judge("Markloom faster than libxml2, warm", benchsummary::verdict(warmToLibxml));

    // Peak memory of one parse (cases "<input>/peak"), each the median of a few new processes.
    std::printf("\npeak memory of one parse in a new process, MB (median of %d processes)\n", kProcesses);
    std::printf("%-8s %10s %12s %12s %18s\n", "input", "input MB", "Markloom MB", "pugixml MB", "Markloom/input");
    for (const std::string input : kPeakInputs) {
        if (!benchsummary::selected(input + "/peak")) {
            std::printf("%-8s %10s %12s %12s %18s\n", input.c_str(), benchsummary::kNotRun, benchsummary::kNotRun,
                        benchsummary::kNotRun, benchsummary::kNotRun);
            continue;
        }
        const double bytes = double(document(input).size()) / (1 << 20);
        // A parse that refuses the document prints -1: a result here, the tree's bound at work.
        const double own = benchsummary::childMedianMs(program, "--peak=" + input, kProcesses);
        const Figure pugi = benchsummary::childCase(input + "/peak", program, "--peak-pugixml=" + input, kProcesses);
        const Figure ownFigure = own > 0 ? Figure(own) : Figure();
        std::printf("%-8s %10.2f %12s %s %s\n", input.c_str(), bytes,
                    own < 0 ? "refused" : show(ownFigure, "%12.1f").c_str(), show(pugi, "%12.1f").c_str(),
                    show(ownFigure / bytes, "%18.1f").c_str());
        // The input itself, and a tree of at most its bound; a refused document is within it.
        if (own >= 0)
            peakToInput.push_back({ownFigure / bytes, 1.0 + double(xml::XmlFile::kMaxTreeBytesPerChar)});
    }
    std::printf("a parse's peak is a small multiple of its input: the tree may take at most %zu bytes per byte of\n"
                "input, a document that would need more is refused\n", xml::XmlFile::kMaxTreeBytesPerChar);
    goals.judge("a parse's peak within its input and the tree's bound", benchsummary::verdict(peakToInput));
    std::printf("noise floor: a 1 ms sleep overshoots by %.3f ms at the 99th percentile in this run\n", noise);
    benchmark::Shutdown();
    return benchsummary::finish();
}
