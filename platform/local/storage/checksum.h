// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <cstdint>

namespace platform::local {

// A fast 64-bit checksum (four multiply-rotate lanes, as in xxHash64) that catches damaged or
// misplaced bytes; the seed binds a block to its place in the file.
std::uint64_t Checksum(const void* data, std::size_t size, std::uint64_t seed);

}  // namespace platform::local
