#include <windows.h>

#include "platform/picture.h"

#include "platform/bitmap.h"
#include "platform/png_decoder.h"
#include "platform/png_picture.h"
#include "platform/wic_picture.h"
#include "syslib/utf8.h"
#include "syslib/win_handles.h"

#include <algorithm>
#include <cstring>
#include <fstream>

namespace platform {

namespace {

bool IsPng(std::span<const std::uint8_t> data) {
    // The length is tested first so that memcmp never reads past a short or empty buffer.
    return data.size() >= sizeof(PngSignature) &&
           std::memcmp(data.data(), PngSignature, sizeof(PngSignature)) == 0;
}

} // namespace

void TGraphic::SetTransparent(bool value) {
    if (value != FTransparent) {
        FTransparent = value;
        Changed();
    }
}

void TGraphic::Changed() {
    if (OnChange) {
        OnChange();
    }
}

void TGraphic::LoadFromBuffer(std::span<const std::uint8_t>) {
    throw EInvalidGraphic("This kind of graphic cannot be loaded");
}

void TGraphic::Progress(TProgressStage Stage, std::uint8_t PercentDone, bool RedrawNow,
                        const TRect& Rect, const std::wstring& Message) {
    if (OnProgress) {
        OnProgress(this, Stage, PercentDone, RedrawNow, Rect, Message);
    }
}

std::vector<std::uint8_t> ReadGraphicFile(const std::wstring& fileName) {
    const tesk::TFileHandle File(CreateFileW(fileName.c_str(), GENERIC_READ, FILE_SHARE_READ,
                                             nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                                             nullptr));
    if (!File) {
        throw EInvalidGraphic("Cannot open file \"" + tesk::Narrow(fileName) + "\"");
    }
    std::vector<std::uint8_t> data;
    LARGE_INTEGER size{};
    // Files of 1 GiB (1073741824 bytes) or more are refused before memory is reserved, which also
    // keeps the size within the DWORD that ReadFile takes.
    bool ok = GetFileSizeEx(File.Get(), &size) != 0 && size.QuadPart < (LONGLONG{1} << 30);
    if (ok) {
        data.resize(static_cast<std::size_t>(size.QuadPart));
        DWORD read = 0;
        // An empty file is a success and returns an empty vector without calling ReadFile. A read
        // that delivers fewer bytes than the size counts as a failure.
        ok = data.empty() || (ReadFile(File.Get(), data.data(), static_cast<DWORD>(data.size()),
                                       &read, nullptr) != 0 &&
                              read == data.size());
    }
    if (!ok) {
        throw EInvalidGraphic("Cannot read file \"" + tesk::Narrow(fileName) + "\"");
    }
    return data;
}

std::span<const std::uint8_t> FindResourceBytes(HINSTANCE instance, const wchar_t* name,
                                                const wchar_t* type) {
    HRSRC info = FindResourceW(instance, name, type);
    HGLOBAL loaded = info != nullptr ? LoadResource(instance, info) : nullptr;
    const void* bytes = loaded != nullptr ? LockResource(loaded) : nullptr;
    if (bytes == nullptr) {
        // A name may be a number packed into the pointer, as MAKEINTRESOURCE(101) does. Such a
        // value must not be read as a string, so it is printed as a number: Resource 101 not
        // found.
        const bool byNumber = IS_INTRESOURCE(name);
        throw EInvalidGraphic("Resource " +
                              (byNumber ? std::to_string(reinterpret_cast<std::uintptr_t>(name))
                                        : "\"" + tesk::Narrow(name) + "\"") +
                              " not found");
    }
    // The span points straight at the module's resource data: nothing is copied or to be freed,
    // and it is valid only while the module stays loaded.
    return {static_cast<const std::uint8_t*>(bytes), SizeofResource(instance, info)};
}

TPicture::~TPicture() {
    if (FGraphic) {
        FGraphic->OnChange = nullptr;
        FGraphic->OnProgress = nullptr;
    }
}

void TPicture::Changed() {
    if (OnChange) {
        OnChange();
    }
}

void TPicture::Progress(TGraphic* sender, TProgressStage stage, std::uint8_t percent,
                        bool redrawNow, const TRect& rect, const std::wstring& message) {
    if (OnProgress) {
        OnProgress(sender, stage, percent, redrawNow, rect, message);
    }
}

// The graphic's progress reaches the picture's listener, whether it loads into the
// picture or is loaded again in place.
void TPicture::Listen(TGraphic& graphic) {
    graphic.OnProgress = [this](TGraphic* sender, TProgressStage stage, std::uint8_t percent,
                                bool redrawNow, const TRect& rect, const std::wstring& message) {
        Progress(sender, stage, percent, redrawNow, rect, message);
    };
}

void TPicture::Take(std::unique_ptr<TGraphic> graphic) {
    FGraphic = std::move(graphic);
    if (FGraphic) {
        FGraphic->OnChange = [this] { Changed(); };
        Listen(*FGraphic);
    }
    Changed();
}

void TPicture::SetGraphic(const TGraphic* graphic) {
    // Assigning the picture's own graphic does nothing. Null always goes on to Take, so emptying
    // an already empty picture still fires OnChange.
    if (graphic == FGraphic.get() && graphic != nullptr) {
        return;
    }
    Take(graphic != nullptr ? graphic->Clone() : nullptr);
}

void TPicture::Assign(const TPersistent* source) {
    if (source == nullptr) {
        SetGraphic(nullptr);
    } else if (auto* picture = dynamic_cast<const TPicture*>(source)) {
        Assign(*picture);
    } else {
        TPersistent::Assign(source);
    }
}

TBitmap& TPicture::GetBitmap() {
    if (auto* bitmap = dynamic_cast<TBitmap*>(FGraphic.get())) {
        return *bitmap;
    }
    // Despite being a getter, this discards a graphic of another kind and fires OnChange. The
    // handler runs before the cast below, so it must not put a different kind of graphic in.
    Take(std::make_unique<TBitmap>());
    return static_cast<TBitmap&>(*FGraphic);
}

void TPicture::Load(std::unique_ptr<TGraphic> graphic, std::span<const std::uint8_t> data) {
    Listen(*graphic);
    graphic->LoadFromBuffer(data);
    Take(std::move(graphic));
}

void TPicture::LoadFromBuffer(std::span<const std::uint8_t> data) {
    if (IsPng(data)) {
        Load(std::make_unique<TPngImage>(), data);
    } else if (IsGif(data)) {
        Load(std::make_unique<TGifImage>(), data);
    } else if (IsJpeg(data)) {
        Load(std::make_unique<TJpegImage>(), data);
    } else {
        TGraphicClass graphicClass;
        if (OnFindGraphicClass) {
            OnFindGraphicClass(this, TFindGraphicClassContext{data}, graphicClass);
        }
        std::unique_ptr<TGraphic> graphic = graphicClass ? graphicClass() : nullptr;
        if (!graphic) {
            throw EInvalidGraphic("Unknown picture format");
        }
        Load(std::move(graphic), data);
    }
}

void TPicture::LoadFromFile(const std::wstring& fileName) {
    // The temporary vector lives until the end of this statement, so the span is valid during the
    // load but not after it.
    LoadFromBuffer(ReadGraphicFile(fileName));
}

void TPicture::LoadFromResourceName(HINSTANCE instance, const std::wstring& name) {
    LoadFromBuffer(FindResourceBytes(instance, name.c_str()));
}

} // namespace platform
