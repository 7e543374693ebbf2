// Parsing speed against pugixml and libxml2's tree parser on the same bytes: one large
// bible-like document and a set of song-sized documents. Prints each time and the ratios of
// the median CPU times.
#include <Markloom/xmlfile.h>

#include <benchmark/benchmark.h>
#include <benchsummary.h>
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <pugixml.hpp>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

namespace {

const char* const kWords[] = {"and", "the", "Lord", "said", "unto", "light", "was", "good",
                              "heaven", "earth", "waters", "Gro\xC3\x9F", "\xC3\xA9t\xC3\xA9",
                              "&amp;", "day", "night", "&lt;sing&gt;", "praise", "of", "him"};

std::string words(std::mt19937& random, int count) {
    std::string text;
    for (int i = 0; i < count; ++i) {
        if (i)
            text += ' ';
        text += kWords[random() % (sizeof kWords / sizeof kWords[0])];
    }
    return text;
}

std::string makeBible(size_t targetBytes) {
    std::mt19937 random(1);
    std::string doc = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<bible n=\"Generated\">\n";
    for (int book = 1; doc.size() < targetBytes; ++book) {
        doc += " <book n=\"Book " + std::to_string(book) + "\">\n";
        for (int chapter = 1; chapter <= 30 && doc.size() < targetBytes; ++chapter) {
            doc += "  <chapter n=\"" + std::to_string(chapter) + "\">\n";
            for (int verse = 1; verse <= 30; ++verse)
                doc += "   <verse n=\"" + std::to_string(verse) + "\">" + words(random, 25) + "</verse>\n";
            doc += "  </chapter>\n";
        }
        doc += " </book>\n";
    }
    return doc + "</bible>\n";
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

const std::string& bible() {
    static const std::string doc = makeBible(5u << 20);
    return doc;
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

template <bool (*Parse)(const std::string&)>
void bibleBench(benchmark::State& state) {
    const std::string& doc = bible();
    for (auto _ : state) {
        if (!Parse(doc))
            state.SkipWithError("parse failed");
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * doc.size()));
}

template <bool (*Parse)(const std::string&)>
void songsBench(benchmark::State& state) {
    const auto& docs = songs();
    size_t bytes = 0;
    for (const auto& doc : docs)
        bytes += doc.size();
    for (auto _ : state) {
        for (const auto& doc : docs)
            if (!Parse(doc))
                state.SkipWithError("parse failed");
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
}

BENCHMARK(bibleBench<parseMarkloom>)->Name("bible/Markloom")->Unit(benchmark::kMillisecond);
BENCHMARK(bibleBench<parsePugixml>)->Name("bible/pugixml")->Unit(benchmark::kMillisecond);
BENCHMARK(bibleBench<parseLibxml2>)->Name("bible/libxml2")->Unit(benchmark::kMillisecond);
BENCHMARK(songsBench<parseMarkloom>)->Name("songs/Markloom")->Unit(benchmark::kMillisecond);
BENCHMARK(songsBench<parsePugixml>)->Name("songs/pugixml")->Unit(benchmark::kMillisecond);
BENCHMARK(songsBench<parseLibxml2>)->Name("songs/libxml2")->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchsummary::Collector results;
    benchmark::RunSpecifiedBenchmarks(&results);
    std::printf("\nmedian CPU time per parse over the repetitions (--benchmark_repetitions=N)\n");
    std::printf("%-8s %12s %12s %12s %18s %18s\n", "input", "Markloom ms", "pugixml ms",
                "libxml2 ms", "Markloom/pugixml", "Markloom/libxml2");
    for (const char* input : {"bible", "songs"}) {
        const std::string prefix = std::string(input) + "/";
        const double own = results.medianMs(prefix + "Markloom");
        const double pugi = results.medianMs(prefix + "pugixml");
        const double libxml = results.medianMs(prefix + "libxml2");
        if (own <= 0 || pugi <= 0 || libxml <= 0)
            continue;
        std::printf("%-8s %12.2f %12.2f %12.2f %18.2f %18.2f\n", input, own, pugi, libxml,
                    own / pugi, own / libxml);
    }
    std::printf("goal: Markloom/pugixml <= 2.0 and Markloom/libxml2 < 1.0\n");
    benchmark::Shutdown();
    return 0;
}
