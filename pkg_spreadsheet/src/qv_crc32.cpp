#include "qv_crc32_p.h"

#include <zlib.h>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace qv {

namespace {

std::uint32_t tableCrc32(std::uint32_t crc, const unsigned char *data, std::size_t size)
{
    return static_cast<std::uint32_t>(::crc32_z(crc, data, size));
}

#if defined(__x86_64__)

// Folding: each 16-byte lane x of the message stands for x(t) * t^k modulo the polynomial, so a
// lane is carried forward over k bits by multiplying its halves by t^(k+32) and t^(k-32) (bits
// reflected, as the CRC is), which leaves a lane worth the same. Four lanes are carried 512 bits
// at a time, then folded into one over 128 bits each; the last lane and the bytes after it go to
// zlib, from a start that makes it add nothing of its own.
__attribute__((target("pclmul,sse2"))) inline __m128i load(const unsigned char *at)
{
    return _mm_loadu_si128(reinterpret_cast<const __m128i *>(at));
}

__attribute__((target("pclmul,sse2"))) inline __m128i fold(
    __m128i lane, __m128i constants, __m128i next)
{
    const __m128i low = _mm_clmulepi64_si128(lane, constants, 0x00);
    const __m128i high = _mm_clmulepi64_si128(lane, constants, 0x11);
    return _mm_xor_si128(_mm_xor_si128(low, high), next);
}

__attribute__((target("pclmul,sse2"))) std::uint32_t foldingCrc32(
    std::uint32_t crc, const unsigned char *p, std::size_t size)
{
    // t^(4*128+32) and t^(4*128-32), then t^(128+32) and t^(128-32), modulo the polynomial,
    // bits reflected: low half first.
    const __m128i by512 = _mm_set_epi64x(0x1c6e41596LL, 0x154442bd4LL);
    const __m128i by128 = _mm_set_epi64x(0x0ccaa009eLL, 0x1751997d0LL);

    // The register's start goes into the first four bytes, inverted as zlib does.
    __m128i x0 = _mm_xor_si128(load(p), _mm_cvtsi32_si128(static_cast<int>(~crc)));
    __m128i x1 = load(p + 16);
    __m128i x2 = load(p + 32);
    __m128i x3 = load(p + 48);
    p += 64;
    size -= 64;
    while (size >= 64) {
        x0 = fold(x0, by512, load(p));
        x1 = fold(x1, by512, load(p + 16));
        x2 = fold(x2, by512, load(p + 32));
        x3 = fold(x3, by512, load(p + 48));
        p += 64;
        size -= 64;
    }
    x1 = fold(x0, by128, x1);
    x2 = fold(x1, by128, x2);
    x3 = fold(x2, by128, x3);
    while (size >= 16) {
        x3 = fold(x3, by128, load(p));
        p += 16;
        size -= 16;
    }
    // zlib started from ~0 adds no start of its own: the CRC of the lane and the rest is the
    // CRC of the whole message.
    alignas(16) unsigned char lane[16];
    _mm_store_si128(reinterpret_cast<__m128i *>(lane), x3);
    const std::uint32_t folded = tableCrc32(0xFFFFFFFFu, lane, sizeof lane);
    return tableCrc32(folded, p, size);
}

bool hasCarrylessMultiply()
{
    static const bool has = __builtin_cpu_supports("pclmul") && __builtin_cpu_supports("sse2");
    return has;
}

#endif

} // namespace

std::uint32_t crc32(std::uint32_t crc, const void *data, std::size_t size)
{
    const auto *bytes = static_cast<const unsigned char *>(data);
#if defined(__x86_64__)
    // Below a few lanes the setting up costs more than it saves.
    if (size >= 256 && hasCarrylessMultiply())
        return foldingCrc32(crc, bytes, size);
#endif
    return tableCrc32(crc, bytes, size);
}

} // namespace qv
