// Fitting a song for a band screen: a 6-block, 48-line song with chords, from 36 points into
// 1280x720, beside one plain QPainter::drawText pass of the same lines at 36 points in the
// same run; run with --benchmark_repetitions for medians. Every fit starts afresh (a band
// screen lays the song out again at every song change and resize). Goal: within 10x the pass.
// And one message a leader may send: a song of one 2,000-character line of Latin, CJK, Arabic,
// Hebrew and emoji, fitted from 36 points (it ends far below), beside one wrapped text layout
// of the same line at 36 points. Goal: well under 100 ms per message.
#include <cstdio>
#include <memory>

#include <benchmark/benchmark.h>
#include <benchsummary.h>
#include <goals.h>

#include <QFont>
#include <QImage>
#include <QPainter>
#include <QTextLayout>

#include <Cantica/enumnames.h>
#include <Cantica/song.h>
#include <Cantica/songdisplayprofile.h>
#include <Stanzaview/songdisplay.h>
#include <Trellis/xdc.h>
#include <desktop/dc.h>
#include <desktop/offscreenapp.h>

namespace {

// Measures song fitting against plain Qt text work and prints a summary with goals. Two generated
// songs, one ordinary and one a single long mixed-script line, go through SongDisplay's build and
// layout; two peer benchmarks handle the same text with QPainter and QTextLayout. All input comes
// from fixed tables and a fixed seed, so runs are comparable. main runs the registered benchmarks
// into a collector, then looks up the medians by name to form the ratios.
constexpr int kBlocks = 6;
constexpr int kLinesPerBlock = 8;
constexpr double kStartPoints = 36.0;

const char* const kWords[] = {"grace", "sweet", "sound", "saved", "wretch", "once", "lost",
                              "found", "blind", "see", "through", "many", "dangers", "home"};
const char* const kChords[] = {"G", "C", "D7", "Em", "Am7", "Bm", "D/F#", "Cmaj7"};

QString lineText(int block, int line)
{
    QString text;
    for (int i = 0; i < 6; ++i)
        text += QString::fromLatin1(kWords[(block * 7 + line * 3 + i) % 14]) + QLatin1Char(' ');
    return text.trimmed();
}

// Builds alternating verses and chorus blocks, starting with a verse. Each line and section is
// filled completely before it is moved into its owner, because the local pointer is null
// afterwards.
cantica::Song makeSong()
{
    cantica::Song song;
    for (int b = 0; b < kBlocks; ++b) {
        auto section = std::make_unique<cantica::SongSection>(b % 2 ? cantica::kSectionChorus : cantica::kSectionVerse);
        for (int l = 0; l < kLinesPerBlock; ++l) {
            auto line = std::make_unique<cantica::SongLine>();
            const QString text = lineText(b, l);
            line->setText(vell::VLString(text.toStdU16String()));
            // Spreads three chords at the start, one third and two thirds of the line: a
            // 35-character line gets offsets 0, 11 and 23.
            for (int c = 0; c < 3; ++c)
                line->addChord(cantica::SongChord(kChords[(b + l + c) % 8], c * int(text.size()) / 3));
            section->addLine(std::move(line));
        }
        song.addSection(std::move(section));
    }
    song.generateSectionIDs();
    return song;
}

cantica::SongDisplayProfile makeProfile()
{
    cantica::SongDisplayProfile profile;
    profile.create(vell::VLString("Band"), vell::VLString("Band"), cantica::SongDisplayProfile::kTargetStagemirror,
                   cantica::SongDisplayProfile::kShowWords | cantica::SongDisplayProfile::kShowChords |
                       cantica::SongDisplayProfile::kMultiColumns,
                   kStartPoints, 8.0, true, false, false);
    // Every style gets the face that the peer benchmarks also use, so that the ratios compare
    // layout work and not different fonts.
    for (int i = 0; i < cantica::kStyleCount; ++i) {
        profile.style(i).face(vell::VLString("Liberation Sans"));
        profile.style(i).maxPointSize(kStartPoints);
    }
    profile.style(cantica::kStyleVerse).pointSize(kStartPoints);
    profile.style(cantica::kStyleChorus).pointSize(kStartPoints);
    profile.style(cantica::kStyleChord).pointSize(kStartPoints);
    return profile;
}

/* About 2,000 UTF-16 units of words of two to six characters, in turn Latin, CJK, Arabic,
 * Hebrew and emoji, drawn from each script's letters so that few words come twice. */
QString mixedScriptText()
{
    struct Script {
        char32_t first;
        char32_t count;
    };
    const Script scripts[] = {{U'a', 26}, {0x4E00, 2000}, {0x0627, 36}, {0x05D0, 27}, {0x1F300, 200}};
    QString text;
    // The fixed seed makes each call return the same text, so the song and its peer lay out
    // identical characters.
    unsigned seed = 12345;
    // size() counts UTF-16 units, so an emoji outside the basic plane adds two. The last word may
    // overshoot, and the final left() cuts the text to exactly 2,000 units.
    for (int word = 0; text.size() < 2000; ++word) {
        const Script& script = scripts[word % 5];
        seed = seed * 1103515245u + 12345u;
        // Uses the upper bits, since the low bits of such a generator repeat with short periods.
        // The remainder of 0 to 4 gives words of 2 to 6 characters.
        const int length = 2 + int((seed >> 16) % 5);
        for (int i = 0; i < length; ++i) {
            seed = seed * 1103515245u + 12345u;
            const char32_t c = script.first + (seed >> 16) % script.count;
            text += QString::fromUcs4(&c, 1);
        }
        text += QLatin1Char(' ');
    }
    return text.left(2000);
}

cantica::Song makeMixedScriptSong()
{
    cantica::Song song;
    auto section = std::make_unique<cantica::SongSection>(cantica::kSectionVerse);
    auto line = std::make_unique<cantica::SongLine>();
    const QString text = mixedScriptText();
    line->setText(vell::VLString(text.toStdU16String()));
    // One chord every 40 units puts 50 chords on the line, at offsets 0 to 1960, so chord
    // placement is exercised along its whole length.
    for (int offset = 0; offset < text.size(); offset += 40)
        line->addChord(cantica::SongChord(kChords[(offset / 40) % 8], offset));
    section->addLine(std::move(line));
    song.addSection(std::move(section));
    song.generateSectionIDs();
    return song;
}

// A black in-memory screen with an open painter. The image is declared before the painter because
// members are destroyed in reverse order, and a paint device must outlive the painter working on
// it.
struct Screen {
    QImage image{1280, 720, QImage::Format_RGB32};
    QPainter painter;
    Screen()
    {
        image.fill(Qt::black);
        painter.begin(&image);
    }
    ~Screen() { painter.end(); }
};

// Times build and layout together; the song, profile and screen are made once outside the loop and
// are not counted. The counters come from the last fit: a scale of 0.5 would be reported as 18
// points.
void BM_Fit(benchmark::State& state)
{
    Screen screen;
    CDC dc(&screen.painter);
    XDC xdc(&dc);
    const cantica::Song song = makeSong();
    cantica::SongDisplayProfile profile = makeProfile();
    const cantica::SongDisplaySettings settings;
    double scale = 0;
    int columns = 0;
    for (auto _ : state) {
        stanzaview::SongDisplay display;
        display.build(&song, -1);
        display.layout(&profile, &settings, xdc, CRect(0, 0, 1280, 720));
        scale = display.scale();
        columns = display.columns();
    }
    state.counters["points"] = kStartPoints * scale;
    state.counters["columns"] = columns;
}

// Same shape as the ordinary fit, but with the single long line. The points counter shows how far
// the text had to shrink from 36.
void BM_MixedScriptMessage(benchmark::State& state)
{
    Screen screen;
    CDC dc(&screen.painter);
    XDC xdc(&dc);
    const cantica::Song song = makeMixedScriptSong();
    cantica::SongDisplayProfile profile = makeProfile();
    const cantica::SongDisplaySettings settings;
    double scale = 0;
    for (auto _ : state) {
        stanzaview::SongDisplay display;
        display.build(&song, -1);
        display.layout(&profile, &settings, xdc, CRect(0, 0, 1280, 720));
        scale = display.scale();
    }
    state.counters["points"] = kStartPoints * scale;
}

// Builds a new QTextLayout in each round so that no shaping result is carried over, then wraps the
// text once at the screen's width.
void BM_MixedScriptTextLayout(benchmark::State& state)
{
    QFont font(QStringLiteral("Liberation Sans"));
    font.setPointSizeF(kStartPoints);
    const QString text = mixedScriptText();
    for (auto _ : state) {
        QTextLayout layout(text, font);
        layout.beginLayout();
        qreal y = 0;
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            // The width has to be set before the height is read, because setting it is what fills
            // the line with text.
            line.setLineWidth(1280);
            line.setPosition(QPointF(0, y));
            y += line.height();
        }
        layout.endLayout();
        // Keeps the computed height alive, so the optimizer cannot drop work whose result is
        // otherwise unused.
        benchmark::DoNotOptimize(y);
    }
}

