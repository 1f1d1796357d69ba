#include "import/ImageMemory.h"

#include <atomic>
#include <cstdint>
#include <cstdio>

#include "platform/MachineMemory.h"

namespace {

// 0: the machine's own limit.
std::atomic<uint64_t> overrideLimit{0};

// a · b, or UINT64_MAX when that does not fit.
uint64_t Times(uint64_t a, uint64_t b) {
    uint64_t product = 0;
    return __builtin_mul_overflow(a, b, &product) ? UINT64_MAX : product;
}

uint64_t Plus(uint64_t a, uint64_t b) {
    uint64_t sum = 0;
    return __builtin_add_overflow(a, b, &sum) ? UINT64_MAX : sum;
}

}  // namespace

uint64_t ImageMemoryLimit() {
    const uint64_t forced = overrideLimit.load();
    return forced ? forced : platform::UsableMemoryBytes() / 4;
}

ImageBudget ImageBudget::Lithophane() {
    ImageBudget budget;
    budget.lithophane_ = true;
    return budget;
}

std::string ImageBudget::Refusal(uint64_t width, uint64_t height, uint64_t slices, uint64_t components,
                                 uint64_t sampleBytes, uint64_t scratchBytes) const {
    const uint64_t pixels = Times(width, height);
    const uint64_t image = Times(Times(pixels, slices), Times(components, sampleBytes));
    // A point is three floats; the vertex cells' offsets and point ids share one array of 32-bit ids,
    // of 64-bit ids from 2^31 points on (ImageReaders.cpp).
    const uint64_t relief = lithophane_ ? Times(pixels, pixels < uint64_t(INT32_MAX) ? 16 : 20) : 0;
    const uint64_t needed = Plus(Plus(image, relief), scratchBytes);
    const uint64_t limit = ImageMemoryLimit();
    if (needed <= limit) return std::string();
    const std::string what = lithophane_ ? "the image and its lithophane need " : "the image needs ";
    return what + platform::ByteText(needed) + " of memory, more than the " + platform::ByteText(limit) +
           " one image may take on this machine";
}

ScopedImageMemoryLimit::ScopedImageMemoryLimit(uint64_t bytes) : previous_(overrideLimit.exchange(bytes)) {}

ScopedImageMemoryLimit::~ScopedImageMemoryLimit() {
    overrideLimit.store(previous_);
}
