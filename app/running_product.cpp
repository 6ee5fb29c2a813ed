#include "app/running_product.h"

#include "syslib/files.h"
#include "syslib/protected_folders.h"

#include <algorithm>
#include <cwchar>

namespace uninstaller {

namespace {

bool IsProductProcess(const tesk::TProcess& process, const std::wstring& name,
                      const std::wstring& installPath) {
    if (_wcsicmp(process.Module.c_str(), name.c_str()) != 0)
        return false;
    // A program of the same name elsewhere is not ours.
    const std::wstring path = tesk::NormalizeAbsolutePath(process.FileName);
    const std::wstring folder = tesk::NormalizeAbsolutePath(installPath);
    return path.empty() || folder.empty() || tesk::PathIsWithin(path, folder);
}

} // namespace

std::wstring ProductExecutableName(const TAppInfo& info) {
    const std::wstring& path = info.ExeLocation;
    const std::size_t separator = path.find_last_of(L"\\/:");
    return separator == std::wstring::npos ? path : path.substr(separator + 1);
}

std::vector<tesk::TProcess> RunningProductCopies(const TAppInfo& info) {
    std::vector<tesk::TProcess> copies;
    if (!tesk::FileExists(info.ExeLocation))
        return copies;
    const std::wstring name = ProductExecutableName(info);
    if (name.empty())
        return copies;
    for (const tesk::TProcess& process : tesk::GetProcessList())
        if (IsProductProcess(process, name, info.InstallPath))
            copies.push_back(process);
    return copies;
}

TStepOutcome RunningProductRefusal(const TAppInfo& info,
                                   const std::vector<tesk::TProcess>& copies) {
    if (copies.empty())
        return TStepOutcome::Ok();
    std::vector<int> ids;
    for (const tesk::TProcess& copy : copies)
        ids.push_back(copy.PID);
    std::sort(ids.begin(), ids.end());
    std::wstring listed;
    for (int id : ids)
        listed += (listed.empty() ? L"" : L", ") + std::to_wstring(id);
    return TStepOutcome::Refused(tesk::QuotedPath(info.ExeLocation) + L" is running (" +
                                 (ids.size() == 1 ? L"process " : L"processes ") + listed +
                                 L"): close it and try again. Nothing was removed.");
}

} // namespace uninstaller
