// The receipt printer driven over a pseudo-terminal and into files: the bytes that arrive are
// the model file's commands.
#include <Hearth/receiptprinter.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <poll.h>
#include <pty.h>
#include <sstream>
#include <termios.h>
#include <unistd.h>

using util::VLReceiptPrinter;
using util::VLReceiptPrinterCmd;
using Bytes = std::vector<uint8_t>;

namespace {

// Command values are lists of hex bytes, while widths are decimal unless they start with 0x, so
// 0x38 is 56. The tests rely on what is left out: there is no print mode, underline or partial
// cut.
const char* const kModel =
    "[features]\n"
    "standard_width=42\n"
    "condensed_width=0x38\n"
    "[commands]\n"
    "boldon=1B,45,01\n"
    "boldoff=1B,45,00\n"
    "italicon=1B,34\n"
    "italicoff=1B,35\n"
    "fullcut=1D,56,00\n"
    "opencashdrawer=1B,70,00,19,FA\n"
    "clear=1B,40\n";

// The pmode values are hex bits that are combined into the one byte sent after 1B,21. This model
// has no "clear" command, which the test for a failing clear() needs.
const char* const kPrintModeModel =
    "[features]\n"
    "pmode_bold=08\n"
    "pmode_wide=20\n"
    "[commands]\n"
    "printmode=1B,21\n"
    "boldon=1B,45,01\n"
    "boldoff=1B,45,00\n"
    "wideon=1B,57,01\n"
    "wideoff=1B,57,00\n";

// Owns a fresh directory and deletes it with everything in it. The tests declare it before their
// printers, so the printers are destroyed first.
class TempFolder {
public:
    TempFolder()
    {
        // A writable array, because mkdtemp replaces the X characters in place.
        char pattern[] = "/tmp/hearth-printerXXXXXX";
        m_path = ::mkdtemp(pattern);
    }
    ~TempFolder() { std::filesystem::remove_all(m_path); }
    std::string file(const std::string& name, const std::string& content) const
    {
        // The temporary stream is closed at the end of this statement, so the content is written
        // before the path is handed to a printer.
        std::ofstream(m_path + "/" + name) << content;
        return m_path + "/" + name;
    }
    // Only builds the name and creates nothing, so it also serves for files that must be missing.
    std::string path(const std::string& name) const { return m_path + "/" + name; }

private:
    std::string m_path;
};

Bytes readFile(const std::string& path)
{
    std::ifstream stream(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>());
}

// Opens the printer on a new output file "out.bin" with the model text; the output's path
// (empty when the printer did not open).
std::string openOnOutputFile(VLReceiptPrinter& printer, const TempFolder& folder, const std::string& model)
{
    const std::string output = folder.path("out.bin");
    const vl_status status = printer.open(output, folder.file("model.ini", model), VLReceiptPrinter::kKindOutputFile);
    EXPECT_EQ(status, VL_STATUS_SUCCESS) << model;
    return status == VL_STATUS_SUCCESS ? output : std::string();
}

// The printer's side of the line: the pty master.
class FakeSerialLine {
public:
    // Opens both ends of the pseudo-terminal. The printer opens the slave again by its path, while
    // m_slave stays open here so that outputSpeed() can read the settings the printer made: they
    // belong to the terminal, not to one descriptor.
    FakeSerialLine() { EXPECT_EQ(::openpty(&m_master, &m_slave, m_name, nullptr, nullptr), 0); }
    ~FakeSerialLine()
    {
        closeMaster();
        ::close(m_slave);
    }
    std::string portPath() const { return m_name; }
    // Everything that arrives within the wait.
    Bytes receive(int waitMs)
    {
        Bytes bytes;
        pollfd readable {m_master, POLLIN, 0};
        // The first poll waits the full time given; once data has come, a gap of 200 ms ends the
        // reading. A long first wait thus costs nothing extra when the bytes arrive early.
        while (::poll(&readable, 1, waitMs) > 0) {
            uint8_t chunk[256];
            const ssize_t count = ::read(m_master, chunk, sizeof chunk);
            if (count <= 0)
                break;
            bytes.insert(bytes.end(), chunk, chunk + count);
            waitMs = 200;
        }
        return bytes;
    }
    // Returns a termios constant such as B19200, to be compared with those constants and not with
    // a plain number.
    speed_t outputSpeed() const
    {
        termios settings {};
        ::tcgetattr(m_slave, &settings);
        return ::cfgetospeed(&settings);
    }
    void closeMaster()
    {
        // A test may close the master before the destructor does. Setting it to -1 keeps the
        // second call from closing a descriptor number that has been reused since.
        if (m_master >= 0)
            ::close(m_master);
        m_master = -1;
    }

private:
    int m_master = -1;
    int m_slave = -1;
    char m_name[256] = {};
};

Bytes concat(std::initializer_list<Bytes> parts)
{
    Bytes all;
    for (const Bytes& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

} // namespace

TEST(VLReceiptPrinterCmd, ReadsTheTextForm)
{
    // The constructor takes what it can and parse() refuses the same text. Nine bytes are cut to
    // eight, "1FF" keeps its low byte FF, and "zz" becomes 00; the empty text gives no bytes and
    // is refused by parse() too.
    const struct {
        const char* text;
        Bytes lenient;
        bool strictOk;
    } cases[] = {
        {"1B,69", {0x1B, 0x69}, true},
        {" 1b , 40 ", {0x1B, 0x40}, true},
        {"1B,40,0A,0D,1D,56,42,00,FF", {0x1B, 0x40, 0x0A, 0x0D, 0x1D, 0x56, 0x42, 0x00}, false},
        {"1FF", {0xFF}, false},
        {"", {}, false},
        {"1B,zz", {0x1B, 0x00}, false},
    };
    for (const auto& c : cases) {
        const VLReceiptPrinterCmd command{vell::VLString(c.text)};
        EXPECT_EQ(Bytes(command.data(), command.data() + command.length()), c.lenient) << c.text;
        VLReceiptPrinterCmd strict;
        EXPECT_EQ(VLReceiptPrinterCmd::parse(c.text, strict), c.strictOk) << c.text;
        if (c.strictOk) {
            EXPECT_TRUE(strict == command) << c.text;
        }
    }
}

TEST(VLReceiptPrinter, SendsModelCommandsOverASerialLineOnlyAtFlush)
{
    TempFolder folder;
    FakeSerialLine line;
    VLReceiptPrinter printer;
    ASSERT_EQ(printer.open(line.portPath(), folder.file("model.ini", kModel), VLReceiptPrinter::kKindSerialPort, 19200),
              VL_STATUS_SUCCESS);
    EXPECT_EQ(line.outputSpeed(), B19200);
    // A second open is refused even for the same port, and the first connection stays usable, as
    // the writes below show.
    EXPECT_EQ(printer.open(line.portPath(), ""), VL_STATUS_ALREADY_OPEN);

    EXPECT_TRUE(printer.write("Total\n"));
    EXPECT_TRUE(printer.bold(true));
    EXPECT_TRUE(printer.bold(true)); // already on: nothing more
    EXPECT_TRUE(printer.bold(false));
    EXPECT_TRUE(printer.cutPaper(true)); // no partial cut in this model: the full cut
    EXPECT_TRUE(printer.openCashDrawer());
    EXPECT_EQ(printer.width(false), 42);
    EXPECT_EQ(printer.width(true), 56);
    // Everything so far is only queued; the line must stay silent until flush().
    EXPECT_TRUE(line.receive(100).empty());

    ASSERT_EQ(printer.flush(), VL_STATUS_SUCCESS);
    // Raw line: the newline arrives as it was written, not as CR LF.
    EXPECT_EQ(line.receive(2000), concat({{'T', 'o', 't', 'a', 'l', '\n'}, {0x1B, 0x45, 0x01}, {0x1B, 0x45, 0x00},
                                          {0x1D, 0x56, 0x00}, {0x1B, 0x70, 0x00, 0x19, 0xFA}}));
    EXPECT_EQ(printer.close(), VL_STATUS_SUCCESS);
}

TEST(VLReceiptPrinter, UnknownBaudRateFallsBackTo9600)
{
    FakeSerialLine line;
    VLReceiptPrinter printer;
    // 20000 is not a standard line speed. The open still succeeds and the line runs at 9600.
    ASSERT_EQ(printer.open(line.portPath(), "", VLReceiptPrinter::kKindSerialPort, 20000), VL_STATUS_SUCCESS);
    EXPECT_EQ(line.outputSpeed(), B9600);
}

TEST(VLReceiptPrinter, SetFontUsesThePrintModeCommand)
{
    TempFolder folder;
    VLReceiptPrinter printer;
    const std::string output = openOnOutputFile(printer, folder, kPrintModeModel);
    ASSERT_FALSE(output.empty());
    EXPECT_TRUE(printer.hasPrintMode());
    // Names are matched without regard to case. Bold 0x08 and wide 0x20 combine to 0x28, so 1B 21
    // 28 is sent; "standard" later clears both bits with 1B 21 00.
    EXPECT_TRUE(printer.setFont("bold,WIDE"));
    EXPECT_TRUE(printer.setFont("bold,wide")); // nothing changes, nothing is sent
    EXPECT_TRUE(printer.setFont("standard"));
    ASSERT_EQ(printer.close(), VL_STATUS_SUCCESS);
    EXPECT_EQ(readFile(output), (Bytes{0x1B, 0x21, 0x28, 0x1B, 0x21, 0x00}));
}

TEST(VLReceiptPrinter, SetFontSwitchesAttributesAndReportsMissingCommands)
{
    TempFolder folder;
    VLReceiptPrinter printer;
    const std::string output = openOnOutputFile(printer, folder, kModel);
    ASSERT_FALSE(output.empty());
    EXPECT_FALSE(printer.hasPrintMode());
    printer.bold(true);
    // setFont() sets the whole set of attributes, so bold, which was switched on before, goes off
    // (1B 45 00) before italic goes on (1B 34).
    EXPECT_TRUE(printer.setFont("italic"));
    // Returns false for the missing underline command and sends nothing, since italic is already
    // on.
    EXPECT_FALSE(printer.setFont("italic,underline")); // this model cannot underline
    // One clear command (1B 40) resets the printer and the state together, so no italicoff appears
    // in the expected bytes.
    EXPECT_TRUE(printer.clear());
    EXPECT_EQ(printer.state() & 0x7F, 0u);
    ASSERT_EQ(printer.close(), VL_STATUS_SUCCESS);
    EXPECT_EQ(readFile(output), (Bytes{0x1B, 0x45, 0x01, 0x1B, 0x45, 0x00, 0x1B, 0x34, 0x1B, 0x40}));
}

// Widths are decimal as people write them: a leading zero does not make them octal.
TEST(VLReceiptPrinter, ReadsWidthsWithLeadingZerosAsDecimal)
{
    struct Case {
        const char* standard;
        int32_t expected;
    };
    // Read as octal, "042" would be 34 and "048" would not be a number at all; the condensed 056
    // would be 46 instead of 56. Surrounding spaces and a 0x prefix are accepted, and so is 0.
    const Case cases[] = {{"042", 42}, {"048", 48}, {" 40 ", 40}, {"0x30", 48}, {"0", 0}};
    TempFolder folder;
    for (const Case& c : cases) {
        VLReceiptPrinter printer;
        const std::string model = std::string("[features]\nstandard_width=") + c.standard + "\ncondensed_width=056\n";
        ASSERT_FALSE(openOnOutputFile(printer, folder, model).empty()) << c.standard;
        EXPECT_EQ(printer.width(false), c.expected) << c.standard;
        EXPECT_EQ(printer.width(true), 56) << c.standard;
    }
}

// Without a "clear" command the printer keeps bold on, and so must the state: the next
// bold(false) has to reach the printer.
TEST(VLReceiptPrinter, ClearWithoutItsCommandKeepsTheAttributes)
{
    TempFolder folder;
    VLReceiptPrinter printer;
    const std::string output = openOnOutputFile(printer, folder, kPrintModeModel);
    ASSERT_FALSE(output.empty());
    // bold() sends the model's own boldon command even though this model also has a print mode;
    // only setFont() is seen to use 1B 21.
    ASSERT_TRUE(printer.bold(true));
    EXPECT_FALSE(printer.clear());
    EXPECT_EQ(printer.state() & 0x7F, VLReceiptPrinter::kBold);
    EXPECT_TRUE(printer.bold(false));
    ASSERT_EQ(printer.close(), VL_STATUS_SUCCESS);
    EXPECT_EQ(readFile(output), (Bytes{0x1B, 0x45, 0x01, 0x1B, 0x45, 0x00}));
}

TEST(VLReceiptPrinter, RefusesBadModelFiles)
{
    TempFolder folder;
    // Each model has one bad value: a non-hex byte, nine bytes where eight is the limit, an empty
    // command, a byte above FF, a width that is not a number, and a bit that is not hex. Model
    // files are held to the strict rules, so nothing is cut or guessed.
    const char* const badModels[] = {
        "[commands]\nboldon=1B,ZZ\n",
        "[commands]\nfullcut=1,2,3,4,5,6,7,8,9\n",
        "[commands]\nclear=\n",
        "[commands]\nclear=100\n",
        "[features]\nstandard_width=wide\n",
        "[features]\npmode_bold=bold\n",
    };
    const std::string output = folder.path("out.bin");
    for (const char* model : badModels) {
        VLReceiptPrinter printer;
        EXPECT_EQ(printer.open(output, folder.file("bad.ini", model), VLReceiptPrinter::kKindOutputFile),
                  VL_STATUS_PARSE_ERROR)
            << model;
        EXPECT_FALSE(printer.isOpen());
        // A refused model leaves no trace: the printer is closed and has no width.
        EXPECT_EQ(printer.width(false), 0);
    }
    // No model file at all is allowed: every command then reports false.
    VLReceiptPrinter printer;
    ASSERT_EQ(printer.open(output, folder.path("missing.ini"), VLReceiptPrinter::kKindOutputFile), VL_STATUS_SUCCESS);
    EXPECT_FALSE(printer.cutPaper(false));
    // A command the model lacks queues nothing.
    EXPECT_EQ(printer.pendingBytes(), 0u);
}

TEST(VLReceiptPrinter, ReportsDevicesThatCannotBeOpenedOrShared)
{
    TempFolder folder;
    VLReceiptPrinter printer;
    EXPECT_EQ(printer.open(folder.path("no-such-device"), ""), VL_STATUS_NOT_FOUND);
    EXPECT_FALSE(printer.isOpen());

    // A plain file stands in for the device. The first printer keeps it open, so the second one
    // must get BUSY.
    const std::string device = folder.file("device", "");
    ASSERT_EQ(printer.open(device, ""), VL_STATUS_SUCCESS);
    VLReceiptPrinter second;
    EXPECT_EQ(second.open(device, ""), VL_STATUS_BUSY);

    // An output file that another printer is still writing is neither taken nor emptied.
    const std::string output = folder.path("out.bin");
    VLReceiptPrinter writer;
    ASSERT_EQ(writer.open(output, "", VLReceiptPrinter::kKindOutputFile), VL_STATUS_SUCCESS);
    // Flushed before the second open, so that the file has content which a truncating open would
    // destroy.
    writer.write("kept");
    ASSERT_EQ(writer.flush(), VL_STATUS_SUCCESS);
    VLReceiptPrinter late;
    EXPECT_EQ(late.open(output, "", VLReceiptPrinter::kKindOutputFile), VL_STATUS_BUSY);
    EXPECT_EQ(readFile(output), (Bytes{'k', 'e', 'p', 't'}));
}

TEST(VLReceiptPrinter, FlushReportsAWriteThatFailsAndKeepsTheBytes)
{
    FakeSerialLine line;
    VLReceiptPrinter printer;
    ASSERT_EQ(printer.open(line.portPath(), "", VLReceiptPrinter::kKindSerialPort, 9600), VL_STATUS_SUCCESS);
    line.closeMaster(); // the printer is unplugged
    printer.write("lost?");
    EXPECT_NE(printer.flush(), VL_STATUS_SUCCESS);
    // All five bytes of "lost?" stay queued after the failed flush.
    EXPECT_EQ(printer.pendingBytes(), 5u);
    // close() reports that the queued bytes could not be written, but it gives up the device all
    // the same, so isOpen() is false afterwards.
    EXPECT_NE(printer.close(), VL_STATUS_SUCCESS);
    EXPECT_FALSE(printer.isOpen());
}

TEST(VLReceiptPrinter, CopiesNeverShareTheDevice)
{
    TempFolder folder;
    VLReceiptPrinter printer;
    const std::string output = openOnOutputFile(printer, folder, kModel);
    ASSERT_FALSE(output.empty());
    printer.write("A");
    {
        // A copy takes the model and the queued bytes, here the one byte "A" and the width 42, but
        // not the open device.
        VLReceiptPrinter copy(printer);
        EXPECT_FALSE(copy.isOpen());
        EXPECT_EQ(copy.pendingBytes(), 1u);
        EXPECT_EQ(copy.width(false), 42);
        VLReceiptPrinter assigned;
        assigned = printer;
        EXPECT_FALSE(assigned.isOpen());
    } // the copies end here; the original's descriptor must survive them
    // Self-assignment must keep both the device and the queued "A"; handling it like any other
    // assignment would leave the printer closed.
    printer = printer;
    printer.write("B");
    ASSERT_EQ(printer.flush(), VL_STATUS_SUCCESS);
    ASSERT_EQ(printer.close(), VL_STATUS_SUCCESS);
    // "A" appears once: the copies ended with their own queued "A" without writing it to the file.
    EXPECT_EQ(readFile(output), (Bytes{'A', 'B'}));
}
