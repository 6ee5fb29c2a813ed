#pragma once
// Paths built from the fuzzer's bytes out of the pieces that matter to the
// path rules (drives, prefixes, separators, dots, names of protected folders,
// letters in other cases and scripts), now and then a raw character; and the
// other spellings of a normalized path that name the same place.

#include "fuzz/fuzz_input.h"
#include "syslib/case_fold.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

// Ends the run as a finding, showing the path it is about (as UTF-16 code units).
inline void CheckPath(bool Condition, const std::wstring& Path, const char* What) {
    if (Condition)
        return;
    std::fprintf(stderr, "broken: %s; path:", What);
    for (wchar_t C : Path)
        std::fprintf(stderr, C > 32 && C < 127 ? " %c" : " U+%04X", static_cast<unsigned>(C));
    std::fprintf(stderr, "\n");
    std::abort();
}

inline std::wstring TakePath(TFuzzInput& In, std::size_t MaxPieces = 12) {
    static const wchar_t* const Pieces[] = {
        L"C:",
        L"c:",
        L"D:",
        L"\\",
        L"/",
        L"\\\\?\\",
        L"\\\\.\\",
        L"\\??\\",
        L"UNC",
        L"unc",
        L".",
        L"..",
        L" ",
        L"Windows",
        L"WINDOWS",
        L"windows.",
        L"System32",
        L"Users",
        L"ann",
        L"bob",
        L"Bob",
        L"Program Files",
        L"Velmar",
        L"ProgramData",
        L"Microsoft",
        L"?",
        L":",
        L"*",
        L"server",
        L"share",
        L"\u03a3\u03bf\u03c6\u03af\u03b1",
        L"\u03c3\u03bf\u03c6\u03af\u03b1",
        L"\u00c4nne",
        L"\u00e4nne",
        L"$",
        L"Volume{1}",
        L"x",
        L"\"",
    };
    constexpr std::size_t Count = sizeof(Pieces) / sizeof(Pieces[0]);
    std::wstring Path;
    const std::size_t N = In.Take<std::uint8_t>() % (MaxPieces + 1);
    for (std::size_t I = 0; I < N; ++I) {
        const std::uint8_t Pick = In.Take<std::uint8_t>();
        if (Pick < 240)
            Path += Pieces[Pick % Count];
        else
            Path += static_cast<wchar_t>(In.Take<std::uint16_t>());
    }
    return Path;
}

// Another spelling of a normalized path ("X:\..." or "\\server\share..."), chosen by Kind:
// forward slashes, upper case, the long-path prefix, a "\." or "\x\.." part after a
// separator, a doubled or a trailing separator.
inline std::wstring Respelled(const std::wstring& Normalized, std::uint8_t Kind, std::size_t At) {
    std::vector<std::size_t> Seams; // separators past the root, from the one that ends it
    const bool Network = Normalized.rfind(L"\\\\", 0) == 0;
    const std::size_t RootEnd = Network ? Normalized.find(L'\\', Normalized.find(L'\\', 2) + 1) : 2;
    for (std::size_t I = RootEnd; I < Normalized.size(); ++I)
        if (Normalized[I] == L'\\')
            Seams.push_back(I);
    std::wstring S = Normalized;
    const std::size_t Seam = Seams.empty() ? std::wstring::npos : Seams[At % Seams.size()];
    switch (Kind % 7) {
    case 0:
        for (wchar_t& C : S)
            if (C == L'\\')
                C = L'/';
        return S;
    case 1:
        for (wchar_t& C : S)
            C = tesk::SimpleUpperCase(C);
        return S;
    case 2:
        return Network ? L"\\\\?\\UNC\\" + S.substr(2) : L"\\\\?\\" + S;
    case 3:
        return Seam == std::wstring::npos ? S : S.insert(Seam + 1, L".\\");
    case 4:
        return Seam == std::wstring::npos ? S : S.insert(Seam + 1, L"x\\..\\");
    case 5:
        return Seam == std::wstring::npos ? S : S.insert(Seam, L"\\");
    default:
        return S.back() == L'\\' ? S : S + L"\\";
    }
}

// The parts of a normalized path, the drive or the server and share first, compared part
// by part with letter case folded: whether Inner is Outer or lies below it (strictly below
// when Strict). The reference the path rules are held against.
inline std::vector<std::wstring> PathParts(const std::wstring& Normalized) {
    std::vector<std::wstring> Result;
    std::wstring Part;
    for (wchar_t C : Normalized + L"\\") {
        if (C != L'\\') {
            Part += C;
        } else if (!Part.empty()) {
            Result.push_back(Part);
            Part.clear();
        }
    }
    return Result;
}

inline bool PartsWithin(const std::wstring& Inner, const std::wstring& Outer, bool Strict) {
    const std::vector<std::wstring> In = PathParts(Inner), Out = PathParts(Outer);
    if (In.size() < Out.size() + (Strict ? 1 : 0))
        return false;
    for (std::size_t I = 0; I < Out.size(); ++I)
        if (!tesk::EqualIgnoringCase(In[I], Out[I]))
            return false;
    return true;
}
