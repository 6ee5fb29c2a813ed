#pragma once
// The error of a conversion that cannot be made: text that is no number, a
// property value of the wrong kind, an object that cannot take another.

#include <stdexcept>
#include <string>

namespace tesk {

class EConvertError : public std::runtime_error {
public:
    explicit EConvertError(const std::wstring& text);
    // UTF-8, as the texts of our own code are.
    explicit EConvertError(const std::string& text);
    explicit EConvertError(const char* text) : EConvertError(std::string(text)) {}
    const std::wstring& Message() const { return FMessage; }

private:
    std::wstring FMessage;
};

} // namespace tesk
