#include "syslib/processes.h"

#include <windows.h>
#include <shlobj.h>

namespace tesk {

bool IsAdministrator() {
    return IsUserAnAdmin() != FALSE;
}

} // namespace tesk
