// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <cstdint>

namespace platform::local {

// The backup format's own fast 64-bit checksum, which catches damaged or misplaced bytes; the
// seed binds a block to its place in the file. It takes xxHash64's lanes, rounds and final
// mixing but not its four-byte step, so it is not xxHash64 and gives other values for many
// lengths. Its values are part of every backup file written (backup_media_format.h): changing
// any of it makes the earlier files unreadable.
std::uint64_t Checksum(const void* data, std::size_t size, std::uint64_t seed);

}  // namespace platform::local
