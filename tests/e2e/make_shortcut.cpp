// Test tool: writes a real shell link, as an installer puts one on the desktop.
//   make_shortcut LINK_PATH TARGET_PATH
// Exit code 0 when the link was saved.

#include <windows.h>

#include <objbase.h>
#include <objidl.h>
#include <shlobj.h>

int wmain(int argc, wchar_t** argv) {
    if (argc < 3)
        return 2;
    if (FAILED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)))
        return 1;
    int result = 1;
    IShellLinkW* link = nullptr;
    if (SUCCEEDED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                   reinterpret_cast<void**>(&link)))) {
        link->SetPath(argv[2]);
        IPersistFile* file = nullptr;
        if (SUCCEEDED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file)))) {
            if (SUCCEEDED(file->Save(argv[1], TRUE)))
                result = 0;
            file->Release();
        }
        link->Release();
    }
    CoUninitialize();
    return result;
}
