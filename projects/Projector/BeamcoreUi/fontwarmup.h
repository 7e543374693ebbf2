/* Work the window that projects does while it waits for the next request, so that a frame does
 * not have to: the region fonts loaded at every whole pixel size the fitting may choose for
 * them (a size the painter has not used yet costs a font engine, a font configuration match and
 * shaping tables, about a millisecond each), the body's common glyphs rasterised and outlined
 * at its own size (what the first slide draws), and then the fallback fonts of every script a
 * text may carry, at each region's own size and at its smallest (where a long text lands). A
 * script the painter has not shaped yet costs a font engine for that script, a configuration
 * match for each installed font it might fall back to and the engines of the fonts that cover
 * its characters: most of a second for the first long text of many scripts, were it left to
 * the request.
 *
 * Done one small step at a time, each of at most a few milliseconds, so that a request that
 * comes meanwhile waits for one step at most. The first text of a script that needs shaping
 * tables loads every installed font at once to find one that has them (tens of milliseconds in
 * one piece): the installed fonts are loaded first, one a step, at each size the fallback fonts
 * are warmed at. The line-break dictionaries some scripts load on first use (tens of
 * milliseconds, the same for every thread) are loaded once per process on a thread of their
 * own. The rest stays on the thread that paints: font engines and glyph caches belong to it.
 *
 * Its cost for the default styles with 11 font families installed, on a shared machine: 0.9
 * to 1.3 s of CPU time when its steps run one after another in an offscreen process (the
 * display benchmark), and 11 to 18 MiB of resident memory, which stays (the fonts and engines
 * it loaded); a fresh full-screen 1920x1080 Projector, its own start included, uses 1.6 to 1.7
 * s of CPU time in its first 5 s (its warm-up probe). Both grow with the fonts installed and
 * with the sizes the styles let the fitting choose. Most steps take well under a millisecond;
 * the longest, up to 14 ms there, are the first font of the process (what the first text would
 * pay itself) and, once per fallback size, the first text of each script that needs shaping
 * tables. A request that comes meanwhile waits for the step in progress.
 *
 * Threads: the thread that paints, for every function. */
#ifndef BEAMCOREUI_FONTWARMUP_H
#define BEAMCOREUI_FONTWARMUP_H

#include <cstddef>
#include <set>
#include <thread>
#include <string>
#include <tuple>
#include <vector>

#include <QFont>
#include <QImage>

#include <Beamcore/displayfont.h>
#include <Beamcore/displaystatus.h>
#include <desktop/gdi.h>

class FontWarmUp {
public:
    FontWarmUp() = default;

    /* Most pixel sizes loaded per region, from its font's size down: a font of hundreds of
     * points with a small minimum would otherwise keep the window busy for a long while. */
    static constexpr int kMostSizes = 96;
    /* Glyphs are rasterised ahead only up to this many pixels: larger ones take long and much
     * memory, and the frame that shows them is rare. */
    static constexpr int kLargestDrawnPixels = 160;

    /* Most steps remembered as done: work done for earlier statuses is not done again while
     * remembered (a show that switches between a few styles warms each once); past this, all is
     * forgotten, and the fonts kept for it are let go. */
    static constexpr std::size_t kMostRemembered = 8 * kMostSizes;
    /* And the fallback fonts of this many fonts and sizes besides, each fallbackSteps() steps. */
    static constexpr std::size_t kMostFallbackSizes = 16;

    /* What the fallback fonts are warmed up with: every character a text may carry that some
     * font could draw (the basic plane's letters, marks, digits, punctuation and symbols, and
     * the pictographs and emoji beyond it), in the order of the code points, so that each
     * script comes in runs as a text brings it. */
    static const std::u16string& fallbackSample();
    /* The steps that warm the fallback fonts of one font at one size: every installed family
     * loaded in it, one a step, then the sample measured in parts. */
    static std::size_t fallbackSteps();

    /* The work for the fonts of this status, less the steps already done for this or an earlier
     * status. */
    void plan(const DisplayStatus& status);
    bool pending() const noexcept { return m_next < m_tasks.size(); }
    std::size_t stepsLeft() const noexcept { return m_tasks.size() - m_next; }
    /* Does one step, at most a few milliseconds of work (at most one font file loaded); false
     * when nothing is left. */
    bool step();
    /* The glyphs drawn ahead went with the thread's glyph caches (desktop::releaseTextCaches):
     * the next plan draws them again. The fonts loaded stay, held here, and with them the
     * engines of every script warmed. */
    void glyphsDropped();

private:
    enum class Kind {
        Load,     // the font at a size measured
        Draw,     // glyphs drawn from `part`
        Family,   // the installed family number `part` loaded in the face at the size
        Fallback, // the fallback sample's part from unit `part` measured
    };
    struct Task {
        Kind kind = Kind::Load;
        DisplayFont font;
        double points = 0;
        std::size_t part = 0;
    };
    // What decides a step's engines and glyph masks: face, style, outline, shadow, size, kind and
    // characters or family.
    using DoneKey = std::tuple<std::u16string, uint32_t, int32_t, int32_t, int32_t, double, Kind, std::size_t>;
    static DoneKey doneKey(const Task& task);
    // Most finished plans remembered, the oldest forgotten first.
    static constexpr std::size_t kMostFinished = 16;
    void rememberFinished();
    void load(const Task& task);
    void draw(const Task& task);
    void loadFamily(const Task& task);
    void measureFallbacks(const Task& task);
    // Starts the thread that loads the line-break dictionaries unless a warm-up of the process
    // has; whether they are loaded, after waiting a little.
    void startLineBreaks();
    bool lineBreaksReady();

    std::vector<DisplayFont> m_planned; // per region: the font (colours aside), its minimum as size
    std::vector<Task> m_tasks;
    std::size_t m_next = 0;
    std::set<DoneKey> m_done;  // the steps done, for every status planned since forgotten
    std::vector<std::vector<DisplayFont>> m_finished; // plans whose steps are all done
    std::vector<CFont> m_kept; // hold the loaded fonts, and so their engines
    std::vector<QFont> m_families; // the installed families loaded for the plan in hand
    QImage m_scratch;

    // The line breaks' thread, waited for when the warm-up that started it goes. A display's
    // copies (its pictures for previews) copy the warm-up's plan, never the thread: the
    // dictionaries are loaded once per process, and a copy only waits for them as any warm-up does.
    class LineBreaksThread {
    public:
        LineBreaksThread() = default;
        LineBreaksThread(const LineBreaksThread&) noexcept {}
        LineBreaksThread& operator=(const LineBreaksThread&) noexcept { return *this; }
        ~LineBreaksThread()
        {
            if (thread.joinable())
                thread.join();
        }
        std::thread thread;
    };
    LineBreaksThread m_lineBreaks;
};

#endif
