/*
 * Keeps copies of rendered pixels in a list that is searched from the front by comparing whole
 * keys. A hit moves to the front and a new entry starts there, so Trim evicts from the back.
 * FBytes counts pixel bytes alone and has to follow each insertion and removal. The public methods
 * take FLock themselves, while Trim expects its caller to hold it.
 */
#include "toolkit/drawing/shape_cache.h"

#include <algorithm>

namespace quill {

std::size_t TShapeCache::PixelCount(const TShapeKey& Key) {
    if (Key.Width <= 0 || Key.Height <= 0)
        return 0;
    return static_cast<std::size_t>(Key.Width) * static_cast<std::size_t>(Key.Height);
}

bool TShapeCache::Find(const TShapeKey& Key, std::uint32_t* Pixels) {
    std::lock_guard<std::mutex> guard(FLock);
    auto it = std::find_if(FEntries.begin(), FEntries.end(),
                           [&Key](const TEntry& e) { return e.Key == Key; });
    if (it == FEntries.end()) {
        ++FMisses;
        return false;
    }
    ++FHits;
    // Splicing relinks the node without copying its pixels and leaves the iterator valid for the
    // copy below, which needs room for Width * Height values in Pixels.
    FEntries.splice(FEntries.begin(), FEntries, it);
    std::copy(it->Pixels.begin(), it->Pixels.end(), Pixels);
    return true;
}

void TShapeCache::Store(const TShapeKey& Key, const std::uint32_t* Pixels) {
    const std::size_t count = PixelCount(Key);
    std::lock_guard<std::mutex> guard(FLock);
    const std::size_t bytes = count * sizeof(std::uint32_t);
    // With the default 4 MiB limit the largest entry is 1 MiB, a 512 x 512 shape. At limit 0 the
    // quarter is 0 too, so nothing gets in.
    if (count == 0 || bytes > FLimit / 4)
        return;
    auto it = std::find_if(FEntries.begin(), FEntries.end(),
                           [&Key](const TEntry& e) { return e.Key == Key; });
    if (it != FEntries.end()) {
        // An entry being replaced leaves the count first, or its bytes would stay counted after it
        // is gone.
        FBytes -= it->Pixels.size() * sizeof(std::uint32_t);
        FEntries.erase(it);
    }
    FEntries.push_front({Key, std::vector<std::uint32_t>(Pixels, Pixels + count)});
    FBytes += bytes;
    Trim();
}

void TShapeCache::Trim() {
    while (FBytes > FLimit && !FEntries.empty()) {
        FBytes -= FEntries.back().Pixels.size() * sizeof(std::uint32_t);
        FEntries.pop_back();
    }
}

void TShapeCache::SetLimit(std::size_t Bytes) {
    std::lock_guard<std::mutex> guard(FLock);
    FLimit = Bytes;
    Trim();
}

void TShapeCache::Clear() {
    std::lock_guard<std::mutex> guard(FLock);
    FEntries.clear();
    FBytes = 0;
}

std::size_t TShapeCache::Limit() const {
    std::lock_guard<std::mutex> guard(FLock);
    return FLimit;
}

std::size_t TShapeCache::Bytes() const {
    std::lock_guard<std::mutex> guard(FLock);
    return FBytes;
}

std::size_t TShapeCache::Count() const {
    std::lock_guard<std::mutex> guard(FLock);
    return FEntries.size();
}

long TShapeCache::Hits() const {
    std::lock_guard<std::mutex> guard(FLock);
    return FHits;
}

long TShapeCache::Misses() const {
    std::lock_guard<std::mutex> guard(FLock);
    return FMisses;
}

} // namespace quill
