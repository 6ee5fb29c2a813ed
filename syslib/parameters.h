#pragma once
// Program parameters in the forgiving form the uninstaller's options use:
// "/x", "--x" and "-x" alike, option names matched without regard to case.

#include <string>
#include <string_view>
#include <vector>

namespace tesk {

// The words of one command line, split as the classic runtime does: at
// characters <= 32, double quotes group and vanish, no escape character,
// and an empty word ends the list. Index 0 is the executable's full path.
class TParameters {
public:
    TParameters(std::wstring_view commandLine, std::wstring moduleFileName);

    int Count() const { return static_cast<int>(FWords.size()) - 1; }
    // A leading "--" or "/" reads as "-", once: "---x" is "--x", "/-x" is "--x".
    std::wstring ParameterAt(int index) const;
    // Words 1 on, for this splitter to read back: a word holding a character
    // <= 32 goes in double quotes. The words never hold a double quote and
    // are never empty (the split drops quotes and stops at an empty word),
    // so each comes back unchanged; neither could be carried, for lack of an
    // escape character and because an empty word would end the list.
    std::wstring JoinedParameters() const;
    int ParameterIndex(std::wstring_view name) const;
    bool ParameterGiven(std::wstring_view name) const { return ParameterIndex(name) != -1; }

private:
    std::vector<std::wstring> FWords;
};

// Words for the splitter above to read back, as JoinedParameters writes them.
std::wstring JoinParameters(const std::vector<std::wstring>& words);

// The same operations on this process's own parameters, read through the
// process boundary each time.
std::wstring ParameterAt(int index);
std::wstring JoinedParameters();
int ParameterIndex(std::wstring_view name);
bool ParameterGiven(std::wstring_view name);
int ParameterCount();

} // namespace tesk
