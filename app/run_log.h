#pragma once
// The -log FILE option: a UTF-8 text log of the run's decisions, one time-stamped
// line per event, for support and deployment tools. Without the option every
// call does nothing.

#include "app/app_state.h"
#include "syslib/folder_delete.h"

#include <string>
#include <vector>

namespace uninstaller {

// The word after -log names the file; this one tells a copy that took the run
// over to add to the file rather than start it afresh.
inline constexpr wchar_t ContinueLogOption[] = L"log-continue";

// Reads the option and makes the file's path absolute. Runs before the current
// folder changes, so that a relative path means the folder the user was in.
void PrepareRunLog();
// Opens the file, truncated unless continued, and writes what was logged so far.
// Nothing may be touched before: the run's folders are known by now, and a file
// inside them, or one that cannot be written, is why the run must end ("").
std::wstring OpenRunLog(const TAppInfo& info);

// One event. Lines logged before the file opens wait for it.
void Log(const std::wstring& line);
// The record's key, "InstallLocation" as stored, and the folders made of it.
void LogInstallRecord(const std::wstring& recordKey, const std::wstring& storedLocation,
                      const TAppInfo& info);
void LogNoInstallRecord();
void LogLeftItems(const std::vector<tesk::TLeftItem>& left, std::size_t leftCount);
// The folder guard's verdict: "" lets the removal go ahead, else why not.
void LogGuardVerdict(const std::wstring& refusal);
void LogStep(TStep step, const TStepOutcome& outcome);

// Another process is about to write to the file: it is closed until Resume.
void SuspendRunLog();
void ResumeRunLog();
// The last line, once; afterwards nothing more is written.
void EndRunLog(int exitCode);

// The parameters for a copy that takes the run over: the log's absolute path,
// and the word that continues the file.
std::wstring HandedOnParameters();

} // namespace uninstaller
