/* Receipt printer: device handling, model loading, command buffering. */
#include "receiptprinter.h"

#include "internal/serialport.h"

#include <vellrt/vlinifile.h>

#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

namespace util {

namespace {

// Drives a receipt printer through a buffer: text and commands are appended to m_buffer, and only
// flush, which close also calls, writes them to the device. open takes exclusive hold of the
// device and loads a model file, whose two maps say which byte sequences and features the printer
// has. The attribute methods look commands up by name in those maps and keep in m_state what has
// been switched on, so that a request changing nothing sends nothing. Where the model allows it,
// setFont sets several attributes with a single print-mode byte.
struct Attribute {
    const char* name;
    uint32_t bit;
};

// The order in which loading builds the print-mode mask.
constexpr Attribute kLoadOrder[] = {
    {"condensed", VLReceiptPrinter::kCondensed}, {"bold", VLReceiptPrinter::kBold},
    {"italic", VLReceiptPrinter::kItalic},       {"underline", VLReceiptPrinter::kUnderline},
    {"reverse", VLReceiptPrinter::kReverse},     {"wide", VLReceiptPrinter::kWide},
    {"high", VLReceiptPrinter::kHigh},
};
// The order in which setFont switches attributes one by one.
constexpr Attribute kFontOrder[] = {
    {"high", VLReceiptPrinter::kHigh},       {"wide", VLReceiptPrinter::kWide},
    {"condensed", VLReceiptPrinter::kCondensed}, {"bold", VLReceiptPrinter::kBold},
    {"italic", VLReceiptPrinter::kItalic},   {"underline", VLReceiptPrinter::kUnderline},
    {"reverse", VLReceiptPrinter::kReverse},
};
// clear() removes these seven low bits from m_state and leaves the bits above them alone.
constexpr uint32_t kAttributeBits = 0x7F;

// Hexadecimal text, with or without "0x"; false when it is none.
bool readHex(const vell::VLString& text, uint32_t& value)
{
    // Callers must look at the result before the value, because value is assigned even when the
    // text is no number.
    vell::VLString digits = text.trimmed();
    if (digits.startsWith("0x", false))
        digits = digits.mid(2);
    bool ok = false;
    value = digits.toUInt(&ok, 16);
    return ok;
}

// A line width: decimal ("042" is 42, as a person writing a model file means it), or
// hexadecimal with "0x"; false when it is neither.
bool readWidth(const vell::VLString& text, int32_t& value)
{
    const vell::VLString digits = text.trimmed();
    bool ok = false;
    // "0x2A" and "42" both give 42, while "2A" without the prefix is not decimal and fails.
    if (digits.startsWith("0x", false))
        value = digits.mid(2).toInt(&ok, 16);
    else
        value = digits.toInt(&ok, 10);
    return ok;
}

} // namespace

// ---- commands ----------------------------------------------------------------------------

VLReceiptPrinterCmd::VLReceiptPrinterCmd(const vell::VLString& text)
{
    // Blank text gives a command without bytes; without this test, splitting it could still
    // produce an item to store.
    if (text.trimmed().isEmpty())
        return;
    for (const vell::VLString& item : text.split(",")) {
        // This constructor reports no errors: items past kMaxBytes are dropped and a larger number
        // keeps its low eight bits. parse() refuses both. "1B,70" gives the two bytes 0x1B and
        // 0x70.
        if (m_length == kMaxBytes)
            break;
        m_data[static_cast<size_t>(m_length++)] = static_cast<uint8_t>(item.trimmed().toUInt(nullptr, 16));
    }
}

bool VLReceiptPrinterCmd::parse(const vell::VLString& text, VLReceiptPrinterCmd& out)
{
    const vell::VLStringArray items = text.split(",");
    // Checking the count first keeps m_length within m_data in the loop below, which has no limit
    // of its own.
    if (text.trimmed().isEmpty() || items.size() > kMaxBytes)
        return false;
    VLReceiptPrinterCmd command;
    for (const vell::VLString& item : items) {
        uint32_t value = 0;
        // Each item must fit one byte: "FF" passes, while "100" is 256 and fails the whole text.
        if (!readHex(item, value) || value > 0xFF)
            return false;
        command.m_data[static_cast<size_t>(command.m_length++)] = static_cast<uint8_t>(value);
    }
    // Assigned only after every item has been read, so out keeps its old value on failure.
    out = command;
    return true;
}

bool VLReceiptPrinterCmd::operator==(const VLReceiptPrinterCmd& other) const
{
    if (m_length != other.m_length)
        return false;
    // Only the bytes in use are compared; what lies past m_length does not count.
    for (int i = 0; i < m_length; ++i)
        if (m_data[static_cast<size_t>(i)] != other.m_data[static_cast<size_t>(i)])
            return false;
    return true;
}

// ---- printer -----------------------------------------------------------------------------

VLReceiptPrinter::VLReceiptPrinter(const VLReceiptPrinter& other)
    : m_kind(other.m_kind), m_path(other.m_path), m_buffer(other.m_buffer), m_features(other.m_features),
      m_commands(other.m_commands), m_state(other.m_state), m_printModeMask(other.m_printModeMask)
{
}

// The target ends up closed, with the other's settings, state and unsent bytes but not its
// descriptor: two objects holding one descriptor would each close it.
VLReceiptPrinter& VLReceiptPrinter::operator=(const VLReceiptPrinter& other)
{
    if (this == &other)
        return *this;
    // This has to come before m_buffer is replaced, since closing flushes the target's own pending
    // output to its own device.
    close();
    m_kind = other.m_kind;
    m_path = other.m_path;
    m_buffer = other.m_buffer;
    m_features = other.m_features;
    m_commands = other.m_commands;
    m_state = other.m_state;
    m_printModeMask = other.m_printModeMask;
    return *this;
}

VLReceiptPrinter::~VLReceiptPrinter()
{
    // Closing flushes first, so destroying an open printer with pending output may wait for the
    // device.
    close();
}

vl_status VLReceiptPrinter::open(const vell::VLString& path, const vell::VLString& model, uint32_t flags,
                                 uint32_t baud)
{
    if (isOpen())
        return VL_STATUS_ALREADY_OPEN;
    m_path = path;
    // The low four bits of flags choose the kind, so 0x12 gives kind 2; the full flags go on to
    // configureSerialPort for a serial port.
    m_kind = flags & 0xF;

    // Non-blocking, so neither opening a port without carrier nor a stalled printer can hang
    // the caller; flush() waits with a time limit instead.
    int openFlags = O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC;
    if (m_kind == kKindOutputFile)
        openFlags |= O_CREAT;
    const int fd = ::open(path.toUtf8().c_str(), openFlags, 0644);
    if (fd < 0)
        return VL_STATUS_NOT_FOUND;
    // Nobody else may print on the device while it is ours. An output file is emptied only
    // once it is ours, so a file another printer is still writing keeps what it holds.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return VL_STATUS_BUSY;
    }
    if (m_kind == kKindOutputFile && ::ftruncate(fd, 0) != 0) {
        // The status is taken before ::close, because that call may change errno.
        const vl_status status = vl_status_getSystemErrorStatus();
        ::close(fd);
        return status;
    }
    // flock only holds off programs that also ask for the lock. For a terminal device, TIOCEXCL
    // makes the kernel itself refuse further opens by ordinary users.
    if (::isatty(fd))
        ::ioctl(fd, TIOCEXCL);
    if (m_kind == kKindSerialPort)
        internal::configureSerialPort(fd, flags, baud); // unreadable settings leave the port as it was

