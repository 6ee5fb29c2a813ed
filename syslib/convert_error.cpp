/*
 * Keeps each message in two forms, narrow for what() and wide for Message(), converting whichever
 * was not given.
 */
#include "syslib/convert_error.h"

#include "syslib/utf8.h"

namespace tesk {

EConvertError::EConvertError(const std::wstring& text)
    : std::runtime_error(Narrow(text)), FMessage(text) {}

EConvertError::EConvertError(const std::string& text)
    : std::runtime_error(text), FMessage(Widen(text)) {}

} // namespace tesk
