/* termios settings for the receipt printer's serial port. */
#include "serialport.h"

#include <cerrno>
#include <sys/ioctl.h>
#include <termios.h>

namespace util::internal {

namespace {

enum OpenFlag : uint32_t {
    kParityOdd = 0x10,
    kParityEven = 0x20,
    kParityMark = 0x40,
    kParitySpace = 0x80,
    kSevenDataBits = 0x100,
    kOneAndHalfStopBits = 0x800,
    kTwoStopBits = 0x1000,
    kParityCheck = 0x10000,
    kDsrOutputFlow = 0x20000,
    kCtsOutputFlow = 0x40000,
    kDtrEnabled = 0x80000,
    kXonXoffOutput = 0x100000,
    kXonXoffInput = 0x200000,
};

struct Rate {
    uint32_t baud;
    speed_t constant; // 0: no termios constant, set through termios2
};

constexpr Rate kRates[] = {
    {110, B110},     {300, B300},     {600, B600},       {1200, B1200}, {2400, B2400},
    {4800, B4800},   {9600, B9600},   {14400, 0},        {19200, B19200}, {38400, B38400},
    {56000, 0},      {57600, B57600}, {115200, B115200}, {128000, 0},   {256000, 0},
};

const Rate& rateFor(uint32_t baud)
{
    for (const Rate& rate : kRates)
        if (rate.baud == baud)
            return rate;
    return rateFor(9600);
}

} // namespace

uint32_t effectiveBaudRate(uint32_t baud)
{
    return rateFor(baud).baud;
}

vl_status configureSerialPort(int fd, uint32_t flags, uint32_t baud)
{
    termios settings {};
    if (::tcgetattr(fd, &settings) != 0)
        return vl_status_getSystemErrorStatus();

    // A receipt printer gets command bytes: no newline translation, no echo, no signals.
    ::cfmakeraw(&settings);
    settings.c_cflag |= CLOCAL | CREAD;

    settings.c_cflag &= ~(PARENB | PARODD | CMSPAR | CSIZE | CSTOPB | CRTSCTS);
    settings.c_iflag &= ~(INPCK | IXON | IXOFF);
    if (flags & kParityOdd)
        settings.c_cflag |= PARENB | PARODD;
    else if (flags & kParityEven)
        settings.c_cflag |= PARENB;
    else if (flags & kParityMark)
        settings.c_cflag |= PARENB | CMSPAR | PARODD;
    else if (flags & kParitySpace)
        settings.c_cflag |= PARENB | CMSPAR;
    settings.c_cflag |= (flags & kSevenDataBits) ? CS7 : CS8;
    // Linux knows one or two stop bits; 1.5 is what the UART sends for "two" at 5 data bits,
    // so both requests set CSTOPB.
    if (flags & (kOneAndHalfStopBits | kTwoStopBits))
        settings.c_cflag |= CSTOPB;
    if (flags & kParityCheck)
        settings.c_iflag |= INPCK;
    // Output flow by CTS is hardware handshaking; Linux has no flow control on DSR alone, so
    // that flag is accepted and has no effect.
    if (flags & kCtsOutputFlow)
        settings.c_cflag |= CRTSCTS;
    (void)kDsrOutputFlow;
    if (flags & kXonXoffOutput)
        settings.c_iflag |= IXON;
    if (flags & kXonXoffInput)
        settings.c_iflag |= IXOFF;

    const Rate& rate = rateFor(baud);
    if (rate.constant != 0) {
        ::cfsetispeed(&settings, rate.constant);
        ::cfsetospeed(&settings, rate.constant);
    }
    // As on the port's first design, the outcome of writing the settings is not a failure of
    // open: a port that refuses a setting still prints with the settings it has.
    ::tcsetattr(fd, TCSANOW, &settings);
    if (rate.constant == 0)
        setCustomBaudRate(fd, rate.baud);

    int dtr = TIOCM_DTR;
    ::ioctl(fd, (flags & kDtrEnabled) ? TIOCMBIS : TIOCMBIC, &dtr);
    return VL_STATUS_SUCCESS;
}

} // namespace util::internal
