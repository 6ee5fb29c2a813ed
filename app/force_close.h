#pragma once
// The -force-close option of a silent run: running copies of the product are
// asked to close, then ended, before the removal touches anything.

#include <string>

namespace uninstaller {

bool ForceCloseRequested();

// Ends every running copy of the product, each announced with its process id;
// "" once none runs, else why the removal must not start.
std::wstring CloseRunningProduct();

} // namespace uninstaller
