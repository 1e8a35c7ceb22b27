// SPDX-License-Identifier: MIT
#include "platform/local/storage/checksum.h"

#include <bit>
#include <cstring>

namespace platform::local {

namespace {

// Hashes a block in three stages: 32-byte stripes spread over four lanes, then the remaining
// eight-byte words, then single bytes, with a last mix over the result. Arithmetic is unsigned and
// meant to wrap at 64 bits. Changing a constant, a rotation or the order of steps changes every
// result, so checksums stored earlier would no longer match.
constexpr std::uint64_t kPrime1 = 0x9E3779B185EBCA87ULL;
constexpr std::uint64_t kPrime2 = 0xC2B2AE3D27D4EB4FULL;
constexpr std::uint64_t kPrime3 = 0x165667B19E3779F9ULL;
constexpr std::uint64_t kPrime4 = 0x85EBCA77C2B2AE63ULL;
constexpr std::uint64_t kPrime5 = 0x27D4EB2F165667C5ULL;

std::uint64_t RotateLeft(std::uint64_t value, int bits) {
  // Needs bits from 1 to 63: with 0 the right shift would be by 64, which is undefined.
  return (value << bits) | (value >> (64 - bits));
}

// Little-endian words whatever the machine, so that a file checks the same everywhere.
std::uint64_t Word(const unsigned char* at) {
  std::uint64_t value = 0;
  // Copying instead of casting the pointer allows any alignment.
  std::memcpy(&value, at, sizeof value);
  if constexpr (std::endian::native == std::endian::big) {
    value = __builtin_bswap64(value);
  }
  return value;
}

std::uint64_t Round(std::uint64_t lane, std::uint64_t input) {
  return RotateLeft(lane + input * kPrime2, 31) * kPrime1;
}

std::uint64_t Merge(std::uint64_t hash, std::uint64_t lane) {
  return (hash ^ Round(0, lane)) * kPrime1 + kPrime4;
}

}  // namespace

std::uint64_t Checksum(const void* data, std::size_t size, std::uint64_t seed) {
  const auto* at = static_cast<const unsigned char*>(data);
  const unsigned char* end = at + size;
  std::uint64_t hash = 0;
  // For 45 bytes, one stripe takes 32, one word takes 8 and the byte loop takes 5. Below 32 bytes
  // the lanes are skipped; empty input gets only the seed, a constant and the last mix.
  if (size >= 32) {
    std::uint64_t lanes[4] = {seed + kPrime1 + kPrime2, seed + kPrime2, seed, seed - kPrime1};
    for (; at + 32 <= end; at += 32) {
      lanes[0] = Round(lanes[0], Word(at));
      lanes[1] = Round(lanes[1], Word(at + 8));
      lanes[2] = Round(lanes[2], Word(at + 16));
      lanes[3] = Round(lanes[3], Word(at + 24));
    }
    hash = RotateLeft(lanes[0], 1) + RotateLeft(lanes[1], 7) + RotateLeft(lanes[2], 12) +
           RotateLeft(lanes[3], 18);
    for (std::uint64_t lane : lanes) hash = Merge(hash, lane);
  } else {
    hash = seed + kPrime5;
  }
  hash += size;
  for (; at + 8 <= end; at += 8)
    hash = RotateLeft(hash ^ Round(0, Word(at)), 27) * kPrime1 + kPrime4;
  for (; at < end; ++at) hash = RotateLeft(hash ^ (*at * kPrime5), 11) * kPrime1;
  hash ^= hash >> 33;
  hash *= kPrime2;
  hash ^= hash >> 29;
  hash *= kPrime3;
  return hash ^ (hash >> 32);
}

}  // namespace platform::local