// The strings are assembled before the loop, so only the drawing is timed.
void BM_DrawTextPass(benchmark::State& state)
{
    Screen screen;
    QFont font(QStringLiteral("Liberation Sans"));
    font.setPointSizeF(kStartPoints);
    screen.painter.setFont(font);
    screen.painter.setPen(Qt::white);
    QStringList lines;
    for (int b = 0; b < kBlocks; ++b) {
        for (int l = 0; l < kLinesPerBlock; ++l)
            lines << lineText(b, l);
    }
    for (auto _ : state) {
        int y = 0;
        for (const QString& line : lines) {
            // 48 lines in steps of 15 pixels run from y = 0 to 705, so one pass just fills the
            // 720-pixel height; the modulo would keep further lines on the image.
            screen.painter.drawText(QRect(0, y % 720, 1280, 60), Qt::AlignLeft | Qt::TextSingleLine, line);
            y += 15;
        }
    }
}

// These names are the keys main uses to fetch the results. Renaming one here without changing it
// there loses its figures from the summary.
BENCHMARK(BM_Fit)->Name("songdisplay/fit")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DrawTextPass)->Name("drawtext/pass")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MixedScriptMessage)->Name("songdisplay/mixedscript")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MixedScriptTextLayout)->Name("textlayout/mixedscript")->Unit(benchmark::kMillisecond);

} // namespace

