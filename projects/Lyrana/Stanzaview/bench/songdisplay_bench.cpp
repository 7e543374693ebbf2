// Fitting a song for a band screen: a 6-block, 48-line song with chords, from 36 points into
// 1280x720, beside one plain QPainter::drawText pass of the same lines at 36 points in the
// same run; run with --benchmark_repetitions for medians. Every fit starts afresh (a band
// screen lays the song out again at every song change and resize). Goal: within 10x the pass.
#include <cstdio>
#include <memory>

#include <benchmark/benchmark.h>
#include <benchsummary.h>

#include <QFont>
#include <QImage>
#include <QPainter>

#include <Cantica/enumnames.h>
#include <Cantica/song.h>
#include <Cantica/songdisplayprofile.h>
#include <Stanzaview/songdisplay.h>
#include <Trellis/xdc.h>
#include <desktop/dc.h>
#include <desktop/offscreenapp.h>

namespace {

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

cantica::Song makeSong()
{
    cantica::Song song;
    for (int b = 0; b < kBlocks; ++b) {
        auto section = std::make_unique<cantica::SongSection>(b % 2 ? cantica::kSectionChorus : cantica::kSectionVerse);
        for (int l = 0; l < kLinesPerBlock; ++l) {
            auto line = std::make_unique<cantica::SongLine>();
            const QString text = lineText(b, l);
            line->setText(vell::VLString(text.toStdU16String()));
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
    for (int i = 0; i < cantica::kStyleCount; ++i) {
        profile.style(i).face(vell::VLString("Liberation Sans"));
        profile.style(i).maxPointSize(kStartPoints);
    }
    profile.style(cantica::kStyleVerse).pointSize(kStartPoints);
    profile.style(cantica::kStyleChorus).pointSize(kStartPoints);
    profile.style(cantica::kStyleChord).pointSize(kStartPoints);
    return profile;
}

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
            screen.painter.drawText(QRect(0, y % 720, 1280, 60), Qt::AlignLeft | Qt::TextSingleLine, line);
            y += 15;
        }
    }
}

BENCHMARK(BM_Fit)->Name("songdisplay/fit")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DrawTextPass)->Name("drawtext/pass")->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    desktop::ensureOffscreenApplication();
    benchsummary::initialize(&argc, argv);
    benchsummary::Collector results;
    benchmark::RunSpecifiedBenchmarks(&results);
    const double peer = results.medianMs("drawtext/pass");
    const double fit = results.medianMs("songdisplay/fit");
    std::printf("\n%d-block, %d-line song with chords from %.0f pt into 1280x720, median CPU time\n", kBlocks,
                kBlocks * kLinesPerBlock, kStartPoints);
    std::printf("%-28s %9.2f ms\n", "QPainter::drawText (peer)", peer);
    std::printf("%-28s %9.2f ms %6.2fx %s\n", "songdisplay/fit", fit, peer > 0 ? fit / peer : 0.0,
                peer > 0 && fit <= 10 * peer ? "" : "  over the 10x goal");
    benchmark::Shutdown();
    return 0;
}
