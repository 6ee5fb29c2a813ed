#pragma once
// A page of the toolkit gallery: a named builder that fills the host panel, which covers the
// form's client area in the theme's background colour. Pages register themselves, one file
// each, so that every control brings its own page.

#include "platform/forms.h"
#include "platform/win_control.h"

#include <string>
#include <vector>

namespace gallery {

struct TPageContext {
    platform::TForm* Form;
    platform::TWinControl* Host;
    bool Dark;
};

using TPageBuilder = void (*)(TPageContext& Context);

struct TPage {
    std::string Name;
    TPageBuilder Build;
};

std::vector<TPage>& Pages();

struct TPageRegistration {
    TPageRegistration(const char* Name, TPageBuilder Build) { Pages().push_back({Name, Build}); }
};

} // namespace gallery