// The offscreen application comes first because Qt needs one before fonts and text can be used.
// The collector is passed as the reporter, so it receives each run and can answer the lookups
// below.
int main(int argc, char** argv)
{
    desktop::ensureOffscreenApplication();
    benchsummary::initialize(&argc, argv);
    benchsummary::Collector results;
    benchmark::RunSpecifiedBenchmarks(&results);
    // Listing the benchmarks produces no measurements, so there is nothing to summarize.
    if (benchsummary::listing()) {
        benchmark::Shutdown();
        return 0;
    }
    using benchsummary::show;
    const auto peer = results.ms("drawtext/pass");
    const auto fit = results.ms("songdisplay/fit");
    // A filter on the command line may select only one of the pair, so the section is printed as
    // soon as either has run.
    if (peer.ran() || fit.ran()) {
        std::printf("\n%d-block, %d-line song with chords from %.0f pt into 1280x720, median CPU time\n", kBlocks,
                    kBlocks * kLinesPerBlock, kStartPoints);
        std::printf("%-28s %s\n", "QPainter::drawText (peer)", show(peer, "%9.2f ms").c_str());
        std::printf("%-28s %s %s (goal: within 10x: %s)\n", "songdisplay/fit", show(fit, "%9.2f ms").c_str(),
                    show(fit / peer, "%6.2fx").c_str(), benchsummary::goals().judge("songdisplay fit within 10x its peer", benchsummary::verdict(fit / peer, 10.0)).c_str());
    }
    const auto textLayout = results.ms("textlayout/mixedscript");
    const auto message = results.ms("songdisplay/mixedscript");
    if (textLayout.ran() || message.ran()) {
        std::printf("\nA song of one 2,000-character mixed-script line from %.0f pt into 1280x720, median CPU time\n",
                    kStartPoints);
        std::printf("%-28s %s\n", "QTextLayout, one pass (peer)", show(textLayout, "%9.2f ms").c_str());
        std::printf("%-28s %s %s (goal: under 100 ms, about 1 s before: %s)\n", "songdisplay/mixedscript",
                    show(message, "%9.2f ms").c_str(), show(message / textLayout, "%6.2fx").c_str(),
                    benchsummary::goals().judge("mixed-script message under 100 ms", benchsummary::verdict(message, 100.0)).c_str());
    }
    std::printf("noise floor: a 1 ms sleep wakes %.2f ms late at p99\n", benchsummary::sleepOvershootP99Ms());
    benchmark::Shutdown();
    // The exit status comes from the summary helper, after the library has been shut down.
    return benchsummary::finish();
}
