#include "app/run_log.h"

#include "app/app_state.h"
#include "syslib/files.h"
#include "syslib/parameters.h"
#include "syslib/path_containment.h"
#include "syslib/process_boundary.h"
#include "syslib/registry_core.h"
#include "syslib/utf8.h"
#include "syslib/win_handles.h"

#include <windows.h>

#include <cstdio>
#include <cstring>
#include <iterator>
#include <mutex>

namespace uninstaller {

namespace {

constexpr wchar_t LogOption[] = L"log";
// Indexed by the step.
const wchar_t* const StepNames[] = {L"shortcut and application identity",
                                    L"install folder and data folder", L"uninstall record"};
static_assert(std::size(StepNames) == Steps.size());

struct TRunLog {
    bool Requested = false;
    bool Continued = false;
    // Why the file cannot be used, found before it is opened.
    std::wstring Fault;
    std::wstring Path;
    int PathIndex = -1;
    tesk::TFileHandle File;
    // Lines of events before the file opened, time-stamped when they happened.
    std::vector<std::string> Pending;
    bool OpenAtEnd = false;
    bool Ended = false;
};

TRunLog& State() {
    static TRunLog log;
    return log;
}

std::string TimeStamped(const std::wstring& text) {
    SYSTEMTIME now{};
    GetLocalTime(&now);
    char stamp[48];
    std::snprintf(stamp, sizeof(stamp), "%04u-%02u-%02u %02u:%02u:%02u.%03u [%lu] ", now.wYear,
                  now.wMonth, now.wDay, now.wHour, now.wMinute, now.wSecond, now.wMilliseconds,
                  static_cast<unsigned long>(GetCurrentProcessId()));
    return stamp + tesk::Narrow(text) + "\r\n";
}

bool WriteToFile(HANDLE file, const std::string& line) {
    DWORD written = 0;
    return WriteFile(file, line.data(), static_cast<DWORD>(line.size()), &written, nullptr) &&
           written == line.size();
}

std::wstring Quoted(const std::wstring& path) {
    return L"\"" + tesk::ShownPath(path) + L"\"";
}

std::wstring OwnVersion() {
    HRSRC found = FindResourceW(nullptr, MAKEINTRESOURCEW(VS_VERSION_INFO), RT_VERSION);
    HGLOBAL loaded = found ? LoadResource(nullptr, found) : nullptr;
    const auto* data = loaded ? static_cast<const BYTE*>(LockResource(loaded)) : nullptr;
    if (!data)
        return L"(unknown version)";
    const DWORD size = SizeofResource(nullptr, found);
    // The fixed part follows the block's header and key; its signature marks it.
    for (DWORD at = 0; at + sizeof(VS_FIXEDFILEINFO) <= size; at += 4) {
        VS_FIXEDFILEINFO info;
        std::memcpy(&info, data + at, sizeof(info));
        if (info.dwSignature == 0xFEEF04BD)
            return std::to_wstring(HIWORD(info.dwFileVersionMS)) + L"." +
                   std::to_wstring(LOWORD(info.dwFileVersionMS)) + L"." +
                   std::to_wstring(HIWORD(info.dwFileVersionLS)) + L"." +
                   std::to_wstring(LOWORD(info.dwFileVersionLS));
    }
    return L"(unknown version)";
}

std::wstring StepName(TStep step) {
    const auto index = static_cast<std::size_t>(step);
    return L"step " + std::to_wstring(index + 1) + L" (" + StepNames[index] + L")";
}

// The reason of the last system error.
std::wstring CannotWrite(const std::wstring& path) {
    return L"The log file " + Quoted(path) + L" cannot be written: " +
           tesk::SystemErrorText(static_cast<long>(GetLastError())) + L" Nothing was removed.";
}

std::wstring OpenFile() {
    TRunLog& log = State();
    const std::wstring path = tesk::ExtendedPath(log.Path);
    if (!log.Continued) {
        const tesk::TFileHandle truncated(CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ,
                                                      nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                                                      nullptr));
        if (!truncated)
            return CannotWrite(log.Path);
    }
    // Appending only, each line lands whole at the end, whichever copy of the
    // uninstaller writes it.
    log.File.Reset(CreateFileW(path.c_str(), FILE_APPEND_DATA | SYNCHRONIZE,
                               FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
                               FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!log.File)
        return CannotWrite(log.Path);
    return {};
}

} // namespace

void PrepareRunLog() {
    TRunLog& log = State();
    log = TRunLog{};
    const int index = tesk::ParameterIndex(LogOption);
    if (index == -1)
        return;
    log.Requested = true;
    log.Continued = tesk::ParameterGiven(ContinueLogOption);
    log.PathIndex = index + 1;
    const std::wstring file = tesk::ParameterAt(index + 1);
    // "-log -silent" forgot the file: a file named after an option is no one's intent.
    if (file.empty() || file[0] == L'-')
        log.Fault = L"The option -log needs the name of the log file after it. Nothing was "
                    L"removed.";
    else
        log.Path = tesk::ShownPath(tesk::FullPathName(file));
    if (log.Fault.empty() && log.Path.empty())
        log.Fault = L"The log file \"" + file + L"\" is no usable path. Nothing was removed.";
    Log(std::wstring(ProductName) + L" uninstaller " + OwnVersion() +
        (log.Continued ? L" continues the run" : L" started"));
    std::wstring commandLine = tesk::ProcessBoundary().CommandLine();
    while (!commandLine.empty() && commandLine.back() <= L' ')
        commandLine.pop_back();
    Log(L"Command line: " + commandLine);
}

std::wstring OpenRunLog(const TAppInfo& info) {
    TRunLog& log = State();
    if (!log.Requested || log.File || log.Ended)
        return {};
    if (!log.Fault.empty())
        return log.Fault;
    for (const std::wstring& folder : {info.InstallPath, info.AppDataPath})
        if (!folder.empty() && tesk::PathLiesInside(log.Path, folder))
            return L"The log file " + Quoted(log.Path) + L" lies in " + Quoted(folder) +
                   L", which the removal deletes: choose a file elsewhere. Nothing was removed.";
    if (std::wstring fault = OpenFile(); !fault.empty())
        return fault;
    for (const std::string& line : log.Pending)
        if (!WriteToFile(log.File.Get(), line)) {
            std::wstring fault = CannotWrite(log.Path);
            log.File.Reset();
            return fault;
        }
    log.Pending.clear();
    return {};
}

void Log(const std::wstring& line) {
    // The removal steps log from their worker while the window may log too.
    static std::mutex writing;
    const std::lock_guard<std::mutex> lock(writing);
    TRunLog& log = State();
    if (!log.Requested || log.Ended)
        return;
    if (log.File)
        WriteToFile(log.File.Get(), TimeStamped(line)); // a later failure changes no outcome
    else
        log.Pending.push_back(TimeStamped(line));
}

void LogInstallRecord(const std::wstring& recordKey, const std::wstring& storedLocation,
                      const TAppInfo& info) {
    Log(L"Uninstall record found: " + recordKey);
    Log(L"InstallLocation as stored: \"" + storedLocation + L"\"");
    Log(L"InstallLocation as cleaned: " + Quoted(info.InstallPath));
    Log(L"Data folder: " + Quoted(info.AppDataPath));
}

void LogNoInstallRecord() {
    Log(L"No uninstall record found under HKEY_CURRENT_USER or HKEY_LOCAL_MACHINE");
    State().OpenAtEnd = true;
}

void LogLeftItems(const std::vector<tesk::TLeftItem>& left, std::size_t leftCount) {
    for (const tesk::TLeftItem& item : left)
        Log(L"Not removed: " + tesk::LeftItemText(item));
    if (leftCount > left.size())
        Log(L"Not removed: " + std::to_wstring(leftCount - left.size()) + L" more items");
}

void LogGuardVerdict(const std::wstring& refusal) {
    Log(refusal.empty() ? L"Guard: the removal may go ahead" : L"Guard: refused: " + refusal);
}

void LogStep(TStep step, const TStepOutcome& outcome) {
    switch (outcome.Kind) {
    case TStepOutcome::TKind::Ok:
        Log(StepName(step) + L": done");
        break;
    case TStepOutcome::TKind::Failed:
        Log(StepName(step) + L": failed: " + outcome.Reason);
        break;
    case TStepOutcome::TKind::Refused:
        Log(StepName(step) + L": refused, nothing was touched: " + outcome.Reason);
        break;
    case TStepOutcome::TKind::Skipped:
        Log(StepName(step) + L": skipped after an earlier outcome, nothing was touched");
        break;
    }
}

void SuspendRunLog() {
    State().File.Reset();
}

void ResumeRunLog() {
    TRunLog& log = State();
    if (log.Requested && log.Fault.empty() && !log.Ended && !log.File) {
        log.Continued = true;
        OpenFile();
    }
}

void EndRunLog(int exitCode) {
    TRunLog& log = State();
    if (!log.Requested || log.Ended)
        return;
    if (!log.File && log.OpenAtEnd)
        OpenRunLog(TAppInfo{});
    Log(L"Exit code " + std::to_wstring(exitCode));
    log.Ended = true;
    log.File.Reset();
    log.Pending.clear();
}

std::wstring HandedOnParameters() {
    const TRunLog& log = State();
    std::vector<std::wstring> words;
    for (int i = 1; i <= tesk::ParameterCount(); ++i)
        words.push_back(i == log.PathIndex && !log.Path.empty() ? log.Path : tesk::ParameterAt(i));
    if (log.Requested && !log.Continued)
        words.push_back(std::wstring(L"-") + ContinueLogOption);
    return tesk::JoinParameters(words);
}

} // namespace uninstaller
