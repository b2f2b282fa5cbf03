// The key decoder on any terminal bytes: it must use them all and give only whole keys, either a
// character code or 0 with a scan code.
#include <cstddef>
#include <cstdint>

#include "platform/keys.h"

namespace {
class input_bytes : public byte_source {
public:
    input_bytes(const uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    int next(int) override { return pos_ < size_ ? data_[pos_++] : -1; }
    bool at_end() const { return pos_ >= size_; }

private:
    const uint8_t* data_;
    std::size_t size_;
    std::size_t pos_ = 0;
};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    input_bytes in(data, size);
    key_decoder keys(in);
    // Every call either reads a byte or gives up at the end: more calls than bytes (and the
    // byte a decoder may hold back) would mean it reads nothing and loops.
    for (std::size_t calls = 0; !in.at_end(); ++calls) {
        if (calls > size + 1)
            __builtin_trap();
        std::optional<key_event> key = keys.next();
        if (key && key->code == 0 && key->scan == 0)
            __builtin_trap();
    }
    return 0;
}
