#include "syslib/filled_buffer.h"

// In the portable library, so that portable units with a Windows part can use it too.
#ifdef _WIN32
#include <algorithm>

namespace tesk {

std::wstring FilledBuffer(const std::function<DWORD(wchar_t* buffer, DWORD size)>& call) {
    std::wstring buffer(MAX_PATH + 1, L'\0');
    for (;;) {
        const DWORD length = call(buffer.data(), static_cast<DWORD>(buffer.size()));
        if (length == 0 || length > FilledBufferLimit)
            return {};
        if (length < buffer.size()) {
            buffer.resize(length);
            return buffer;
        }
        // Doubled at least, for the calls that only say the text was cut short.
        buffer.resize(std::max<size_t>(size_t(length) + 1, buffer.size() * 2));
    }
}

} // namespace tesk
#endif
