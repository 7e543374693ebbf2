// Region fonts loaded at the sizes the fitting may choose, and the body's glyphs drawn at its size.
#include "fontwarmup.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

#include <QPainter>

#include <Beamcore/displayregion.h>
#include <Beamcore/textblock.h>
#include <Trellis/gfont.h>
#include <Trellis/xdc.h>
#include <desktop/dc.h>

#include "textpainter.h"

namespace {

// Projection renders at a fixed resolution; the painter rounds a font's size to whole pixels
// at it, so one load per pixel covers every point size in between.
constexpr int kDpi = 96;
// Characters drawn per step: about a millisecond of rasterising and outlining at body sizes.
constexpr std::size_t kCharactersPerStep = 8;
// The picture drawn into. Every glyph's masks are made whether or not it lands inside, so a
// small one will do, and it costs no fresh pages to fill.
constexpr int kScratchSide = 64;
// Text is laid out on one line, as wide and high as it comes.
constexpr int kUnbounded = 1000000;

const std::u16string& sampleCharacters()
{
    static const std::u16string sample = [] {
        std::u16string text;
        for (char16_t c = u'!'; c <= u'~'; ++c)
            text += c;
        return text;
    }();
    return sample;
}

int pixelsOf(double points)
{
    return int(std::lround(points * kDpi / 72.0));
}

// What of a font decides its engines and glyph masks: not its colours. The size as the
// fitting takes it, so that one that is not a number compares equal to itself.
DisplayFont planned(DisplayFont font, double points)
{
    font.size(beamcore::clampFontPoints(points));
    font.colorText(0);
    font.colorOutline(0);
    font.colorShadow(0);
    return font;
}

} // namespace

void FontWarmUp::plan(const DisplayStatus& status)
{
    std::vector<DisplayFont> fonts;
    for (int region = 0; region < REGION_COUNT; ++region) {
        const DisplayFont& font = status.displayFont(region);
        fonts.push_back(planned(font, font.size()));
        fonts.push_back(planned(font, status.minimumSize(region)));
    }
    if (fonts == m_planned)
        return;
    m_planned = std::move(fonts);
    m_tasks.clear();
    m_next = 0;
    if (m_done.size() > kMostRemembered) {
        m_done.clear();
        m_kept.clear();
        m_finished.clear();
    }
    // A status warmed before, as every change of a show that switches between styles brings:
    // found without listing its steps again.
    if (std::find(m_finished.begin(), m_finished.end(), m_planned) != m_finished.end())
        return;
    const auto add = [this](Task task) {
        if (!m_done.count(doneKey(task)))
            m_tasks.push_back(std::move(task));
    };
    // The body first: it is the region that shrinks most; its glyphs at its own size last.
    for (int region = 0; region < REGION_COUNT; ++region) {
        const DisplayFont& font = status.displayFont(region);
        const double size = beamcore::clampFontPoints(font.size());
        const double minimum = std::min(size, beamcore::clampFontPoints(status.minimumSize(region)));
        const int largest = pixelsOf(size);
        const int smallest = std::max({1, pixelsOf(minimum), largest - kMostSizes + 1});
        for (int pixels = largest; pixels >= smallest; --pixels)
            add({font, pixels * 72.0 / kDpi, std::string::npos});
    }
    const DisplayFont& body = status.displayFont(REGION_BODY);
    const double bodySize = beamcore::clampFontPoints(body.size());
    if (pixelsOf(bodySize) <= kLargestDrawnPixels) {
        for (std::size_t first = 0; first < sampleCharacters().size(); first += kCharactersPerStep)
            add({body, bodySize, first});
    }
    if (!pending())
        rememberFinished();
}

bool FontWarmUp::step()
{
    if (!pending())
        return false;
    if (m_scratch.isNull()) {
        m_scratch = desktop::newImage(QSize(kScratchSide, kScratchSide), kDpi);
        m_scratch.fill(0);
    }
    const Task& task = m_tasks[m_next++];
    if (task.firstCharacter == std::string::npos)
        load(task);
    else
        draw(task);
    m_done.insert(doneKey(task));
    if (!pending())
        rememberFinished();
    return pending();
}

void FontWarmUp::rememberFinished()
{
    if (m_finished.size() >= kMostFinished)
        m_finished.erase(m_finished.begin());
    m_finished.push_back(m_planned);
}

FontWarmUp::DoneKey FontWarmUp::doneKey(const Task& task)
{
    const DisplayFont& font = task.font;
    return {font.name().utf16(), font.style(), font.outlineWidth(), font.shadowXOffset(),
            font.shadowYOffset(), task.points, task.firstCharacter};
}

void FontWarmUp::load(const Task& task)
{
    QPainter painter(&m_scratch);
    CDC cdc(&painter);
    XDC dc(&cdc);
    beamcore::XdcMeasurer measurer(dc);
    measurer.selectFont(task.font, task.points);
    // Laying the characters out makes the engine, its shaping tables and their advances.
    measurer.measure(vell::VLString(sampleCharacters()), kUnbounded);
    // The font selected now shares its engines with every later selection of the same font;
    // kept, they are not dropped from the painter's font cache while no text uses them.
    m_kept.push_back(cdc.SelectObject(static_cast<const CFont*>(nullptr)));
}

void FontWarmUp::draw(const Task& task)
{
    QPainter painter(&m_scratch);
    CDC cdc(&painter);
    XDC dc(&cdc);
    beamcore::XdcMeasurer measurer(dc);
    beamcore::TextBlock block;
    block.addline(vell::VLString(sampleCharacters().substr(task.firstCharacter, kCharactersPerStep)));
    block.calculate(measurer, kUnbounded, kUnbounded, task.font, task.points);
    beamcore::drawTextBlock(dc, CRect(0, 0, kUnbounded, kUnbounded), task.font, task.points, block);
}
