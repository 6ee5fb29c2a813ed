#pragma once
// A line of text in the theme's colours, for the labels of the gallery's pages.

#include "toolkit/core/windows_control.h"

#include <string>

namespace gallery {

class TThemeCaption : public quill::FXWindowsControl {
public:
    using quill::FXWindowsControl::FXWindowsControl;
    std::wstring Text;

protected:
    void PaintBuffer() override;
};

} // namespace gallery
