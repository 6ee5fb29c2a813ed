#include "syslib/parameters.h"

#include "syslib/process_boundary.h"

#include <algorithm>

namespace tesk {

namespace {

bool IsSeparator(wchar_t c) {
    return c <= L' ';
}

// Reads the next word from text[pos...]; returns false when it is empty.
bool NextWord(std::wstring_view text, size_t& pos, std::wstring& word) {
    word.clear();
    while (pos < text.size() && IsSeparator(text[pos]))
        ++pos;
    // Quotes may open in the middle of a word: a"b c"d is the one word "ab cd". An unclosed quote
    // runs to the end of the text, and a bare pair gives an empty word, which ends the list.
    bool quoted = false;
    while (pos < text.size() && (quoted || !IsSeparator(text[pos]))) {
        if (text[pos] == L'"')
            quoted = !quoted;
        else
            word += text[pos];
        ++pos;
    }
    return !word.empty();
}

wchar_t AsciiLower(wchar_t c) {
    return (c >= L'A' && c <= L'Z') ? wchar_t(c + (L'a' - L'A')) : c;
}

} // namespace

TParameters::TParameters(std::wstring_view commandLine, std::wstring moduleFileName) {
    FWords.push_back(std::move(moduleFileName));
    size_t pos = 0;
    std::wstring word;
    // Read only to move past it; index 0 already holds the module's path.
    NextWord(commandLine, pos, word); // the program's own name
    while (NextWord(commandLine, pos, word))
        FWords.push_back(word);
}

std::wstring TParameters::ParameterAt(int index) const {
    if (index < 0 || index >= static_cast<int>(FWords.size()))
        return {};
    std::wstring result = FWords[index];
    // "--x" is how many tools write an option; taken for "-x", a script
    // that writes it never waits on a window it did not ask for.
    if (result.rfind(L"--", 0) == 0)
        result.erase(0, 1);
    else if (!result.empty() && result[0] == L'/')
        result[0] = L'-';
    return result;
}

std::wstring JoinParameters(const std::vector<std::wstring>& words) {
    std::wstring result;
    for (const std::wstring& word : words) {
        if (!result.empty())
            result += L' ';
        if (std::any_of(word.begin(), word.end(), IsSeparator))
            result += L'"' + word + L'"';
        else
            result += word;
    }
    return result;
}

std::wstring TParameters::JoinedParameters() const {
    std::vector<std::wstring> words;
    for (int i = 1; i <= Count(); ++i)
        words.push_back(ParameterAt(i));
    return JoinParameters(words);
}

// The name is given without its dash and in lower case, since only the parameter's side is
// lowered. The first match wins, a lone "-" is skipped, and index 0 is not searched.
int TParameters::ParameterIndex(std::wstring_view name) const {
    for (int i = 1; i <= Count(); ++i) {
        std::wstring p = ParameterAt(i);
        if (p.size() < 2 || p[0] != L'-')
            continue;
        std::wstring rest = p.substr(1);
        for (wchar_t& c : rest)
            c = AsciiLower(c);
        if (rest == name)
            return i;
    }
    return -1;
}

namespace {
TParameters ProcessParameters() {
    TProcessBoundary& boundary = ProcessBoundary();
    return TParameters(boundary.CommandLine(), boundary.ModuleFileName());
}
} // namespace

std::wstring ParameterAt(int index) {
    return ProcessParameters().ParameterAt(index);
}
std::wstring JoinedParameters() {
    return ProcessParameters().JoinedParameters();
}
int ParameterIndex(std::wstring_view name) {
    return ProcessParameters().ParameterIndex(name);
}
bool ParameterGiven(std::wstring_view name) {
    return ProcessParameters().ParameterGiven(name);
}
int ParameterCount() {
    return ProcessParameters().Count();
}

} // namespace tesk
