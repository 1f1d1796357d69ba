#include "import/QRNReader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>

#include "import/TextBlockReader.h"
#include "import/TextValueConversions.h"

namespace {

// White space as isspace classes it in the "C" locale.
inline bool IsWhite(char c) {
    return c == ' ' || c == '\n' || c == '\t' || c == '\r' || c == '\v' || c == '\f';
}

// Blocks of whole lines; a cancel is looked at after each.
constexpr size_t kBlockBytes = size_t(4) << 20;

// Large blocks from platform::AllocateLarge, the rest from malloc.
class LargeBlockSource : public std::pmr::memory_resource {
    void* do_allocate(size_t bytes, size_t) override {
        void* p = bytes >= platform::kLargeBlockBytes ? platform::AllocateLarge(bytes)
                                                      : std::malloc(bytes ? bytes : 1);
        if (!p) throw std::bad_alloc();
        return p;
    }
    void do_deallocate(void* p, size_t, size_t) override { std::free(p); }
    bool do_is_equal(const std::pmr::memory_resource& other) const noexcept override {
        return this == &other;
    }
};

}  // namespace

QRNReader::QRNReader()
    : blockSource_(std::make_unique<LargeBlockSource>()),
      numberPool_(
          std::make_unique<std::pmr::monotonic_buffer_resource>(size_t(64) << 10, blockSource_.get())) {}

QRNReader::~QRNReader() = default;

bool QRNReader::Refill() {
    if (!blocks_ || stopped_) return false;
    const char* b = nullptr;
    const char* e = nullptr;
    if (!blocks_->Next(b, e)) {
        p_ = e_ = nullptr;
        return false;
    }
    if (blockDone && !blockDone(blocks_->Position(), fileSize_)) {
        stopped_ = true;
        p_ = e_ = nullptr;
        return false;
    }
    p_ = b;
    e_ = e;
    return true;
}

void QRNReader::SkipWhite() {
    for (;;) {
        while (p_ < e_ && IsWhite(*p_)) {
            if (*p_ == '\n')
                lineColumn = 0;
            else
                ++lineColumn;
            ++p_;
        }
        if (p_ < e_ || !Refill()) return;
    }
}

int QRNReader::PeekChar() {
    if (!pendingToken.empty()) {
        lineColumn = static_cast<int64_t>(pendingToken.size()) + 1;
        return static_cast<unsigned char>(pendingToken[0]);
    }
    SkipWhite();
    return p_ < e_ ? static_cast<unsigned char>(*p_) : EOF;
}

bool QRNReader::NextToken(std::string_view& token) {
    SkipWhite();
    if (p_ >= e_) {
        token = std::string_view();
        return false;
    }
    // A block ends after a line feed, so a token never runs past its block.
    const char* start = p_;
    while (p_ < e_ && !IsWhite(*p_)) ++p_;
    token = std::string_view(start, p_ - start);
    lineColumn += static_cast<int64_t>(token.size());
    if (p_ < e_) {
        const char end = *p_++;
        if (end == '\n') {
            lineColumn = 0;
        } else if (end == '\r' && p_ < e_ && *p_ == '\n') {
            // "\r\n" is one line end.
            ++p_;
            lineColumn = 0;
        } else {
            ++lineColumn;
        }
    }
    return true;
}

bool QRNReader::ReadToken(std::string& token) {
    if (!pendingToken.empty()) {
        token.swap(pendingToken);
        pendingToken.clear();
        lineColumn = static_cast<int64_t>(token.size()) + 1;
        return true;
    }
    std::string_view view;
    NextToken(view);
    token.assign(view.data(), view.size());
    return !token.empty();
}

void QRNReader::SkipLineComment() {
    for (;;) {
        const char* nl = p_ < e_ ? static_cast<const char*>(std::memchr(p_, '\n', e_ - p_)) : nullptr;
        if (nl) {
            p_ = nl + 1;
            lineColumn = 0;
            return;
        }
        p_ = e_;
        if (!Refill()) return;
    }
}

bool QRNReader::FeedComment(char c) {
    if (c == '\n')
        lineColumn = 0;
    else
        ++lineColumn;
    if (commentPrevious_ == '*' && c == '/') {
        commentPrevious_ = 0;
        return --commentDepth_ == 0;
    }
    if (commentPrevious_ == '/' && c == '*') {
        commentPrevious_ = 0;
        ++commentDepth_;
        return false;
    }
    commentPrevious_ = c;
    return false;
}

void QRNReader::SkipBlockComment() {
    if (commentDepth_ == 0) {
        commentDepth_ = 1;
        commentPrevious_ = 0;
    }
    for (;;) {
        while (p_ < e_) {
            if (FeedComment(*p_++)) return;
        }
        if (!Refill()) {
            commentDepth_ = 0;
            return;
        }
    }
}

