#pragma once
// Graphics (anything that draws itself into a rectangle: bitmaps, PNG
// images) and the picture, which owns one graphic of any kind.

#include <windows.h>

#include "platform/component.h"
#include "platform/types.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

namespace platform {

class TCanvas;
class TBitmap;

// A file or buffer that holds no graphic of a known kind.
class EInvalidGraphic : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// An operation that the object's present state does not allow.
class EInvalidOperation : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class TGraphic;

// A load that shows its content step by step reports its steps: once starting (0 percent),
// while running, and once at the end (100). RedrawNow says the part Rect of the graphic (in
// its own pixels) now holds new content worth showing; Sender is the graphic being loaded.
enum class TProgressStage { psStarting, psRunning, psEnding };
using TProgressEvent =
    std::function<void(TGraphic* Sender, TProgressStage Stage, std::uint8_t PercentDone,
                       bool RedrawNow, const TRect& Rect, const std::wstring& Message)>;

class TGraphic {
public:
    TGraphic() = default;
    TGraphic(const TGraphic&) = delete;
    TGraphic& operator=(const TGraphic&) = delete;
    virtual ~TGraphic() = default;

    virtual int GetWidth() const = 0;
    virtual int GetHeight() const = 0;
    virtual bool GetEmpty() const { return GetWidth() <= 0 || GetHeight() <= 0; }
    virtual bool GetTransparent() const { return FTransparent; }
    virtual void SetTransparent(bool value);
    // True for kinds that carry an alpha value per pixel.
    virtual bool SupportsPartialTransparency() const { return false; }

    // Stretched into rect, with the graphic's own transparency.
    virtual void Draw(TCanvas& canvas, const TRect& rect) = 0;
    // The same, blended with one constant opacity for the whole graphic.
    virtual void DrawTransparent(TCanvas& canvas, const TRect& rect, std::uint8_t opacity) = 0;
    virtual std::unique_ptr<TGraphic> Clone() const = 0;
    // Replaces the content with the graphic in Data; kinds that cannot be read from bytes
    // raise EInvalidGraphic.
    virtual void LoadFromBuffer(std::span<const std::uint8_t> Data);

    std::function<void()> OnChange;
    TProgressEvent OnProgress;

protected:
    void Changed();
    void Progress(TProgressStage Stage, std::uint8_t PercentDone, bool RedrawNow, const TRect& Rect,
                  const std::wstring& Message = {});
    bool FTransparent = false;
};

// Reads a whole file; throws EInvalidGraphic when it cannot be read.
std::vector<std::uint8_t> ReadGraphicFile(const std::wstring& fileName);
// The bytes of a resource of the module (RCDATA unless another type is named);
// throws EInvalidGraphic when there is none.
std::span<const std::uint8_t> FindResourceBytes(HINSTANCE instance, const wchar_t* name,
                                                const wchar_t* type = RT_RCDATA);

// Makes an empty graphic of one kind.
using TGraphicClass = std::function<std::unique_ptr<TGraphic>()>;
// What a picture holds when it meets content of no kind it knows.
struct TFindGraphicClassContext {
    std::span<const std::uint8_t> Data;
};
class TPicture;
using TFindGraphicClassEvent = std::function<void(
    TPicture* Sender, const TFindGraphicClassContext& Context, TGraphicClass& GraphicClass)>;

// Persistent, so a picture property can be read, written and copied by name.
class TPicture : public TPersistent {
public:
    TPicture() = default;
    TPicture(const TPicture&) = delete;
    TPicture& operator=(const TPicture&) = delete;
    ~TPicture() override;

    // Null when the picture is empty.
    TGraphic* GetGraphic() const { return FGraphic.get(); }
    // Copies the graphic (null empties the picture).
    void SetGraphic(const TGraphic* graphic);
    void Assign(const TPicture& source) { SetGraphic(source.GetGraphic()); }
    // Another picture's graphic, or nothing (empties the picture).
    void Assign(const TPersistent* source) override;
    // The graphic as a bitmap; a picture that holds none gets a new, empty one.
    TBitmap& GetBitmap();

    int GetWidth() const { return FGraphic ? FGraphic->GetWidth() : 0; }
    int GetHeight() const { return FGraphic ? FGraphic->GetHeight() : 0; }

    // The kind of graphic is taken from the content (PNG, GIF or JPEG, else what
    // OnFindGraphicClass names); on an error the picture keeps what it had.
    void LoadFromFile(const std::wstring& fileName);
    void LoadFromBuffer(std::span<const std::uint8_t> data);
    void LoadFromResourceName(HINSTANCE instance, const std::wstring& name);

    // Fired when the graphic is replaced or changes itself.
    std::function<void()> OnChange;
    // The steps of a graphic loading into the picture; the picture holds its old graphic
    // until the load has ended.
    TProgressEvent OnProgress;
    TFindGraphicClassEvent OnFindGraphicClass;

private:
    void Take(std::unique_ptr<TGraphic> graphic);
    void Progress(TGraphic* sender, TProgressStage stage, std::uint8_t percent, bool redrawNow,
                  const TRect& rect, const std::wstring& message);
    void Listen(TGraphic& graphic);
    // Loads Data into a new graphic and takes it.
    void Load(std::unique_ptr<TGraphic> graphic, std::span<const std::uint8_t> data);
    void Changed();
    std::unique_ptr<TGraphic> FGraphic;
};

} // namespace platform
