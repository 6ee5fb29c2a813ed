// Containment of any path in any folder, the system's spelling stood in for by the
// normalizer (which, like the system, leaves a path with the long-path prefix as it is):
// the answer agrees with a component-wise comparison of the normalized paths, nothing lies
// inside itself, and other spellings of either path give the same answer.
#include "fuzz/fuzz_paths.h"
#include "syslib/case_fold.h"
#include "syslib/path_containment.h"
#include "syslib/protected_folders.h"

namespace {

using namespace tesk;

const TPathSpelling Spelling = {
    [](const std::wstring& Path) {
        return Path.rfind(L"\\\\?\\", 0) == 0 ? Path : NormalizeAbsolutePath(Path);
    },
    [](const std::wstring& Path) { return Path; },
};

bool ReferenceInside(const std::wstring& Path, const std::wstring& Folder) {
    const std::wstring Inner = NormalizeAbsolutePath(Path), Outer = NormalizeAbsolutePath(Folder);
    if (Inner.empty() || Outer.empty())
        return false;
    return PartsWithin(Inner, Outer, true);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
    TFuzzInput In(Data, Size);
    const std::wstring Folder = TakePath(In, 8);
    // Often a path below the folder, so that the true answers are reached as well.
    const std::wstring Path = (In.Take<std::uint8_t>() & 1 ? Folder : L"") + TakePath(In, 6);
    const bool Inside = PathLiesInside(Path, Folder, Spelling);
    CheckPath(!PathLiesInside(Path, Path, Spelling), Path, "inside itself");
    CheckPath(!PathLiesInside(Folder, Folder, Spelling), Folder, "inside itself");
    CheckPath(Inside == ReferenceInside(Path, Folder), Path + L" in " + Folder,
              "disagrees with the reference");
    const std::wstring NormalPath = NormalizeAbsolutePath(Path);
    const std::wstring NormalFolder = NormalizeAbsolutePath(Folder);
    if (NormalPath.empty() || NormalFolder.empty())
        return 0;
    for (int Round = 0; Round < 3; ++Round) {
        const std::wstring OtherPath =
            Respelled(NormalPath, In.Take<std::uint8_t>(), In.Take<std::uint8_t>());
        const std::wstring OtherFolder =
            Respelled(NormalFolder, In.Take<std::uint8_t>(), In.Take<std::uint8_t>());
        CheckPath(PathLiesInside(OtherPath, OtherFolder, Spelling) == Inside,
                  OtherPath + L" in " + OtherFolder, "another spelling judged apart");
    }
    return 0;
}
