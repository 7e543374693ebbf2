// The web address of Add URL: what the dialog accepts and the address the item is made from.
#include <Presenter/dialogs/urldialog.h>

#include <gtest/gtest.h>

#include <string>

using presenter::UrlData;
using vell::VLString;

namespace {

// Runs a table of typed addresses through UrlData::completed, which gives the finished address or
// nothing, and UrlData::okEnabled, which must agree with it for every row.
TEST(UrlAddress, BareHostsBecomeHttpsAndOtherSchemesAreRefused)
{
    struct Case {
        const char* entered;
        const char* kept; // nullptr: refused, OK stays disabled
    };
    const Case cases[] = {
        {"https://example.org/", "https://example.org/"},
        {"HTTP://Example.org/a?b=1", "HTTP://Example.org/a?b=1"},
        {"  http://example.org  ", "http://example.org"},
        {"www.example.com", "https://www.example.com"},
        {"example.com/songs?id=4#top", "https://example.com/songs?id=4#top"},
        {"localhost:8080/page", "https://localhost:8080/page"},
        {"192.168.0.10", "https://192.168.0.10"},
        {"ftp://example.org/file", nullptr},
        {"file:///etc/passwd", nullptr},
        {"javascript:alert(1)", nullptr},
        {"mailto:someone@example.org", nullptr},
        {"about:blank", nullptr},
        {"example.com:http", nullptr},
        {"https://", nullptr},
        {"https:///path", nullptr},
        {"//example.org", nullptr},
        {"http:/example.org", nullptr},
        {"www.exa mple.com", nullptr},
        {"https://example.org/\x7f", nullptr},
        {"", nullptr},
        {"   ", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entered);
        const auto kept = UrlData::completed(VLString(c.entered));
        EXPECT_EQ(UrlData::okEnabled(VLString(c.entered)), c.kept != nullptr);
        if (c.kept) {
            // Stops the test here, because the next line dereferences kept.
            ASSERT_TRUE(kept.has_value());
            EXPECT_EQ(kept->toUtf8(), std::string(c.kept));
        } else {
            // The streamed text is evaluated only when the check fails, that is when kept holds a
            // value, so the dereference never meets an empty one.
            EXPECT_FALSE(kept.has_value()) << kept->toUtf8();
        }
    }
}

} // namespace
