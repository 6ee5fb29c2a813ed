// The command-line splitter: any words it can give (never empty, no double quote), joined
// and split again, come back as they were; and so does whatever it made of any line.
#include "fuzz/fuzz_input.h"
#include "syslib/parameters.h"

#include <cstdlib>
#include <string>
#include <vector>

namespace {

using tesk::TParameters;

void Check(bool Condition) {
    if (!Condition)
        std::abort();
}

// Characters where the splitter decides something, and a raw one now and then.
wchar_t TakeChar(TFuzzInput& In) {
    static const wchar_t Special[] = {L' ', L'\t', L'\n', L'\0',   L'\x1F', L'"',    L'/',
                                      L'-', L'a',  L'Z',  L'\x21', L'\x7F', L'\xA0', L'\\'};
    const std::uint8_t Pick = In.Take<std::uint8_t>();
    if (Pick < 224)
        return Special[Pick % (sizeof(Special) / sizeof(Special[0]))];
    return static_cast<wchar_t>(In.Take<std::uint16_t>());
}

void CheckRoundTrip(const TParameters& Original) {
    const TParameters Copy(L"u.exe " + Original.JoinedParameters(), L"C:\\u.exe");
    Check(Copy.Count() == Original.Count());
    for (int I = 1; I <= Copy.Count(); ++I)
        Check(Copy.ParameterAt(I) == Original.ParameterAt(I));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
    TFuzzInput In(Data, Size);
    // Words as the splitter can give them, each written in quotes.
    std::vector<std::wstring> Words(In.Take<std::uint8_t>() % 6);
    std::wstring Line = L"u.exe";
    for (std::wstring& Word : Words) {
        const std::size_t Length = 1 + In.Take<std::uint8_t>() % 6;
        while (Word.size() < Length) {
            const wchar_t C = TakeChar(In);
            if (C != L'"')
                Word += C;
        }
        Line += L" \"" + Word + L"\"";
    }
    const TParameters Given(Line, L"C:\\u.exe");
    Check(Given.Count() == static_cast<int>(Words.size()));
    for (int I = 1; I <= Given.Count(); ++I) {
        const std::wstring& Word = Words[I - 1];
        Check(Given.ParameterAt(I) == (Word[0] == L'/' ? L"-" + Word.substr(1) : Word));
    }
    CheckRoundTrip(Given);
    // Any line at all.
    std::wstring Raw;
    for (std::size_t Length = In.Take<std::uint8_t>() % 40; Raw.size() < Length;)
        Raw += TakeChar(In);
    CheckRoundTrip(TParameters(Raw, L"C:\\u.exe"));
    return 0;
}
