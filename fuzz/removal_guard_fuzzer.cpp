// The removal guard over a fixed machine, with any folder: an allowed folder is a local
// absolute path, no drive root, neither inside nor above the Windows folder, a profile or
// another protected tree, nor above a protected folder; every spelling of the same place
// gets the same answer; normalizing is idempotent and keeps the kind of path.
#include "fuzz/fuzz_paths.h"
#include "syslib/case_fold.h"
#include "syslib/protected_folders.h"

namespace {

using namespace tesk;

const TProtectedLocations& Machine() {
    static const TProtectedLocations Locations = {
        {L"C:\\Program Files", L"C:\\Users", L"C:\\Users\\ann", L"C:\\Users\\ann\\AppData\\Roaming",
         L"C:\\ProgramData", L"\\\\server\\share\\Velmar", L"C:\\Users\\\u00c4nne"},
        {{L"C:\\Windows", L"the Windows folder"},
         {L"C:\\ProgramData\\Microsoft", L"Windows' shared data folder"},
         {L"C:\\Users\\bob", L"another user's profile"},
         {L"c:\\users\\\u03c3\u03bf\u03c6\u03af\u03b1", L"another user's profile"}},
    };
    return Locations;
}

const TRemovalGuard& Guard() {
    static const TRemovalGuard Instance(Machine());
    return Instance;
}

void CheckAllowed(const std::wstring& Folder) {
    CheckPath(ClassifyPath(Folder) == TPathKind::Local, Folder, "allowed but not local");
    const std::wstring Normalized = NormalizeAbsolutePath(Folder);
    CheckPath(!Normalized.empty() && !IsRootPath(Normalized), Folder, "allowed root");
    for (const TProtectedTree& Tree : Machine().Trees) {
        const std::wstring Protected = NormalizeAbsolutePath(Tree.Path);
        CheckPath(!PartsWithin(Normalized, Protected, false) &&
                      !PartsWithin(Protected, Normalized, false),
                  Folder, "allowed in or above a protected tree");
    }
    for (const std::wstring& Each : Machine().Folders) {
        const std::wstring Protected = NormalizeAbsolutePath(Each);
        CheckPath(Protected.empty() || !PartsWithin(Protected, Normalized, false), Folder,
                  "allowed above a protected folder");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
    TFuzzInput In(Data, Size);
    const std::wstring Folder = TakePath(In);
    const std::wstring Normalized = NormalizeAbsolutePath(Folder);
    const bool Allowed = Guard().Refusal(Folder).empty();
    if (Allowed)
        CheckAllowed(Folder);
    CheckPath(Guard().Refusal(Folder) == FolderRemovalRefusal(Folder, Machine()), Folder,
              "the guard and the one-off check differ");
    if (Normalized.empty())
        return 0;
    // The normalized form is a fixed point of the same kind, and it and every other
    // spelling of the place are judged alike.
    CheckPath(NormalizeAbsolutePath(Normalized) == Normalized, Folder, "normalizing twice");
    CheckPath(ClassifyPath(Normalized) == ClassifyPath(Folder), Folder, "the kind changes");
    CheckPath(Guard().Refusal(Normalized).empty() == Allowed, Folder, "normalized judged apart");
    for (int Round = 0; Round < 3; ++Round) {
        const std::uint8_t Kind = In.Take<std::uint8_t>();
        const std::wstring Other = Respelled(Normalized, Kind, In.Take<std::uint8_t>());
        const std::wstring Again = NormalizeAbsolutePath(Other);
        CheckPath(Again.size() == Normalized.size() && EqualIgnoringCase(Again, Normalized), Other,
                  "another spelling normalizes elsewhere");
        CheckPath(Guard().Refusal(Other).empty() == Allowed, Other,
                  "another spelling judged apart");
    }
    return 0;
}
