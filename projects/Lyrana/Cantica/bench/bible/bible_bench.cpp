// Bibles: importing a whole XML bible (the World English Bible when the system's bible
// packages are installed, else a generated bible of the same size) beside the XML library
// parsing the same file, and opening Psalms (reading its book file, 150 chapters).
// Goals: the import in under 2 s and at most 4 times the parse; a book opens in under 20 ms.
#include <Cantica/bibledatabase.h>

#include "../../tests/bibleimp.h"

#include <Markloom/xmlfile.h>
#include <vellrt/vlfile.h>

#include <benchmark/benchmark.h>
#include <benchsummary.h>
#include <goals.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>
#include <unistd.h>

using namespace cantica;

namespace {

namespace fs = std::filesystem;

// The bible file and an installed copy of it, for the whole run.
class BibleData {
public:
    BibleData()
    {
        std::string pattern = (fs::temp_directory_path() / "cantica-bible-bench-XXXXXX").string();
        m_folder = mkdtemp(pattern.data());
        const std::string impPath = (m_folder / "web.imp").string();
        bibleimp::Bible bible;
        if (bibleimp::exportModule("engWEB2015eb", impPath)) {
            bible = bibleimp::parseImp(bibleimp::readFile(impPath));
            m_source = "the World English Bible (engWEB2015eb)";
        } else {
            bible = bibleimp::generated();
            m_source = "a generated bible (engWEB2015eb is not installed)";
        }
        m_verseCount = bible.verseCount();
        m_xmlPath = vell::VLString((m_folder / "bible.xml").string());
        std::ofstream(m_xmlPath.toUtf8(), std::ios::binary) << bibleimp::toXml(bible, "Benchmark Bible");
        m_xmlBytes = static_cast<size_t>(fs::file_size(m_xmlPath.toUtf8()));

        BibleDatabase installed(installedFolder());
        if (!installed.importFile(m_xmlPath, false, false))
            throw std::runtime_error("the benchmark bible could not be installed");
        m_installedBible = vell::VLString((m_folder / "installed" / "Benchmark Bible").string());
    }
    ~BibleData()
    {
        std::error_code ignored;
        fs::remove_all(m_folder, ignored);
    }

    const vell::VLString& xmlPath() const { return m_xmlPath; }
    const vell::VLString& installedBible() const { return m_installedBible; }
    vell::VLString installedFolder() const { return vell::VLString((m_folder / "installed").string()); }
    vell::VLString importFolder() const { return vell::VLString((m_folder / "imports").string()); }
    const std::string& source() const { return m_source; }
    size_t verseCount() const { return m_verseCount; }
    size_t xmlBytes() const { return m_xmlBytes; }

private:
    fs::path m_folder;
    vell::VLString m_xmlPath;
    vell::VLString m_installedBible;
    std::string m_source;
    size_t m_verseCount = 0;
    size_t m_xmlBytes = 0;
};

// Made by the first benchmark that needs it: exporting and installing a whole bible takes long,
// and a run whose filter selects none of them makes none.
std::unique_ptr<const BibleData>& madeData()
{
    static std::unique_ptr<const BibleData> instance;
    return instance;
}

const BibleData& data()
{
    std::unique_ptr<const BibleData>& made = madeData();
    if (!made)
        made = std::make_unique<const BibleData>();
    return *made;
}

// The peer: reading the file and parsing it into a document tree, as the import does first.
void ParseWithMarkloom(benchmark::State& state)
{
    const BibleData& bible = data();
    for (auto _ : state) {
        std::vector<uint8_t> bytes;
        vell::VLFile::readAll(bible.xmlPath(), bytes);
        xml::XmlFile document;
        const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
        if (document.loadFromBytes(text, false) != VL_STATUS_SUCCESS)
            state.SkipWithError("the bible file did not parse");
        benchmark::DoNotOptimize(document.childCount());
    }
}
BENCHMARK(ParseWithMarkloom)->Unit(benchmark::kMillisecond);

// Parse, build every book in memory and write the installed form into a new folder.
void ImportBible(benchmark::State& state)
{
    const BibleData& bible = data();
    for (auto _ : state) {
        BibleDatabase database(bible.importFolder());
        if (!database.importFile(bible.xmlPath(), false, false))
            state.SkipWithError("the bible did not import");
        state.PauseTiming();
        database.close();
        vell::VLFolder::remove(bible.importFolder(), true);
        state.ResumeTiming();
    }
}
BENCHMARK(ImportBible)->Unit(benchmark::kMillisecond);

// The operator opens Psalms in a freshly listed bible: its book file is read (the file itself
// is in the system's page cache after the first round; the program keeps no cache of its own).
void OpenPsalms(benchmark::State& state)
{
    const BibleData& bible = data();
    for (auto _ : state) {
        state.PauseTiming();
        Bible installed;
        installed.loadFromFolder(bible.installedBible());
        BibleBook* psalms = nullptr;
        for (int b = 0; b < installed.bookCount() && !psalms; ++b)
            if (installed.book(b)->title() == vell::VLString("Psalms"))
                psalms = installed.book(b);
        state.ResumeTiming();
        if (!psalms || psalms->chapterCount() != 150)
            state.SkipWithError("Psalms is missing or incomplete");
        benchmark::DoNotOptimize(psalms);
    }
}
BENCHMARK(OpenPsalms)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    benchsummary::initialize(&argc, argv);
    benchsummary::Collector results;
    benchmark::RunSpecifiedBenchmarks(&results);
    // A listing run measures nothing, so it prints no summary.
    if (benchsummary::listing()) {
        benchmark::Shutdown();
        return 0;
    }
    const double noise = benchsummary::sleepOvershootP99Ms();
    benchmark::Shutdown();

    using benchsummary::show;
    const auto parseMs = results.ms("ParseWithMarkloom");
    const auto importMs = results.ms("ImportBible");
    const auto psalmsMs = results.ms("OpenPsalms");
    if (const auto& bible = madeData())
        std::printf("median CPU time over the repetitions, %s: %zu verses, %.1f MB of XML\n", bible->source().c_str(),
                    bible->verseCount(), static_cast<double>(bible->xmlBytes()) / 1e6);
    std::printf("import: %s (goal: under 2000 ms); the XML library parsing the same file: %s; ratio %s "
                "(goal: at most 4): %s\n",
                show(importMs, "%.0f ms").c_str(), show(parseMs, "%.0f ms").c_str(), show(importMs / parseMs, "%.2f").c_str(),
                benchsummary::goals().judge("bible import under 2000 ms and at most 4x the XML parse", benchsummary::verdict({{importMs, 2000.0}, {importMs / parseMs, 4.0}})).c_str());
    std::printf("opening Psalms (150 chapters): %s (goal: under 20 ms: %s)\n", show(psalmsMs, "%.2f ms").c_str(),
                benchsummary::goals().judge("opening Psalms under 20 ms", benchsummary::verdict(psalmsMs, 20.0)).c_str());
    std::printf("noise floor: a 1 ms sleep overshoots by %.3f ms at the 99th percentile in this run\n", noise);
    return benchsummary::finish();
}
