#pragma once

#include <windows.h>

namespace platform {

// Whether a font family of that name is installed (asked once per name).
bool FontInstalled(const wchar_t* Name);

// Whether that name brings its own face, not a substitute standing in for it (known only
// for the faces the program is laid out in; others count as themselves when installed).
bool FontIsItself(const wchar_t* Name);

// The program's faces are sized by cell height, which means a smaller character in them than
// in the usual stand-ins. Where such a face is missing, the font asks for the character size
// and weight it would have had, so texts laid out for it still fit.
void UseStandInMetrics(LOGFONTW& Font);

} // namespace platform
