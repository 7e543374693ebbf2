/* Arbitrary serial rates through the kernel's termios2 interface (BOTHER). */
#include <asm/termbits.h>
#include <cerrno>
#include <cstdint>
#include <sys/ioctl.h>

namespace util::internal {

int setCustomBaudRate(int fd, uint32_t baud)
{
    struct termios2 settings {};
    if (::ioctl(fd, TCGETS2, &settings) != 0)
        return errno;
    settings.c_cflag &= ~(CBAUD | (CBAUD << IBSHIFT));
    settings.c_cflag |= BOTHER | (BOTHER << IBSHIFT);
    settings.c_ispeed = baud;
    settings.c_ospeed = baud;
    return ::ioctl(fd, TCSETS2, &settings) != 0 ? errno : 0;
}

} // namespace util::internal
