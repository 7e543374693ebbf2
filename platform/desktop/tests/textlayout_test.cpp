// The thread's kept text layouts: bounded by the characters they hold however long the texts
// laid out, and given back with the rest of the text caches on request.
#include <QFont>
#include <QImage>
#include <QString>

#include <desktop/dc.h>
#include <desktop/testing/qtapptest.h>
#include <desktop/textcaches.h>

#include "../internal/textlayout.h"

namespace {

using desktop::internal::keptLayoutUnits;
using desktop::internal::layoutText;

class KeptLayouts : public desktop::testing::QtAppTest {};

TEST_F(KeptLayouts, AreBoundedByTheCharactersTheyHold)
{
    desktop::releaseTextCaches();
    QImage device = desktop::newImage(QSize(800, 600));
    QFont font(QStringLiteral("Liberation Sans"));
    font.setPointSize(12);
    // Twelve long texts, each new: fewer layouts than the cache keeps, but far more characters
    // than it may hold.
    for (int i = 0; i < 12; ++i) {
        const QString text = QString::number(i) + QStringLiteral(" amazing grace").repeated(2000);
        const auto layout = layoutText(text, font, &device, 780, true, false);
        EXPECT_GT(layout.lines.size(), 10u);
        EXPECT_LE(keptLayoutUnits(), 96 * 1024) << i;
    }
    EXPECT_GT(keptLayoutUnits(), 0);
    // A short text is still kept and found again.
    const QString verse = QStringLiteral("How sweet the sound");
    const int width = layoutText(verse, font, &device, 780, true, false).width;
    EXPECT_EQ(layoutText(verse, font, &device, 780, true, false).width, width);
    desktop::releaseTextCaches();
    EXPECT_EQ(keptLayoutUnits(), 0);
}

} // namespace
