#pragma once

#include <cstdint>
#include <string>

// What a decoded image may cost in memory. A small file can declare an image of gigabytes (a PNG of
// 431 KB holds 20000 x 20000 grey pixels, 6.4 GB as a lithophane), so every image decoder asks its
// budget once it knows the size from the header, before it allocates anything for the pixels.
//
// The limit is a quarter of the memory the process can use (the machine's physical memory, or its
// address-space limit when lower): the image has to be shown besides, and other pages hold theirs.
class ImageBudget {
  public:
    // For an image alone.
    ImageBudget() = default;
    // For an image and the lithophane built from its first slice: a point of three floats and a vertex
    // cell per pixel count towards the same limit.
    static ImageBudget Lithophane();

    // Empty when an image of width x height pixels in slices slices, of components samples of
    // sampleBytes bytes each, fits the limit with what the caller builds and the decoder's own
    // scratchBytes; otherwise why not, as the reason of the reader's message ("the image needs 6.4 GB
    // of memory, more than the 5.7 GB one image may take on this machine").
    std::string Refusal(uint64_t width, uint64_t height, uint64_t slices, uint64_t components,
                        uint64_t sampleBytes, uint64_t scratchBytes = 0) const;

  private:
    bool lithophane_ = false;
};

// The limit in bytes of one image with what is built from it.
uint64_t ImageMemoryLimit();

// While one lives, the limit is the given one instead of the machine's: for tests, and for fuzzing
// campaigns, whose allocation limit lies below a quarter of any machine's memory. Not thread-safe
// against decoders running meanwhile; one at a time.
class ScopedImageMemoryLimit {
  public:
    explicit ScopedImageMemoryLimit(uint64_t bytes);
    ~ScopedImageMemoryLimit();
    ScopedImageMemoryLimit(const ScopedImageMemoryLimit&) = delete;
    ScopedImageMemoryLimit& operator=(const ScopedImageMemoryLimit&) = delete;

  private:
    uint64_t previous_;
};