    m_fd = fd;
    const vl_status status = loadModel(model);
    // A model that fails to load undoes the open. The plain ::close is used so that nothing
    // pending is flushed to the device.
    if (status != VL_STATUS_SUCCESS) {
        ::close(m_fd);
        m_fd = -1;
    }
    return status;
}

vl_status VLReceiptPrinter::close()
{
    if (!isOpen())
        return VL_STATUS_SUCCESS;
    // Pending output must go out while the descriptor is still valid. The descriptor is closed
    // even when the flush fails, and the caller gets the flush's status.
    const vl_status status = flush();
    ::close(m_fd);
    m_fd = -1;
    return status;
}

vl_status VLReceiptPrinter::loadModel(const vell::VLString& path)
{
    struct stat info {};
    if (path.isEmpty() || ::stat(path.toUtf8().c_str(), &info) != 0 || !S_ISREG(info.st_mode))
        return VL_STATUS_SUCCESS; // no model: the maps stay as they were

    vell::VLIniFile ini;
    const vl_status loaded = ini.load(path);
    if (loaded != VL_STATUS_SUCCESS)
        return loaded;

    // Read everything first, so a bad file changes nothing.
    std::map<vell::VLString, vell::VLString> features = m_features;
    // The work starts from copies of the present maps, so a second model adds to the first: keys
    // it names are replaced, others stay.
    std::map<vell::VLString, VLReceiptPrinterCmd> commands = m_commands;
    for (const vell::VLString& key : ini.getKeys("features")) {
        const vell::VLString value = ini.getString("features", key);
        bool ok = true;
        uint32_t bits = 0;
        int32_t width = 0;
        // Only mode bits and widths are checked as numbers, and the parsed results are dropped:
        // the map keeps the text, which featureBits() and width() parse again when asked.
        if (key.startsWith("pmode_"))
            ok = readHex(value, bits);
        else if (key.endsWith("_width"))
            ok = readWidth(value, width);
        if (!ok)
            return VL_STATUS_PARSE_ERROR;
        features[key] = value;
    }
    for (const vell::VLString& key : ini.getKeys("commands")) {
        VLReceiptPrinterCmd command;
        if (!VLReceiptPrinterCmd::parse(ini.getString("commands", key), command))
            return VL_STATUS_PARSE_ERROR;
        commands[key] = command;
    }
    // No failure is returned from here on. The maps must be in place before the mask is built,
    // because command() and featureBits() read the members.
    m_features = std::move(features);
    m_commands = std::move(commands);

    m_printModeMask = 0;
    m_state &= ~kHasPrintMode;
    if (command("printmode")) {
        // An attribute joins the mask only if its mode bits are not zero: "pmode_bold" = 0x08 adds
        // kBold, while a missing or zero "pmode_italic" leaves kItalic out, to be switched by its
        // own commands.
        for (const Attribute& attribute : kLoadOrder)
            if (featureBits(vell::VLString("pmode_") + attribute.name) != 0)
                m_printModeMask |= attribute.bit;
    }
    if (m_printModeMask != 0)
        m_state |= kHasPrintMode;
    return VL_STATUS_SUCCESS;
}

