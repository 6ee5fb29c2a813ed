#include "app/uninstall_steps.h"

#include "app/run_log.h"
#include "app/running_product.h"
#include "syslib/app_registration.h"
#include "syslib/files.h"
#include "syslib/folder_delete.h"
#include "syslib/folder_guard.h"
#include "syslib/install_location.h"
#include "syslib/parameters.h"
#include "syslib/path_containment.h"
#include "syslib/paths.h"
#include "syslib/registry.h"
#include "syslib/utf8.h"
#include "syslib/win_handles.h"

#include <windows.h>

#include <exception>
#include <iterator>
#include <stdexcept>
#include <vector>

namespace uninstaller {

namespace {

constexpr int RetryPasses = 6;
constexpr DWORD RetryPause = 500;

// Anything at all still at the path: a folder that stays, even emptied, is not removed.
bool Remains(const std::wstring& path) {
    return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

std::wstring LastErrorText() {
    return tesk::SystemErrorText(static_cast<long>(GetLastError()));
}

// A guard that knows every folder that must stay cannot exist, so the folder
// must also show it is the product's: its executable, or the product's name.
bool HoldsProduct(const std::wstring& folder) {
    if (tesk::SameName(tesk::FolderOwnName(folder), ProductName))
        return true;
    const DWORD attributes =
        GetFileAttributesW(tesk::PathInFolder(folder, ProductExecutable).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES &&
           !(attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT));
}

// Refused when the removal may touch nothing at all. Folders that do not exist
// are nothing to remove, so only their form is judged.
TStepOutcome RemovalRefusal(const TAppInfo& info) {
    const std::wstring& install = info.InstallPath;
    const std::wstring fault = tesk::InstallLocationFault(install);
    if (!fault.empty())
        return TStepOutcome::Refused(L"The install location " + tesk::QuotedPath(install) + L" " +
                                     fault + L": nothing was removed.");
    // A network or device path may merely look absent from here: its form is
    // judged whether or not a folder shows.
    if (!install.empty()) {
        const std::wstring refusal = tesk::FolderRemovalRefusal(install);
        if (!refusal.empty())
            return TStepOutcome::Refused(refusal + L" Nothing was removed.");
    }
    if (tesk::FolderExists(install) && !HoldsProduct(install))
        return TStepOutcome::Refused(L"The install folder " + tesk::QuotedPath(install) +
                                     L" does not hold " + ProductName + L": nothing was removed.");
    if (info.RemoveProgramData && tesk::FolderExists(info.AppDataPath)) {
        const std::wstring refusal = tesk::FolderRemovalRefusal(info.AppDataPath);
        if (!refusal.empty())
            return TStepOutcome::Refused(refusal + L" Nothing was removed.");
    }
    // A running program keeps its executable, and the delete would take
    // everything around it.
    return RunningProductRefusal(info, RunningProductCopies(info));
}

// A read-only file refuses its deletion, so the attribute goes first; it comes
// back when the file stays all the same. A link in the file's place goes as
// the link. False with the system's error when the file stays.
bool DeleteShortcut(const std::wstring& path) {
    const tesk::TFileHandle file(
        CreateFileW(path.c_str(), DELETE | FILE_READ_ATTRIBUTES | FILE_WRITE_ATTRIBUTES,
                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                    FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    FILE_BASIC_INFO found{};
    if (!file || !GetFileInformationByHandleEx(file.Get(), FileBasicInfo, &found, sizeof(found)))
        return false;
    // Zero times leave the times as they are; only these attributes can be set.
    FILE_BASIC_INFO attributes{};
    attributes.FileAttributes =
        found.FileAttributes &
        (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
         FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_TEMPORARY | FILE_ATTRIBUTE_OFFLINE |
         FILE_ATTRIBUTE_NOT_CONTENT_INDEXED);
    const bool readOnly = attributes.FileAttributes & FILE_ATTRIBUTE_READONLY;
    if (readOnly) {
        FILE_BASIC_INFO writable = attributes;
        writable.FileAttributes &= ~DWORD(FILE_ATTRIBUTE_READONLY);
        if (writable.FileAttributes == 0)
            writable.FileAttributes = FILE_ATTRIBUTE_NORMAL;
        if (!SetFileInformationByHandle(file.Get(), FileBasicInfo, &writable, sizeof(writable)))
            return false;
    }
    FILE_DISPOSITION_INFO disposition{TRUE};
    if (SetFileInformationByHandle(file.Get(), FileDispositionInfo, &disposition,
                                   sizeof(disposition)))
        return true;
    const DWORD error = GetLastError();
    if (readOnly)
        SetFileInformationByHandle(file.Get(), FileBasicInfo, &attributes, sizeof(attributes));
    SetLastError(error);
    return false;
}

TStepOutcome RemoveShortcutAndIdentity(const TAppInfo& info) {
    const std::wstring desktop = tesk::GetUserShellFolder(tesk::ufDesktop);
    // Without a desktop folder the name alone would point at the current drive's root.
    if (!desktop.empty()) {
        const std::wstring shortcut = desktop + L"\\" + info.AppName + L".lnk";
        if (tesk::FileExists(shortcut) && !DeleteShortcut(shortcut))
            return TStepOutcome::Failed(L"The desktop shortcut " + tesk::QuotedPath(shortcut) +
                                        L" could not be deleted: " + LastErrorText());
    }
    if (!info.AppModelID.empty() && info.AppModelUninstallUnregister) {
        try {
            tesk::TAppRegistration registration;
            registration.SetAppUserModelID(info.AppModelID);
            registration.SetAppName(info.AppName);
            if (info.UserInstall)
                registration.UnRegisterApp(false);
            else
                registration.UnRegisterAll();
        } catch (const std::exception& error) {
            return TStepOutcome::Failed(L"The application identity \"" + info.AppModelID +
                                        L"\" could not be unregistered: " +
                                        tesk::Widen(error.what()));
        }
    }
    return TStepOutcome::Ok();
}

// The folder above the data folder, removed with it when nothing else is in it.
constexpr wchar_t CompanyDataFolder[] = L"Velmar Software";

// The executable of the uninstaller in the install folder, by name; "" when
// none is known. The one that handed over to this copy names itself; only a
// file directly in the install folder counts.
std::wstring OwnExecutableInInstallFolder(const std::wstring& installPath) {
    for (const std::wstring& candidate :
         {tesk::EnvironmentValue(UninstallerOriginVariable), tesk::ParameterAt(0)}) {
        const size_t slash = candidate.find_last_of(L"\\/");
        if (slash == std::wstring::npos || slash + 1 == candidate.size())
            continue;
        if (tesk::PathLiesInside(candidate, installPath) &&
            !tesk::PathLiesInside(candidate.substr(0, slash), installPath))
            return candidate.substr(slash + 1);
    }
    return {};
}

// Once the data folder is gone, the company's folder above it goes too when
// that was its last entry.
void RemoveEmptyCompanyFolder(std::wstring data) {
    while (!data.empty() && (data.back() == L'\\' || data.back() == L'/'))
        data.pop_back();
    const size_t slash = data.find_last_of(L"\\/");
    if (slash == std::wstring::npos)
        return;
    const std::wstring company = data.substr(0, slash);
    if (tesk::SameName(tesk::FolderOwnName(company), CompanyDataFolder) &&
        tesk::FolderRemovalRefusal(company).empty())
        tesk::RemoveEmptyFolder(company);
}

bool Cancelled(const TStepControl& control) {
    return control.Cancel && control.Cancel->load();
}

TStepOutcome Stopped(const std::wstring& folder) {
    return TStepOutcome::Failed(L"The removal was stopped: files remain in " +
                                tesk::QuotedPath(folder) + L".");
}

TStepOutcome RemoveFolders(const TAppInfo& info, const TStepControl& control) {
    if (!info.RemoveProgramData)
        Log(L"The data folder is kept (-keep-app-data)");
    // A location that names a file or nothing is skipped: there is no folder to remove.
    std::vector<std::wstring> folders;
    if (tesk::FolderExists(info.InstallPath))
        folders.push_back(info.InstallPath);
    const bool data = info.RemoveProgramData && tesk::FolderExists(info.AppDataPath);
    if (data)
        folders.push_back(info.AppDataPath);
    // Without these the folder no longer shows it is the product's, and the
    // record's uninstaller could not run again: they go only with the rest.
    std::vector<std::wstring> lastFiles{ProductExecutable};
    const std::wstring own = OwnExecutableInInstallFolder(info.InstallPath);
    if (!own.empty())
        lastFiles.push_back(own);
    std::size_t counted = 0;
    if (control.Progress)
        for (const std::wstring& folder : folders)
            counted += tesk::CountFolderFiles(folder);
    std::size_t removedBefore = 0; // by the deletes done
    std::atomic<std::size_t> removedNow{0};
    tesk::TFolderDeleteControl deleteControl;
    deleteControl.Cancel = control.Cancel;
    if (control.Progress)
        deleteControl.Progress = [&](std::size_t removed) {
            // The delete's last report, its total, comes after all others.
            removedNow.store(removed);
            control.Progress(removedBefore + removed, counted);
        };

    // A file may be in use only for a moment: the uninstaller that handed over
    // to this copy ends half a second after starting it, and until then its
    // executable in the install folder cannot be deleted. So what is left gets
    // a few more passes before it counts.
    for (int pass = 0;; ++pass) {
        std::wstring failure;
        std::vector<tesk::TLeftItem> left;
        std::size_t leftCount = 0;
        for (const std::wstring& folder : folders) {
            tesk::TFolderDeleteResult result;
            if (Cancelled(control))
                return Stopped(folder);
            if (tesk::FolderExists(folder)) {
                try {
                    result = tesk::DeleteFolderTree(
                        folder,
                        folder == info.InstallPath ? lastFiles : std::vector<std::wstring>(),
                        deleteControl);
                } catch (const std::exception& error) {
                    return TStepOutcome::Failed(L"The folder " + tesk::QuotedPath(folder) +
                                                L" could not be deleted: " +
                                                tesk::Widen(error.what()));
                }
                if (result.Cancelled)
                    return Stopped(folder);
                removedBefore += removedNow.exchange(0);
            }
            left.insert(left.end(), result.Left.begin(), result.Left.end());
            leftCount += result.LeftCount;
            if (!failure.empty() || !Remains(folder))
                continue;
            failure = result.Left.empty() ? L"Files remain in " + tesk::QuotedPath(folder) + L"."
                                          : tesk::LeftItemText(result.Left.front());
        }
        if (data && !Remains(info.AppDataPath))
            RemoveEmptyCompanyFolder(info.AppDataPath);
        if (failure.empty())
            return TStepOutcome::Ok();
        if (pass == RetryPasses) {
            LogLeftItems(left, leftCount);
            return TStepOutcome::Failed(failure);
        }
        Sleep(RetryPause);
    }
}

// The record as the registry layer names it, with the hive's canonical name.
std::wstring RecordLocation(const TAppInfo& info) {
    const HKEY hive = tesk::TWinRegistry::StringToHive(info.RegistryHIVE, HKEY_CURRENT_USER);
    return tesk::TWinRegistry::HiveToString(hive) + L"\\" + info.RegistryRecord;
}

TStepOutcome RecordNotDeleted(const TAppInfo& info, const std::wstring& why) {
    return TStepOutcome::Failed(L"The uninstall record \"" + RecordLocation(info) +
                                L"\" could not be deleted: " + why);
}

// Every refusal is decided here, before the first thing is deleted. A shortcut
// or identity that cannot be removed fails the step, not the run.
TStepOutcome ShortcutAndIdentityStep(const TAppInfo& info, const TStepControl&) {
    TStepOutcome refusal = RemovalRefusal(info);
    LogGuardVerdict(refusal.Reason);
    if (!refusal.Succeeded())
        return refusal;
    return RemoveShortcutAndIdentity(info);
}

// Judged again: the folders may have changed since the first step.
TStepOutcome FoldersStep(const TAppInfo& info, const TStepControl& control) {
    TStepOutcome refusal = RemovalRefusal(info);
    LogGuardVerdict(refusal.Reason);
    if (!refusal.Succeeded())
        return refusal;
    return RemoveFolders(info, control);
}

TStepOutcome RecordStep(const TAppInfo& info, const TStepControl&) {
    return DeleteUninstallRecord(info);
}

using TStepRoutine = TStepOutcome (*)(const TAppInfo&, const TStepControl&);
// Indexed by the step.
constexpr TStepRoutine StepRoutines[] = {ShortcutAndIdentityStep, FoldersStep, RecordStep};
static_assert(std::size(StepRoutines) == Steps.size());

} // namespace

TStepOutcome DeleteUninstallRecord(const TAppInfo& info) {
    if (info.RegistryRecord.empty())
        return TStepOutcome::Ok(); // the hive's root is no record
    try {
        tesk::TWinRegistry registry;
        registry.SetRegistryMode(tesk::TRegistryMode::Windows64);
        registry.SetSilenceErrors(false);
        const std::wstring record = RecordLocation(info);
        if (registry.KeyExists(record))
            registry.DeleteKey(record);
        // A delete can report success and leave the key: only its absence counts.
        if (registry.KeyExists(record))
            return RecordNotDeleted(info, L"the key is still there after the delete.");
    } catch (const tesk::ERegistryException& error) {
        return RecordNotDeleted(info, error.Message());
    } catch (const std::exception& error) {
        return RecordNotDeleted(info, tesk::Widen(error.what()));
    }
    return TStepOutcome::Ok();
}

TStepAction StepAction(const TRun& run, TStep step) {
    if (run.RemovalRefused())
        return TStepAction::End;
    // After a failed step the record stays, so the product stays listed and the
    // removal can be run again once the files are free.
    if (step == TStep::Record && run.UninstallError)
        return TStepAction::Skip;
    return TStepAction::Run;
}

TStepOutcome PerformStep(const TAppInfo& info, TStep step, const TStepControl& control) {
    return StepRoutines[static_cast<std::size_t>(step)](info, control);
}

TStepOutcome RunStep(TRun& run, TStep step) {
    // Silent mode has nothing to end early: the steps left are recorded as skipped.
    TStepOutcome outcome = StepAction(run, step) == TStepAction::Run
                               ? PerformStep(run.AppInfo, step)
                               : TStepOutcome::Skipped();
    run.Record(step, outcome);
    return outcome;
}

void UninstallStep(TRun& run, int number) {
    if (number >= 1 && number <= StepCount)
        RunStep(run, Steps[static_cast<std::size_t>(number - 1)]);
}

} // namespace uninstaller
