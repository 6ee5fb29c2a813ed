// The toolkit's controls on a form, one page at a time, for looking at and for screenshot
// checks. Prints "client X Y", the screen position of the form's client area, once shown.
//   toolkit_gallery [--page NAME] [--dark | --light] [--close-after MS] [--list]

#include <windows.h>

#include "platform/application.h"
#include "platform/forms.h"
#include "platform/timer.h"
#include "syslib/windows_runtime.h"
#include "tests/gallery/gallery_page.h"
#include "toolkit/core/windows_control.h"
#include "toolkit/theme/theme_manager.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

using namespace quill;
using platform::Create;

namespace gallery {

// The list is a local static, built on the first call. Objects at namespace scope in other source
// files can therefore use it before main, whatever order they are initialized in.
std::vector<TPage>& Pages() {
    static std::vector<TPage> List;
    return List;
}

} // namespace gallery

namespace {

// What runs without arguments: the "base" page in the light theme, open until the user closes it.
// CloseAfter is in milliseconds, and zero or less sets no timer.
struct TOptions {
    std::string Page = "base";
    bool Dark = false;
    int CloseAfter = 0;
    bool List = false;
};

// Unknown arguments are skipped, and so is an option whose value is missing at the end of the
// line. A value is taken as it comes, so "--page --dark" asks for a page called "--dark". Of
// --dark and --light the later one wins.
TOptions ParseOptions(int argc, char** argv) {
    TOptions Options;
    for (int i = 1; i < argc; ++i) {
        const bool HasValue = i + 1 < argc;
        if (std::strcmp(argv[i], "--page") == 0 && HasValue)
            Options.Page = argv[++i];
        else if (std::strcmp(argv[i], "--close-after") == 0 && HasValue)
            Options.CloseAfter = std::atoi(argv[++i]);
        else if (std::strcmp(argv[i], "--dark") == 0)
            Options.Dark = true;
        else if (std::strcmp(argv[i], "--light") == 0)
            Options.Dark = false;
        else if (std::strcmp(argv[i], "--list") == 0)
            Options.List = true;
    }
    return Options;
}

// Matches the exact name and returns null when there is none. The pointer leads into the vector,
// so it holds only while no page is added.
const gallery::TPage* FindPage(const std::string& Name) {
    for (const gallery::TPage& Page : gallery::Pages())
        if (Page.Name == Name)
            return &Page;
    return nullptr;
}

// The page's surface: the theme's window background, under every control of the page.
class THost : public FXContainerWindowsControl {
public:
    using FXContainerWindowsControl::FXContainerWindowsControl;

protected:
    void PaintBuffer() override {
        // The colour is read from the theme at every paint, and must be set before PaintBackground
        // uses it.
        SetColor(ThemeManager->SystemColor->GetBackGround());
        PaintBackground(true);
        FXContainerWindowsControl::PaintBuffer();
    }
};

} // namespace

int main(int argc, char** argv) {
    const TOptions Options = ParseOptions(argc, argv);
    if (Options.List) {
        for (const gallery::TPage& Page : gallery::Pages())
            std::printf("%s\n", Page.Name.c_str());
        return 0;
    }
    const gallery::TPage* Page = FindPage(Options.Page);
    if (!Page) {
        std::fprintf(stderr, "no gallery page \"%s\"\n", Options.Page.c_str());
        return 2;
    }

    const tesk::TWindowsRuntimeScope Runtime;
    const FXToolkitScope Toolkit;
    platform::TApplication& app = platform::Application();
    app.Initialize();
    ThemeManager->SetDarkThemeMode(Options.Dark ? FXDarkSetting::ForceDark
                                                : FXDarkSetting::ForceLight);
    auto* form = app.CreateForm<platform::TForm>();
    form->SetCaption(L"Toolkit gallery");
    form->SetBorderStyle(platform::TFormBorderStyle::bsSingle);
    form->SetBounds(40, 40, 100, 100);
    form->SetClientSize(760, 520);
    {
        platform::TLoadingScope loading(app);
        auto* host = Create<THost>(form);
        host->SetParent(form);
        host->SetAlign(platform::TAlign::alClient);
        gallery::TPageContext Context{form, host, Options.Dark};
        Page->Build(Context);
    }
    if (Options.CloseAfter > 0) {
        auto* timer = Create<platform::TTimer>(form);
        timer->SetInterval(static_cast<unsigned>(Options.CloseAfter));
        timer->OnTimer = [form](platform::TPersistent*) { form->Close(); };
    }
    form->OnShow = [form](platform::TPersistent*) {
        POINT origin{0, 0};
        ClientToScreen(form->Handle(), &origin);
        std::printf("client %ld %ld\n", origin.x, origin.y);
        std::fflush(stdout);
    };
    app.Run();
    return 0;
}
