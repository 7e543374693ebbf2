// The desktop's monitor list, shared by the programs that start projectors and the projector.
#include <desktop/monitorlist.h>

#include <QGuiApplication>
#include <QScreen>

namespace desktop {

std::vector<CRect> monitorRects()
{
    std::vector<CRect> monitors;
    for (const QScreen* screen : QGuiApplication::screens())
        monitors.emplace_back(screen->geometry());
    return monitors;
}

std::optional<CRect> monitorOfDisplayNumber(const std::vector<CRect>& monitors, int number)
{
    if (number < 1 || static_cast<size_t>(number) > monitors.size())
        return std::nullopt;
    return monitors[static_cast<size_t>(number) - 1];
}

} // namespace desktop
