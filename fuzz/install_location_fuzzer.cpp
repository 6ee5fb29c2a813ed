// An uninstall record's location from any value: cleaning removes exactly one pair of
// surrounding quotes and expands only the expandable kind; a location without a fault is
// an absolute path below its root with an own name, and one with a fault (other than its
// length) is refused by the removal guard as well.
#include "fuzz/fuzz_paths.h"
#include "syslib/install_location.h"
#include "syslib/protected_folders.h"

namespace {

using namespace tesk;

// A fixed table rather than the process's own variables, so an input gives the same result on
// every machine. The values are a plain folder, a folder with its own quotes, a value that refers
// to another variable, and a share in long-path form; other names read as empty.
std::wstring Environment(const std::wstring& Name) {
    if (Name == L"A")
        return L"C:\\Apps";
    if (Name == L"Q")
        return L"\"C:\\Apps\"";
    if (Name == L"P")
        return L"%A%";
    if (Name == L"S")
        return L"\\\\?\\UNC\\server\\share";
    return L"";
}

// Start and end are drawn apart, so quotes and percent signs come paired, lone or mixed: a quote
// at both ends gives a quoted value, a quote at one end an unpaired one, and a percent sign at
// both ends makes the middle a variable name.
std::wstring TakeValue(TFuzzInput& In) {
    static const wchar_t* const Starts[] = {L"", L"\"", L"%A%", L"%Q%", L"%P%", L"%S%", L"%"};
    static const wchar_t* const Ends[] = {L"", L"\"", L"%", L"\\%A%", L"\\"};
    const std::wstring Start = Starts[In.Take<std::uint8_t>() % 7];
    const std::wstring Middle = TakePath(In);
    return Start + Middle + Ends[In.Take<std::uint8_t>() % 5];
}

// Without the length test a lone quote would count as its own partner. Only the outer pair goes:
// ""x"" becomes "x".
std::wstring Unquoted(const std::wstring& Text) {
    if (Text.size() >= 2 && Text.front() == L'"' && Text.back() == L'"')
        return Text.substr(1, Text.size() - 2);
    return Text;
}

bool EndsWith(const std::wstring& Text, const std::wstring& End) {
    return Text.size() >= End.size() &&
           Text.compare(Text.size() - End.size(), End.size(), End) == 0;
}

void CheckFaultFree(const std::wstring& Location) {
    const TPathKind Kind = ClassifyPath(Location);
    CheckPath(Kind == TPathKind::Local || Kind == TPathKind::Network, Location, "kind");
    const std::wstring Normalized = NormalizeAbsolutePath(Location);
    CheckPath(!Normalized.empty() && !IsRootPath(Normalized), Location, "root or no spelling");
    const std::wstring Name = FolderOwnName(Location);
    CheckPath(!Name.empty() && Name.find_first_of(L"\\/") == std::wstring::npos &&
                  Name.back() != L'.' && Name.back() != L' ',
              Location, "own name");
    // The separator is part of the comparison, so for C:\Apps the name Apps passes and ps does
    // not.
    CheckPath(EndsWith(Normalized, L"\\" + Name), Location, "own name is not the last part");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
    TFuzzInput In(Data, Size);
    const std::wstring Value = TakeValue(In);
    const std::wstring Plain = CleanInstallLocation(Value, false, Environment);
    CheckPath(Plain == Unquoted(Value), Value, "plain cleaning");
    // With no percent sign there is nothing to expand, so both kinds must clean alike.
    if (Value.find(L'%') == std::wstring::npos)
        CheckPath(CleanInstallLocation(Value, true, Environment) == Plain, Value, "expanded");
    for (const std::wstring& Location : {Plain, CleanInstallLocation(Value, true, Environment)}) {
        const std::wstring Fault = InstallLocationFault(Location);
        if (Location.empty())
            CheckPath(Fault.empty(), Location, "empty location has a fault");
        else if (Fault.empty())
            CheckFaultFree(Location);
        else
            CheckPath(!FolderRemovalRefusal(Location, {}).empty(), Location,
                      "a fault the guard lets through");
    }
    const std::wstring File = TakePath(In, 2);
    const std::wstring Joined = PathInFolder(Plain, File);
    // Tested first because back() on an empty string is undefined. No folder must give no path,
    // not the bare file name.
    if (Plain.empty()) {
        CheckPath(Joined.empty(), Plain, "a file in no folder");
    } else {
        const bool Separated = Plain.back() == L'\\' || Plain.back() == L'/';
        CheckPath(Joined == Plain + (Separated ? L"" : L"\\") + File, Plain, "file in folder");
    }
    return 0;
}
