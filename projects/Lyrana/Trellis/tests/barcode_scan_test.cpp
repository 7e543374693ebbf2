// Every encoder read back by an independent decoder: each symbol is drawn with a quiet zone
// into a PNG file and read with zbarimg (Debian zbar-tools, installed by scripts/setup) with
// only its own symbology enabled, so a symbol that scans as other data, or as another
// symbology, fails. Without zbarimg the tests are skipped.
#include <memory>

#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <Trellis/barcode/barcode128.h>
#include <Trellis/barcode/barcode39.h>
#include <Trellis/barcode/barcode93.h>
#include <Trellis/barcode/barcodeean13.h>
#include <Trellis/barcode/barcodei2of5.h>
#include <desktop/testing/qtapptest.h>

#include "canvas.h"

namespace {

using vell::VLString;

class BarcodeScan : public desktop::testing::QtAppTest {
protected:
    void SetUp() override
    {
        m_zbarimg = QStandardPaths::findExecutable(QStringLiteral("zbarimg"));
        if (m_zbarimg.isEmpty())
            GTEST_SKIP() << "zbarimg (zbar-tools) is not installed";
        ASSERT_TRUE(m_folder.isValid());
    }

    /* Draws the encoded symbol (3 pixels a column, a quiet zone of 10 modules) and returns
     * what zbarimg reads with only symbology enabled; the decoder's messages go to stderr. */
    QByteArray scan(const Barcode& code, const char* symbology, QStringList extra = {})
    {
        const int column = 3;
        const int quiet = 10 * column * code.GetRatio();
        Canvas canvas(code.GetWidth(column) + 2 * quiet, 120);
        code.Draw(*canvas.xdc, quiet, 10, 100, 110, RGB(0, 0, 0), RGB(255, 255, 255), column);
        const QString file = m_folder.filePath(QStringLiteral("symbol%1.png").arg(++m_count));
        EXPECT_TRUE(canvas.finish().save(file, "PNG"));

        QStringList arguments{QStringLiteral("--raw"), QStringLiteral("-q"), QStringLiteral("-Sdisable"),
                              QStringLiteral("-S%1.enable").arg(QLatin1String(symbology))};
        arguments += extra;
        arguments += file;
        QProcess zbar;
        zbar.start(m_zbarimg, arguments);
        EXPECT_TRUE(zbar.waitForFinished(60000));
        QByteArray out = zbar.readAllStandardOutput();
        if (out.endsWith('\n'))
            out.chop(1);
        return out;
    }

    QString m_zbarimg;
    QTemporaryDir m_folder;
    int m_count = 0;
};

QByteArray bytes(const char* text)
{
    return QByteArray(text);
}

TEST_F(BarcodeScan, Code128ReadsBackInEverySet)
{
    struct Case {
        Barcode128::Barcode128Type set;
        VLString text;
        QByteArray expected;
    };
    // Every pair value 00 to 99 in set C, and every printable character in set B.
    std::string pairs, printable;
    for (int i = 0; i < 100; ++i)
        pairs += std::to_string(i / 10) + std::to_string(i % 10);
    for (int c = 32; c < 127; ++c)
        printable += char(c);
    std::u16string setA = u"HELLO";
    setA += char16_t(200); // CODE B
    setA += u"world";
    const Case cases[] = {
        {Barcode128::SetB, VLString("AB"), bytes("AB")},
        {Barcode128::SetC, VLString("1234"), bytes("1234")},
        {Barcode128::SetC, VLString("123"), bytes("123")},      // not "1203"
        {Barcode128::SetC, VLString("12345"), bytes("12345")},
        {Barcode128::SetC, VLString(pairs), QByteArray::fromStdString(pairs)},
        {Barcode128::SetB, VLString(printable), QByteArray::fromStdString(printable)},
        {Barcode128::SetA, VLString(setA), bytes("HELLOworld")},
    };
    for (const Case& c : cases) {
        Barcode128 code(c.set);
        ASSERT_TRUE(code.Encode(c.text)) << c.text.toUtf8();
        EXPECT_EQ(scan(code, "code128"), c.expected) << c.text.toUtf8();
    }
}

TEST_F(BarcodeScan, Code39ReadsBackEveryCharacter)
{
    for (const char* text : {"CODE 39", "0123456789", "ABCDEFGHIJKLMNOPQRSTUVWXYZ", "-. $/+%", "lower"}) {
        Barcode39 code;
        ASSERT_TRUE(code.Encode(VLString(text))) << text;
        EXPECT_EQ(scan(code, "code39"), QByteArray(text).toUpper()) << text;
    }
}

TEST_F(BarcodeScan, Code93ReadsBackFullAscii)
{
    std::string ascii;
    for (int c = 32; c < 127; ++c)
        ascii += char(c);
    for (const std::string& text : {std::string("CODE93"), std::string("lower case"), ascii}) {
        Barcode93 code;
        ASSERT_TRUE(code.Encode(VLString(text))) << text;
        EXPECT_EQ(scan(code, "code93"), QByteArray::fromStdString(text)) << text;
    }
}

TEST_F(BarcodeScan, Ean13ReadsBackEachParityPattern)
{
    // One number per first digit, so every parity pattern is read; the check digit is added.
    for (char first = '0'; first <= '9'; ++first) {
        std::string digits = std::string(1, first) + "90123412345";
        BarcodeEan13 code;
        ASSERT_TRUE(code.Encode(VLString(digits))) << digits;
        digits += char('0' + BarcodeEan13::P_GetCheckSumDigit(digits.c_str()));
        EXPECT_EQ(scan(code, "ean13"), QByteArray::fromStdString(digits));
    }
    BarcodeEan13 code;
    ASSERT_TRUE(code.Encode(VLString("5901234123457")));
    EXPECT_EQ(scan(code, "ean13"), bytes("5901234123457"));
}

TEST_F(BarcodeScan, Interleaved2of5ReadsBackEveryDigit)
{
    const QStringList shortCodes{QStringLiteral("-Si25.min-length=2")};
    for (const char* text : {"12", "0123456789", "9876543210", "00"}) {
        BarcodeI2of5 code;
        ASSERT_TRUE(code.Encode(VLString(text))) << text;
        EXPECT_EQ(scan(code, "i25", shortCodes), bytes(text)) << text;
    }
}

} // namespace
