#include "syslib/processes.h"

#include <shlobj.h>
#include <windows.h>

namespace tesk {

bool IsAdministrator() {
    return IsUserAnAdmin() != FALSE;
}

} // namespace tesk