bool QRNReader::SkipComments() {
    for (;;) {
        const int c = PeekChar();
        if (c == EOF) return false;
        if (c != '/') return true;
        if (!pendingToken.empty()) {
            if (pendingToken.size() < 2 || (pendingToken[1] != '/' && pendingToken[1] != '*')) return true;
            const bool endedByLineFeed = pendingEndedByLineFeed_;
            if (pendingToken[1] == '/') {
                // The comment ends at the line feed that ended the token, else at the next one.
                pendingToken.clear();
                lineColumn = endedByLineFeed ? 0 : 1;
                if (!endedByLineFeed) SkipLineComment();
                continue;
            }
            // The comment's text begins with the token's third character; it may close inside the
            // token, whose rest is then read as if it followed the comment in the file.
            commentDepth_ = 1;
            commentPrevious_ = 0;
            size_t i = 2;
            bool closed = false;
            while (i < pendingToken.size() && !closed) closed = FeedComment(pendingToken[i++]);
            if (closed) {
                pendingToken.erase(0, i);
                lineColumn = endedByLineFeed ? 0 : 1;
                continue;
            }
            pendingToken.clear();
            lineColumn = endedByLineFeed ? 0 : 1;
            // The white space that ended the token belongs to the comment too.
            FeedComment(endedByLineFeed ? '\n' : ' ');
            SkipBlockComment();
            continue;
        }
        // c is at p_; a block ends after a line feed, so its next character is in the block too,
        // unless the file ends.
        const char next = p_ + 1 < e_ ? p_[1] : '\0';
        if (next == '/') {
            p_ += 2;
            SkipLineComment();
            continue;
        }
        if (next == '*') {
            p_ += 2;
            lineColumn += 2;
            commentDepth_ = 0;
            SkipBlockComment();
            continue;
        }
        return true;
    }
}

int QRNReader::Read(const std::string& path) {
    lineColumn = 0;
    pendingToken.clear();
    const ReadOnlyFile file(path);
    if (!file.IsOpen()) return file.OpenError();
    fileSize_ = file.Size();
    // A node line takes some 40 bytes, an element line more; the lists grow past this when needed.
    // Untouched capacity costs address space only.
    const uint64_t estimate = fileSize_ / 64 + 16;
    nodes.reserve(static_cast<size_t>(estimate));
    elements.reserve(static_cast<size_t>(estimate));

    TextBlockReader blocks(file.Descriptor(), kBlockBytes);
    blocks_ = &blocks;
    stopped_ = false;
    p_ = e_ = nullptr;
    Refill();

    std::string keyword;
    std::vector<int64_t> numbers;
    std::string_view token;
    while (SkipComments()) {
        const bool fromFile = pendingToken.empty();
        if (fromFile) {
            if (!NextToken(token)) break;
            keyword.assign(token.data(), token.size());
        } else {
            keyword.swap(pendingToken);
            pendingToken.clear();
            lineColumn = static_cast<int64_t>(keyword.size()) + 1;
        }
        for (char& ch : keyword)
            if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
        const bool isNode = keyword == "node";

        // The tokens after the keyword, converted as they come: a node keeps its count and its
        // coordinates, an element every integer.
        int tokenCount = 1;
        double coordinates[3] = {0, 0, 0};
        numbers.clear();
        for (;;) {
            const bool previousEndedLine = lineColumn == 0;
            if (PeekChar() == EOF) break;
            NextToken(token);
            if (previousEndedLine) {
                pendingToken.assign(token.data(), token.size());
                pendingEndedByLineFeed_ = lineColumn == 0;
                break;
            }
            ++tokenCount;
            const char* b = token.data();
            const char* e = b + token.size();
            if (isNode) {
                if (tokenCount >= 3 && tokenCount <= 5) {
                    double v = 0;
                    if (!textvalues::ParseReal(b, e, v)) v = 0;
                    coordinates[tokenCount - 3] = v;
                }
            } else {
                int64_t v = 0;
                textvalues::ParseSigned(b, e, v);
                numbers.push_back(v);
            }
        }
        if (isNode) {
            if (nodes.empty()) is2D = tokenCount == 4;
            // The second coordinate is the node's Z, the third its Y (none in a flat model).
            nodes.emplace_back(coordinates[0], is2D ? 0.0 : coordinates[2], coordinates[1],
                               static_cast<int64_t>(nodes.size()));
        } else {
            elements.emplace_back(numberPool_.get());
            QRNElement& element = elements.back();
            element.type = keyword;
            element.numbers.assign(numbers.begin(), numbers.end());
        }
    }
    blocks_ = nullptr;
    p_ = e_ = nullptr;
    int result = 0;
    if (stopped_)
        result = ECANCELED;
    else if (blocks.ReadError() != 0)
        result = blocks.ReadError();
    if (result != 0) {
        nodes.clear();
        elements.clear();
        is2D = false;
    }
    pendingToken.clear();
    return result;
}
