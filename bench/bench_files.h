#pragma once
// The benchmarks' product files: small, with content, since freeing a file's
// data block is part of its deletion.

#include <windows.h>

#include <string>

inline void WriteComponentFile(const std::wstring& Path) {
    const char Content[] = "Velmar Printing component file\r\n";
    HANDLE File = CreateFileW(Path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    DWORD Written = 0;
    WriteFile(File, Content, sizeof(Content) - 1, &Written, nullptr);
    CloseHandle(File);
}
