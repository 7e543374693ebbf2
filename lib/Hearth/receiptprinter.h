/* A text receipt printer on a serial port, another device or a file. The bytes of each
 * function (cut, cash drawer, bold ...) come from a model file, so one class serves every
 * model that has one. Text and commands wait in an output buffer until flush() or close().
 *
 * Model file: INI, keys compared with case.
 *   section     key                         value
 *   features    standard_width              characters per line, decimal ("042" is 42; 0x.. hex)
 *   features    condensed_width             the same in condensed mode
 *   features    pmode_standard              print-mode bits for standard text, hexadecimal
 *   features    pmode_<attribute>           print-mode bits of one attribute, hexadecimal
 *   commands    printmode                   command that sets the print mode (a mode byte follows)
 *   commands    partialcut, fullcut         cut the paper partly / fully
 *   commands    opencashdrawer, clear       open the drawer / reset text attributes
 *   commands    <attribute>on, <attribute>off   switch one attribute
 * Attributes: condensed, bold, italic, wide, high, reverse, underline. A command is 1 to 8
 * bytes written as comma-separated hexadecimal numbers ("1B,45,01"); a model whose commands
 * or numbers do not read so is refused with VL_STATUS_PARSE_ERROR.
 *
 * A printer object is used by one thread at a time. */
#ifndef HEARTH_RECEIPTPRINTER_H
#define HEARTH_RECEIPTPRINTER_H

#include <Basalt/vl_status.h>
#include <vellrt/vlstring.h>

#include <array>
#include <cstdint>
#include <map>
#include <vector>

namespace util {

/* One command of a model file: up to 8 bytes. */
class VLReceiptPrinterCmd {
public:
    static constexpr int kMaxBytes = 8;

    VLReceiptPrinterCmd() = default;
    /* Lenient reading of the text form: each comma-separated hexadecimal number gives one
     * byte (its low 8 bits), numbers after the eighth are ignored, "" is the empty command. */
    explicit VLReceiptPrinterCmd(const vell::VLString& text);
    /* Strict reading used for model files: 1 to 8 numbers, each 0..FF; false (out untouched)
     * for anything else. */
    static bool parse(const vell::VLString& text, VLReceiptPrinterCmd& out);

    int length() const { return m_length; }
    const uint8_t* data() const { return m_data.data(); }
    bool operator==(const VLReceiptPrinterCmd& other) const;

private:
    int m_length = 0;
    std::array<uint8_t, kMaxBytes> m_data{};
};

class VLReceiptPrinter {
public:
    // The low four bits of the open flags.
    static constexpr uint32_t kKindSerialPort = 2;
    static constexpr uint32_t kKindOutputFile = 3; // created anew
    // Serial flags (kind 2 only).
    static constexpr uint32_t kParityOdd = 0x10, kParityEven = 0x20, kParityMark = 0x40, kParitySpace = 0x80;
    static constexpr uint32_t kSevenDataBits = 0x100, kOneAndHalfStopBits = 0x800, kTwoStopBits = 0x1000;
    static constexpr uint32_t kParityCheck = 0x10000, kDsrOutputFlow = 0x20000, kCtsOutputFlow = 0x40000;
    static constexpr uint32_t kDtrEnabled = 0x80000, kXonXoffOutput = 0x100000, kXonXoffInput = 0x200000;
    // Attribute bits of state().
    static constexpr uint32_t kCondensed = 0x01, kBold = 0x02, kItalic = 0x04, kWide = 0x08;
    static constexpr uint32_t kHigh = 0x10, kReverse = 0x20, kUnderline = 0x40;
    static constexpr uint32_t kHasPrintMode = 0x40000000, kBuffered = 0x80000000;
    // How long flush() waits for a device that takes no bytes before it gives up.
    static constexpr int kWriteStallTimeoutMs = 10000;

    VLReceiptPrinter() = default;
    /* A copy takes the buffer, model and state but never the device: two objects closing one
     * descriptor would close whatever the process opened under that number in between. */
    VLReceiptPrinter(const VLReceiptPrinter& other);
    VLReceiptPrinter& operator=(const VLReceiptPrinter& other);
    virtual ~VLReceiptPrinter();

    /* Opens the device (exclusively) and loads the model. VL_STATUS_ALREADY_OPEN when open;
     * VL_STATUS_NOT_FOUND when the path cannot be opened; VL_STATUS_BUSY when another holds
     * it (an output file then keeps what it holds); VL_STATUS_PARSE_ERROR (the printer stays closed, the model unchanged) for a bad
     * model file. A model path naming no file loads nothing and is no error. */
    vl_status open(const vell::VLString& path, const vell::VLString& model, uint32_t flags = 0,
                   uint32_t baud = 9600);
    // Flushes and closes; the flush's status (the device is closed all the same).
    vl_status close();
    bool isOpen() const { return m_fd >= 0; }
    bool isBuffered() const { return true; }
    bool hasPrintMode() const { return (m_state & kHasPrintMode) != 0; }
    uint32_t state() const { return m_state; }
    vell::VLString path() const { return m_path; }

    // Appends the text in the locale's narrow form; the printer's code page is the model's
    // business.
    bool write(const vell::VLString& text);
    /* Writes the whole buffer to the device. On failure (closed printer, device error, a
     * device that stalls past kWriteStallTimeoutMs) returns the status and keeps the bytes
     * not written, so nothing is lost silently. */
    vl_status flush();
    size_t pendingBytes() const { return m_buffer.size(); }

    bool cutPaper(bool partial);
    bool openCashDrawer();
    // Sends "clear" and marks every attribute off; false, and the state as it was, when the
    // model has no "clear" command (the printer then still has its attributes on).
    bool clear();
    bool bold(bool on) { return setAttribute("bold", kBold, on); }
    bool italic(bool on) { return setAttribute("italic", kItalic, on); }
    bool underline(bool on) { return setAttribute("underline", kUnderline, on); }
    bool reverse(bool on) { return setAttribute("reverse", kReverse, on); }
    bool high(bool on) { return setAttribute("high", kHigh, on); }
    bool wide(bool on) { return setAttribute("wide", kWide, on); }
    bool condensed(bool on) { return setAttribute("condensed", kCondensed, on); }
    /* Sets the whole attribute set from a comma-separated list ("bold,wide"; "standard" or
     * "default" for none), through the print-mode command where the model has one. True
     * when every switch it needed could be sent. */
    bool setFont(const vell::VLString& list);
    // Characters per line in condensed or standard mode; 0 when the model does not say.
    int32_t width(bool condensed) const;
    int32_t width() const { return width((m_state & kCondensed) != 0); }

protected:
    vl_status loadModel(const vell::VLString& path);
    bool putCommand(const vell::VLString& name);
    bool setAttribute(const vell::VLString& name, uint32_t bit, bool on);

private:
    const VLReceiptPrinterCmd* command(const vell::VLString& name) const;
    const vell::VLString* feature(const vell::VLString& name) const;
    uint32_t featureBits(const vell::VLString& name) const;

    int m_fd = -1;
    uint32_t m_kind = 0;
    vell::VLString m_path;
    std::vector<uint8_t> m_buffer;
    std::map<vell::VLString, vell::VLString> m_features;
    std::map<vell::VLString, VLReceiptPrinterCmd> m_commands;
    uint32_t m_state = kBuffered;
    uint32_t m_printModeMask = 0;
};

} // namespace util

#endif
