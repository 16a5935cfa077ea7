// Buffers a run allocates up front, without exceptions: where memory is
// short, the allocation fails with nothing thrown (the standard's nothrow
// new may itself need memory for the exception it catches inside), and the
// run says so.
#pragma once

#include <cstddef>
#include <cstdlib>
#include <memory>

namespace elkard {

struct FreeBytes {
    void operator()(char* bytes) const noexcept { std::free(bytes); }
};
using ByteBuffer = std::unique_ptr<char[], FreeBytes>;

// size bytes, uninitialised; empty when they cannot be had.
inline ByteBuffer allocate_bytes(std::size_t size) noexcept {
    return ByteBuffer(static_cast<char*>(std::malloc(size)));
}

}  // namespace elkard
