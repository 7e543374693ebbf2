/* Line settings of a serial port from the receipt printer's open flags. Private. */
#ifndef HEARTH_INTERNAL_SERIALPORT_H
#define HEARTH_INTERNAL_SERIALPORT_H

#include <Basalt/vl_status.h>

#include <cstdint>

namespace util::internal {

/* The rate used for `baud`: the value itself when it is one of the rates a printer port
 * offers (110 ... 256000), else 9600. */
uint32_t effectiveBaudRate(uint32_t baud);

/* Puts the port into raw mode (bytes pass unchanged) and applies rate, parity, data bits,
 * stop bits, flow control and DTR from the flags. Returns the errno status when the settings
 * cannot be read; the port is then left as it was. */
vl_status configureSerialPort(int fd, uint32_t flags, uint32_t baud);

/* Sets a rate that has no Bxxx constant (14400, 56000, 128000, 256000); in its own file
 * because the kernel's termios2 header cannot share a file with <termios.h>. */
int setCustomBaudRate(int fd, uint32_t baud);

} // namespace util::internal

#endif
