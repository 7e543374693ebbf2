// Plain-text tooltips: outside text is shown as it is, never read as markup, and long runs can
// wrap.
#include <desktop/plaintext.h>

#include <desktop/testing/qtapptest.h>

#include <QTextDocument>

#include <gtest/gtest.h>

namespace {

class PlainToolTipTest : public desktop::testing::QtAppTest {};

// What Qt's tooltip shows for the tooltip text: it takes it as rich text (it looks like markup,
// so Qt's guess cannot go the other way) and draws the document's text.
QString shownText(const QString& toolTip)
{
    EXPECT_TRUE(Qt::mightBeRichText(toolTip));
    QTextDocument document;
    document.setHtml(toolTip);
    return document.toPlainText().remove(QChar(0x200B));
}

TEST_F(PlainToolTipTest, ShowsTheTextAsItIs)
{
    const char16_t* const cases[] = {
        u"<h1 style='color:red'>BIG RED</h1>",
        u"<b>bold</b> <img src=x> <a href='http://example.org'>link</a>",
        u"&amp; &lt;tag&gt; &#65; &nbsp;",
        u"Tom & \"Jerry\" 'quoted' <",
        u"two  spaces,   three, and a tail  ",
        u"\\u202E not an escape \\\\",
        u"Gr\u00FC\u00DFe \u05E9\u05DC\u05D5\u05DD \u0645\u0631\u062D\u0628\u0627 \U0001F3B9 \u4E2D\u6587",
        u"x",
    };
    for (const char16_t* text : cases) {
        const QString sent = QString::fromUtf16(text);
        SCOPED_TRACE(sent.toStdString());
        EXPECT_EQ(shownText(desktop::plainToolTip(sent)), sent);
    }
    EXPECT_TRUE(desktop::plainToolTip(QString()).isEmpty());
}

TEST_F(PlainToolTipTest, LongRunsGetBreakOpportunitiesBetweenWholeCharacters)
{
    struct Case {
        const char* name;
        QString sent;
        int breaks;
    };
    const int run = desktop::kLongestUnbrokenRun;
    const QString keys = QString::fromUtf8("\xf0\x9f\x8e\xb9"); // a surrogate pair
    const QString accented = QString::fromUtf16(u"e\u0301");   // a letter and its mark
    const Case cases[] = {
        {"short words", QStringLiteral("Stage left projector ").repeated(24), 0},
        {"one run of 504", QString(QLatin1Char('W')).repeated(504), 504 / run},
        {"a run just too short", QString(QLatin1Char('W')).repeated(run - 1), 0},
        {"pairs", keys.repeated(3 * run), 3},
        {"letters with marks", accented.repeated(2 * run + 1), 2},
        {"escaped markup counts as its characters", QStringLiteral("<>").repeated(run), 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString toolTip = desktop::plainToolTip(c.sent);
        EXPECT_EQ(toolTip.count(QChar(0x200B)), c.breaks);
        EXPECT_EQ(shownText(toolTip), c.sent);
        // No break splits a pair or takes a mark from its letter.
        for (qsizetype at = toolTip.indexOf(QChar(0x200B)); at != -1; at = toolTip.indexOf(QChar(0x200B), at + 1)) {
            ASSERT_LT(at + 1, toolTip.size());
            EXPECT_FALSE(toolTip.at(at + 1).isLowSurrogate());
            EXPECT_FALSE(toolTip.at(at + 1).isMark());
        }
    }
}

} // namespace
