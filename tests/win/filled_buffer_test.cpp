#include "syslib/filled_buffer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

using tesk::FilledBuffer;

// A call in the system's manner for a text of the given length. Cutting: it
// fills what fits and returns the size given; otherwise it returns the size
// needed, terminator included. Growing: the text gets longer on every call.
struct TFakeCall {
    size_t Length;
    bool Cutting = false;
    bool Growing = false;
    int Calls = 0;

    DWORD operator()(wchar_t* buffer, DWORD size) {
        ++Calls;
        if (Growing)
            Length = Length * 2 + 1;
        const std::wstring text = Text();
        if (text.size() < size) {
            std::copy(text.begin(), text.end(), buffer);
            buffer[text.size()] = L'\0';
            return static_cast<DWORD>(text.size());
        }
        if (!Cutting)
            return static_cast<DWORD>(text.size() + 1);
        std::copy(text.begin(), text.begin() + size, buffer);
        return size;
    }
    std::wstring Text() const {
        std::wstring text(Length, L'x');
        for (size_t i = 0; i < Length; i += 7)
            text[i] = static_cast<wchar_t>(L'a' + i % 26);
        return text;
    }
};

TEST(FilledBuffer, GrowsUntilTheWholeTextFitsWhateverTheCallSays) {
    for (const size_t length : {5, 260, 261, 5000, 32767}) {
        for (const bool cutting : {false, true}) {
            TFakeCall call{length, cutting};
            EXPECT_EQ(FilledBuffer(std::ref(call)), call.Text())
                << length << (cutting ? " cut" : " sized");
        }
    }
}

TEST(FilledBuffer, GivesNothingForAFailureOrANeedWithoutEnd) {
    EXPECT_EQ(FilledBuffer([](wchar_t*, DWORD) -> DWORD { return 0; }), L"");
    TFakeCall growing{300, false, true};
    EXPECT_EQ(FilledBuffer(std::ref(growing)), L"");
    EXPECT_LT(growing.Calls, 20);
    TFakeCall endless{100000, true};
    EXPECT_EQ(FilledBuffer(std::ref(endless)), L"");
}

} // namespace