// The pointer leads into m_commands, so it must not be kept across a loadModel() that replaces the
// map.
const VLReceiptPrinterCmd* VLReceiptPrinter::command(const vell::VLString& name) const
{
    const auto found = m_commands.find(name);
    return found == m_commands.end() ? nullptr : &found->second;
}

const vell::VLString* VLReceiptPrinter::feature(const vell::VLString& name) const
{
    const auto found = m_features.find(name);
    return found == m_features.end() ? nullptr : &found->second;
}

uint32_t VLReceiptPrinter::featureBits(const vell::VLString& name) const
{
    const vell::VLString* value = feature(name);
    uint32_t bits = 0;
    // Missing, unreadable and zero all give 0; a caller that must know whether the entry exists
    // asks feature().
    return value && readHex(*value, bits) ? bits : 0;
}

bool VLReceiptPrinter::write(const vell::VLString& text)
{
    const std::string bytes = text.toLocal8Bit();
    // The text is only queued here, in the local 8-bit encoding; nothing reaches the device before
    // flush().
    m_buffer.insert(m_buffer.end(), bytes.begin(), bytes.end());
    return true;
}

vl_status VLReceiptPrinter::flush()
{
    if (m_buffer.empty())
        return VL_STATUS_SUCCESS;
    if (!isOpen())
        return VL_STATUS_OPERATION_FAILED;
    size_t written = 0;
    vl_status status = VL_STATUS_SUCCESS;
    while (written < m_buffer.size()) {
        // The descriptor is non-blocking, so a write may take just part of the data; written marks
        // where the next attempt goes on.
        const ssize_t count = ::write(m_fd, m_buffer.data() + written, m_buffer.size() - written);
        if (count > 0) {
            written += static_cast<size_t>(count);
            continue;
        }
        if (count < 0 && errno == EINTR)
            continue;
        // A full queue is no error and falls through to the wait below; other errors end the loop.
        if (count < 0 && errno != EAGAIN && errno != EWOULDBLOCK) {
            status = vl_status_getSystemErrorStatus();
            break;
        }
        // The device takes no more for now (flow control, a full queue): wait, but not for
        // ever.
        pollfd writable {m_fd, POLLOUT, 0};
        // The time limit covers one stall, not the whole flush: it starts afresh each time the
        // device stops taking data, so a slow printer that keeps moving is not cut off.
        const int ready = ::poll(&writable, 1, kWriteStallTimeoutMs);
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0) {
            status = ready == 0 ? VL_STATUS_TIMEOUT : vl_status_getSystemErrorStatus();
            break;
        }
        if (writable.revents & (POLLERR | POLLHUP | POLLNVAL)) {
            status = VL_STATUS_OPERATION_FAILED;
            break;
        }
    }
    // Just the bytes that went out are removed, on failure too. If 300 of 1000 were written before
    // a time-out, the other 700 stay and the next flush starts with them, so nothing is printed
    // twice.
    m_buffer.erase(m_buffer.begin(), m_buffer.begin() + static_cast<std::ptrdiff_t>(written));
    return status;
}

