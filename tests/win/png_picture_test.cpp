/*
 * Loads small PNG images and follows them through drawing, conversion to a bitmap and ownership by
 * a TPicture. The images are encoded in memory from a few known samples, so the expected pixels
 * can be worked out by hand. They are then loaded from a buffer, a file or a resource, and read
 * back through Pixel, a canvas or a scan line. The tests also check that a failed load leaves the
 * earlier image in place.
 */
#include <windows.h>

#include "platform/bitmap.h"
#include "platform/picture.h"
#include "platform/png_picture.h"
#include "tests/unit/png_test_writer.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

using namespace platform;
using pngtest::Bytes;

// Blending may round either way, so a channel may be off by 2. Opaque pixels are compared with a
// tolerance of 0.
void ExpectColor(TColor got, int r, int g, int b, int tolerance = 2) {
    EXPECT_LE(std::abs(GetRValue(got) - r), tolerance) << std::hex << got;
    EXPECT_LE(std::abs(GetGValue(got) - g), tolerance) << std::hex << got;
    EXPECT_LE(std::abs(GetBValue(got) - b), tolerance) << std::hex << got;
}

// Three RGBA pixels: half-transparent red, clear green, opaque blue.
Bytes ThreePixels() {
    // Colour type 6 is RGBA with four samples a pixel, so three pixels take twelve values.
    pngtest::TSource s;
    s.Width = 3;
    s.ColorType = 6;
    s.Samples = {255, 0, 0, 128, 0, 255, 0, 0, 0, 0, 255, 255};
    return pngtest::Encode(s);
}

Bytes OpaqueRGB() {
    // Colour type 2 is RGB without alpha: three samples for each of the two pixels.
    pngtest::TSource s;
    s.Width = 2;
    s.ColorType = 2;
    s.Samples = {10, 20, 30, 200, 150, 100};
    return pngtest::Encode(s);
}

// A white background makes blends easy to predict: whatever the image does not cover stays at 255.
struct TWhite : TBitmap {
    TWhite(int w, int h) : TBitmap(w, h, TPixelFormat::pf24bit) {
        GetCanvas().GetBrush().SetColor(clWhite);
        GetCanvas().FillRect({0, 0, w, h});
    }
};

std::wstring TempPath(const wchar_t* name) {
    wchar_t dir[MAX_PATH];
    GetTempPathW(MAX_PATH, dir);
    return std::wstring(dir) + name;
}

// ASSERT returns only from this function. A caller goes on after a failed write, with the failure
// already recorded.
void WriteBytes(const std::wstring& path, const Bytes& data) {
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    DWORD written = 0;
    WriteFile(file, data.data(), static_cast<DWORD>(data.size()), &written, nullptr);
    CloseHandle(file);
    ASSERT_EQ(written, data.size());
}

TEST(PngPicture, DrawsWithItsAlphaAndWithConstantOpacity) {
    TPngImage png;
    png.LoadFromBuffer(ThreePixels());
    EXPECT_EQ(png.GetWidth(), 3);
    EXPECT_TRUE(png.GetTransparent());

    TWhite target(8, 4);
    TCanvas& c = target.GetCanvas();
    c.Draw(1, 1, png);
    // Red at alpha 128 over white: green and blue keep 255 * (255 - 128) / 255 = 127. The clear
    // pixel beside it leaves white, although its hidden colour is green.
    ExpectColor(c.GetPixel(1, 1), 255, 127, 127);
    ExpectColor(c.GetPixel(2, 1), 255, 255, 255);
    ExpectColor(c.GetPixel(3, 1), 0, 0, 255);
    ExpectColor(c.GetPixel(4, 1), 255, 255, 255);

    // Three pixels stretched over six columns take two each: X 5 falls in the blue one and X 2 in
    // the clear one.
    c.StretchDraw({0, 2, 6, 4}, png); // twice as large
    ExpectColor(c.GetPixel(5, 3), 0, 0, 255);
    ExpectColor(c.GetPixel(2, 2), 255, 255, 255);

    TWhite faded(4, 1);
    // The constant opacity multiplies the image's own alpha. Opaque blue becomes 128 and leaves
    // 127 of the white; the half-transparent red becomes 128 * 128 / 255 = 64 and leaves 191.
    faded.GetCanvas().Draw(0, 0, png, 128);
    ExpectColor(faded.GetCanvas().GetPixel(2, 0), 127, 127, 255);
    ExpectColor(faded.GetCanvas().GetPixel(0, 0), 255, 191, 191);

    png.LoadFromBuffer(OpaqueRGB()); // a new image is drawn, not the previous one
    c.Draw(0, 0, png);
    ExpectColor(c.GetPixel(1, 0), 200, 150, 100, 0);
}

