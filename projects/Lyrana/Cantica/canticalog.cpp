// The library's log, made on first use.
#include <Cantica/canticalog.h>

namespace cantica {

vell::VLLog& canticaLog()
{
    static vell::VLLog log("Cantica");
    return log;
}

} // namespace cantica