bool VLReceiptPrinter::putCommand(const vell::VLString& name)
{
    const VLReceiptPrinterCmd* found = command(name);
    // False means the model has no such command; true means its bytes are queued, not that the
    // printer has them.
    if (!found)
        return false;
    m_buffer.insert(m_buffer.end(), found->data(), found->data() + found->length());
    return true;
}

bool VLReceiptPrinter::cutPaper(bool partial)
{
    const char* wanted = partial ? "partialcut" : "fullcut";
    const char* other = partial ? "fullcut" : "partialcut";
    // A model with one kind of cut uses it for both requests. The second lookup runs only if the
    // first queued nothing, so the paper is cut once.
    return putCommand(wanted) || putCommand(other);
}

bool VLReceiptPrinter::openCashDrawer()
{
    return putCommand("opencashdrawer");
}

bool VLReceiptPrinter::clear()
{
    // Without a "clear" command the printer keeps its attributes, so the state keeps them
    // too: marking them off would make the next bold(true) send nothing while bold is
    // still on, and bold(false) leave the printer bold.
    if (!putCommand("clear"))
        return false;
    m_state &= ~kAttributeBits;
    return true;
}

bool VLReceiptPrinter::setAttribute(const vell::VLString& name, uint32_t bit, bool on)
{
    const bool isOn = (m_state & bit) != 0;
    if (on == isOn)
        return true;
    // The command name is built from the attribute: "bold" gives "boldon" or "boldoff".
    const bool sent = putCommand(name + (on ? "on" : "off"));
    // The state follows the request even without the command, as the printer would after a
    // reset; the caller learns from the result that the printer did not hear it.
    if (on)
        m_state |= bit;
    else
        m_state &= ~bit;
    return sent;
}

bool VLReceiptPrinter::setFont(const vell::VLString& list)
{
    uint32_t requested = 0;
    uint32_t printModeSet = 0;
    uint32_t modeByte = 0;
    const VLReceiptPrinterCmd* printMode = command("printmode");

    for (const vell::VLString& item : list.split(",")) {
        const vell::VLString token = item.trimmed();
        if (token.equalsNoCase("standard") || token.equalsNoCase("default")) {
            requested &= ~kCondensed;
            if (printMode && feature("pmode_standard")) {
                modeByte |= featureBits("pmode_standard");
                printModeSet &= ~kCondensed;
            }
            continue;
        }
        for (const Attribute& attribute : kFontOrder) {
            if (!token.equalsNoCase(attribute.name))
                continue;
            requested |= attribute.bit;
            const vell::VLString featureName = vell::VLString("pmode_") + attribute.name;
            if (printMode && feature(featureName)) {
                // The mode bits of the listed attributes add up in one byte: with "pmode_bold"
                // 0x08 and "pmode_wide" 0x20, the list "bold,wide" gives 0x28.
                modeByte |= featureBits(featureName);
                printModeSet |= attribute.bit;
            }
        }
    }

    // Only attributes in the mask are compared, so the mode byte is queued when one of them
    // changes and not for the others.
    if (printMode && printModeSet != (m_state & m_printModeMask)) {
        m_buffer.insert(m_buffer.end(), printMode->data(), printMode->data() + printMode->length());
        m_buffer.push_back(static_cast<uint8_t>(modeByte & 0xFF));
        // Recording the new state here makes setAttribute() below find these attributes already
        // switched, so it sends no second command for them.
        m_state = printModeSet | (m_state & ~m_printModeMask);
    }

    bool allSent = true;
    // Attributes not in the list are switched off. setAttribute() stands left of the && so that it
    // still runs for the remaining attributes after one has failed.
    for (const Attribute& attribute : kFontOrder)
        allSent = setAttribute(attribute.name, attribute.bit, (requested & attribute.bit) != 0) && allSent;
    return allSent;
}

int32_t VLReceiptPrinter::width(bool condensed) const
{
    const vell::VLString* value = feature(condensed ? "condensed_width" : "standard_width");
    int32_t width = 0;
    // 0 means the width is missing or unreadable, so a caller should test for it before laying out
    // a line.
    return value && readWidth(*value, width) ? width : 0;
}

} // namespace util