TEST(PngPicture, LoadsFromAFileAndFromAnRcdataResource) {
    const std::wstring file = TempPath(L"png_picture_test.png");
    WriteBytes(file, ThreePixels());
    TPngImage fromFile;
    fromFile.LoadFromFile(file);
    EXPECT_EQ(fromFile.Pixel(2, 0), (TPngRGBA{0, 0, 255, 255}));
    DeleteFileW(file.c_str());

    // A copy of this program with the image added as RCDATA "COVER".
    wchar_t self[MAX_PATH];
    // The resource goes into a copy because Windows does not let a running executable be
    // rewritten.
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    const std::wstring module = TempPath(L"png_picture_resources.exe");
    ASSERT_TRUE(CopyFileW(self, module.c_str(), FALSE));
    Bytes data = OpaqueRGB();
    HANDLE update = BeginUpdateResourceW(module.c_str(), FALSE);
    ASSERT_NE(update, nullptr);
    ASSERT_TRUE(UpdateResourceW(update, RT_RCDATA, L"COVER",
                                MAKELANGID(LANG_NEUTRAL, SUBLANG_NEUTRAL), data.data(),
                                static_cast<DWORD>(data.size())));
    // FALSE writes the change; TRUE would discard it.
    ASSERT_TRUE(EndUpdateResourceW(update, FALSE));
    // Mapped as data, so none of the copy's code runs and only its resources can be read.
    HMODULE resources = LoadLibraryExW(module.c_str(), nullptr,
                                       LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    ASSERT_NE(resources, nullptr);

    TPngImage fromResource;
    fromResource.LoadFromResourceName(resources, L"COVER");
    EXPECT_EQ(fromResource.GetWidth(), 2);
    EXPECT_EQ(fromResource.Pixel(1, 0), (TPngRGBA{200, 150, 100, 255}));
    TPicture picture;
    picture.LoadFromResourceName(resources, L"COVER");
    EXPECT_EQ(picture.GetWidth(), 2);
    try {
        // The name does not exist in the copy. The error has to mention it, and the image loaded
        // before must survive, as the width check after the catch shows.
        fromResource.LoadFromResourceName(resources, L"LOGO");
        ADD_FAILURE() << "a missing resource was accepted";
    } catch (const EInvalidGraphic& e) {
        EXPECT_NE(std::string(e.what()).find("LOGO"), std::string::npos) << e.what();
    }
    EXPECT_EQ(fromResource.GetWidth(), 2);
    // The copy cannot be deleted while it is still mapped, so the module is released first.
    FreeLibrary(resources);
    DeleteFileW(module.c_str());
}

TEST(PngPicture, DamagedOrMissingFilesAreRefusedAndTheImageIsKept) {
    TPngImage png;
    png.LoadFromBuffer(ThreePixels());
    const Bytes good = OpaqueRGB();
    // Cuts off the 12 byte end chunk and 8 bytes in front of it, so the header is intact and the
    // damage shows only later in the data.
    const Bytes truncated(good.begin(), good.end() - 20);
    try {
        png.LoadFromBuffer(truncated);
        ADD_FAILURE() << "a truncated image was accepted";
    } catch (const EPngError& e) {
        EXPECT_NE(std::string(e.what()).find("Invalid PNG image"), std::string::npos) << e.what();
    }
    EXPECT_EQ(png.GetWidth(), 3);
    // The alpha of 128 belongs to the first image: the failed load replaced neither the size nor
    // the pixels.
    EXPECT_EQ(png.Pixel(0, 0).A, 128);
    EXPECT_THROW(png.LoadFromFile(TempPath(L"no such picture.png")), EInvalidGraphic);
    EXPECT_EQ(png.GetWidth(), 3);
}

TEST(PngPicture, PlainConversionGivesTwentyFourBitsWhenOpaqueElseStraightAlpha) {
    TPngImage opaque;
    opaque.LoadFromBuffer(OpaqueRGB());
    TBitmap bitmap;
    opaque.AssignTo(bitmap);
    EXPECT_EQ(bitmap.GetPixelFormat(), TPixelFormat::pf24bit);
    EXPECT_EQ(bitmap.GetWidth(), 2);
    ExpectColor(bitmap.GetCanvas().GetPixel(1, 0), 200, 150, 100, 0);

    TPngImage alpha;
    alpha.LoadFromBuffer(ThreePixels());
    // The same bitmap is used again, so it has to change from 24 to 32 bits.
    alpha.AssignTo(bitmap);
    EXPECT_EQ(bitmap.GetPixelFormat(), TPixelFormat::pf32bit);
    EXPECT_EQ(bitmap.GetAlphaFormat(), TAlphaFormat::afDefined);
    // Bytes lie in the order blue, green, red, alpha. Offset 2 is the first pixel's red, which
    // would be 128 if it were multiplied by alpha, and offset 7 is the clear pixel's alpha.
    const std::uint8_t* row = bitmap.ScanLine(0);
    EXPECT_EQ(row[2], 255); // red, not multiplied by its alpha
    EXPECT_EQ(row[3], 128);
    EXPECT_EQ(row[7], 0);
}

TEST(PngPicture, PictureOwnsACopyOfItsGraphicAndReportsChanges) {
    const std::wstring file = TempPath(L"png_picture_owned.png");
    WriteBytes(file, ThreePixels());
    TPicture picture;
    int changes = 0;
    picture.OnChange = [&] { ++changes; };
    picture.LoadFromFile(file);
    // The file goes right after loading: the picture must not need it again.
    DeleteFileW(file.c_str());
    ASSERT_NE(dynamic_cast<TPngImage*>(picture.GetGraphic()), nullptr);
    EXPECT_EQ(picture.GetWidth(), 3);
    EXPECT_EQ(changes, 1);

    TPngImage other;
    other.LoadFromBuffer(OpaqueRGB());
    picture.SetGraphic(&other);
    EXPECT_EQ(changes, 2);
    // The picture holds a graphic of its own, so loading something else into other below does not
    // alter it.
    EXPECT_NE(picture.GetGraphic(), &other);
    other.LoadFromBuffer(ThreePixels());
    EXPECT_EQ(picture.GetWidth(), 2);

    // Only the first two bytes of a bitmap file and nothing usable behind them. The load throws,
    // the old graphic stays, and no change is reported, since the next count is 3.
    EXPECT_THROW(picture.LoadFromBuffer(Bytes{'B', 'M', 0, 0}), EInvalidGraphic);
    EXPECT_EQ(picture.GetWidth(), 2);

    // Asking for a bitmap while a PNG is held replaces the PNG with an empty bitmap, and that
    // counts as a change. Once a bitmap is held, the same object is returned again, as the address
    // check below shows.
    TBitmap& bitmap = picture.GetBitmap();
    EXPECT_TRUE(bitmap.GetEmpty());
    EXPECT_EQ(changes, 3);
    bitmap.SetSize(4, 4); // changes inside the graphic reach the picture
    EXPECT_EQ(changes, 4);
    EXPECT_EQ(&picture.GetBitmap(), &bitmap);

    TPicture copy;
    copy.Assign(picture);
    EXPECT_EQ(copy.GetWidth(), 4);
    // Clearing the original must not affect the copy, which has its own graphic.
    picture.SetGraphic(nullptr);
    EXPECT_EQ(picture.GetGraphic(), nullptr);
    EXPECT_EQ(copy.GetWidth(), 4);
}

} // namespace
