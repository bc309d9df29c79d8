// XXTEA with the length word layout of the stored text files.
#include "framework/files/xxtea_helper.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <vector>

namespace GameFramework {
namespace {
constexpr std::uint32_t kDelta = 0x9E3779B9u;

std::uint32_t Mix(std::uint32_t y, std::uint32_t z, std::uint32_t sum, std::uint32_t p, std::uint32_t e,
                  const XXTEAHelper::Key& k) {
    return (((z >> 5) ^ (y << 2)) + ((y >> 3) ^ (z << 4))) ^ ((sum ^ y) + (k[(p & 3) ^ e] ^ z));
}

// The words are little-endian: on such a machine the bytes are copied as they lie (a cache file of many
// records is enciphered in one frame).
std::vector<std::uint32_t> ToWords(std::string_view data, size_t extra) {
    std::vector<std::uint32_t> words((data.size() + 3) / 4 + extra, 0);
    if constexpr (std::endian::native == std::endian::little) {
        if (!data.empty()) std::memcpy(words.data(), data.data(), data.size());
    } else {
        for (size_t i = 0; i < data.size(); ++i)
            words[i / 4] |= static_cast<std::uint32_t>(static_cast<unsigned char>(data[i])) << (8 * (i % 4));
    }
    return words;
}

std::string ToBytes(const std::vector<std::uint32_t>& words, size_t length) {
    std::string out(length, '\0');
    if constexpr (std::endian::native == std::endian::little) {
        if (length != 0) std::memcpy(out.data(), words.data(), length);
    } else {
        for (size_t i = 0; i < length; ++i)
            out[i] = static_cast<char>((words[i / 4] >> (8 * (i % 4))) & 0xFF);
    }
    return out;
}

void AppendUtf16(std::vector<std::uint8_t>& out, std::uint32_t unit) {
    out.push_back(static_cast<std::uint8_t>(unit & 0xFF));
    out.push_back(static_cast<std::uint8_t>(unit >> 8));
}

// UTF-8 to UTF-16 little-endian; a malformed byte stands for itself as one unit, so any text gives a key.
std::vector<std::uint8_t> Utf16Le(std::string_view text) {
    std::vector<std::uint8_t> out;
    for (size_t i = 0; i < text.size();) {
        const auto b = static_cast<unsigned char>(text[i]);
        size_t len = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 0;
        std::uint32_t cp = len == 1 ? b : len == 2 ? (b & 0x1F) : len == 3 ? (b & 0x0F) : (b & 0x07);
        bool ok = len != 0 && i + len <= text.size();
        for (size_t j = 1; ok && j < len; ++j) {
            const auto c = static_cast<unsigned char>(text[i + j]);
            ok = (c >> 6) == 2;
            cp = (cp << 6) | (c & 0x3F);
        }
        if (!ok) {
            AppendUtf16(out, b);
            ++i;
            continue;
        }
        i += len;
        if (cp >= 0x10000) {
            cp -= 0x10000;
            AppendUtf16(out, 0xD800 + (cp >> 10));
            AppendUtf16(out, 0xDC00 + (cp & 0x3FF));
        } else {
            AppendUtf16(out, cp);
        }
    }
    return out;
}
}  // namespace

XXTEAHelper::Key XXTEAHelper::KeyOfBytes(std::span<const std::uint8_t> key) {
    Key k{};
    for (size_t i = 0; i < key.size() && i < 16; ++i)
        k[i / 4] |= static_cast<std::uint32_t>(key[i]) << (8 * (i % 4));
    return k;
}

XXTEAHelper::Key XXTEAHelper::KeyOfString(std::string_view key) { return KeyOfBytes(Utf16Le(key)); }

namespace {
// Where a resumable encipherment stands; one whole call is the cipher's own loop.
using RoundState = XXTEAHelper::Encipherer::Position;

// The words of an array, as the raw cipher takes them.
struct ArrayWords {
    std::uint32_t* v;
    std::uint32_t Get(size_t i) const { return v[i]; }
    void Set(size_t i, std::uint32_t w) const { v[i] = w; }
};

// The little-endian words of a text's own bytes, the whole words of the text where they lie and the last
// ones (a partial word, zero-padded, and the length word) beside it: a text is enciphered in its own memory,
// never copied or grown.
struct TextWords {
    char* bytes;
    size_t whole;
    char* tail;
    char* At(size_t i) const { return i < whole ? bytes + 4 * i : tail + 4 * (i - whole); }
    std::uint32_t Get(size_t i) const {
        const char* at = At(i);
        std::uint32_t w = 0;
        if constexpr (std::endian::native == std::endian::little) {
            std::memcpy(&w, at, 4);
        } else {
            for (size_t j = 0; j < 4; ++j)
                w |= static_cast<std::uint32_t>(static_cast<unsigned char>(at[j])) << (8 * j);
        }
        return w;
    }
    void Set(size_t i, std::uint32_t w) const {
        char* at = At(i);
        if constexpr (std::endian::native == std::endian::little) {
            std::memcpy(at, &w, 4);
        } else {
            for (size_t j = 0; j < 4; ++j) at[j] = static_cast<char>((w >> (8 * j)) & 0xFF);
        }
    }
};

// Enciphers at most budget of the n words from where state stands; a round begins at word 0 with the sum
// raised.
template <class Words>
void EncryptSome(const Words& v, size_t n, const XXTEAHelper::Key& key, RoundState& state,
                 std::size_t budget) {
    while (state.rounds > 0 && budget > 0) {
        if (state.next == 0) state.sum += kDelta;
        const std::uint32_t sum = state.sum, e = (sum >> 2) & 3;
        std::uint32_t z = state.z;
        const size_t end = n - 1 - state.next > budget ? state.next + budget : n - 1;
        budget -= end - state.next;
        size_t p = state.next;
        for (; p < end; ++p) {
            z = v.Get(p) + Mix(v.Get(p + 1), z, sum, static_cast<std::uint32_t>(p), e, key);
            v.Set(p, z);
        }
        if (p == n - 1 && budget > 0) {
            z = v.Get(n - 1) + Mix(v.Get(0), z, sum, static_cast<std::uint32_t>(p), e, key);
            v.Set(n - 1, z);
            --budget;
            --state.rounds;
            p = 0;
        }
        state.z = z;
        state.next = p;
    }
}

std::uint32_t RoundsOf(size_t n) { return n < 2 ? 0 : 6 + 52 / static_cast<std::uint32_t>(n); }
}  // namespace

void XXTEAHelper::EncryptWords(std::span<std::uint32_t> v, const Key& key) {
    RoundState state{RoundsOf(v.size()), 0, v.empty() ? 0 : v.back(), 0};
    EncryptSome(ArrayWords{v.data()}, v.size(), key, state, SIZE_MAX);
}

XXTEAHelper::Encipherer::Encipherer(std::string data, std::string_view key)
    : m_Text(std::move(data)), m_Key(KeyOfString(key)) {
    if (m_Text.empty()) return;
    const size_t length = m_Text.size(), whole = length / 4;
    // The partial word's bytes, zero-padded, then the length word.
    m_TailSize = length % 4 == 0 ? 4 : 8;
    std::memcpy(m_Tail.data(), m_Text.data() + 4 * whole, length % 4);
    m_Text.resize(4 * whole);
    const size_t n = whole + m_TailSize / 4;
    TextWords{m_Text.data(), m_Text.size() / 4, m_Tail.data()}.Set(n - 1, static_cast<std::uint32_t>(length));
    m_At.rounds = RoundsOf(n);
    m_At.z = static_cast<std::uint32_t>(length);
}

bool XXTEAHelper::Encipherer::Step(std::size_t words) {
    EncryptSome(TextWords{m_Text.data(), m_Text.size() / 4, m_Tail.data()},
                m_Text.size() / 4 + m_TailSize / 4, m_Key, m_At, std::max<std::size_t>(words, 1));
    return Done();
}

std::string XXTEAHelper::Encipherer::Take() {
    m_Text.append(Tail());
    m_TailSize = 0;
    return std::move(m_Text);
}

void XXTEAHelper::DecryptWords(std::span<std::uint32_t> v, const Key& key) {
    const size_t n = v.size();
    if (n < 2) return;
    std::uint32_t rounds = 6 + 52 / static_cast<std::uint32_t>(n);
    std::uint32_t sum = rounds * kDelta, y = v[0], z;
    do {
        const std::uint32_t e = (sum >> 2) & 3;
        std::uint32_t p = static_cast<std::uint32_t>(n - 1);
        for (; p > 0; --p) {
            z = v[p - 1];
            y = v[p] -= Mix(y, z, sum, p, e, key);
        }
        z = v[n - 1];
        y = v[0] -= Mix(y, z, sum, p, e, key);
        sum -= kDelta;
    } while (--rounds);
}

std::string XXTEAHelper::Encrypt(std::string_view data, std::span<const std::uint8_t> key) {
    if (data.empty()) return {};
    auto words = ToWords(data, 1);
    words.back() = static_cast<std::uint32_t>(data.size());
    EncryptWords(words, KeyOfBytes(key));
    return ToBytes(words, words.size() * 4);
}

std::string XXTEAHelper::Encrypt(std::string_view data, std::string_view key) {
    return Encrypt(data, Utf16Le(key));
}

std::string XXTEAHelper::EncryptOwned(std::string data, std::string_view key) {
    Encipherer cipher(std::move(data), key);
    cipher.Step(SIZE_MAX);
    return cipher.Take();
}

std::string XXTEAHelper::Decrypt(std::string_view data, std::span<const std::uint8_t> key) {
    if (data.empty()) return {};
    auto words = ToWords(data, 0);
    DecryptWords(words, KeyOfBytes(key));
    // The length word must fit the words before it; anything longer means the bytes are not ours.
    const std::uint64_t length = words.back();
    const std::uint64_t capacity = 4 * static_cast<std::uint64_t>(words.size() - 1);
    if (length > capacity)
        throw DecryptError("enciphered text is damaged: length word " + std::to_string(length) +
                           " exceeds the " + std::to_string(capacity) + " bytes before it");
    return ToBytes(words, static_cast<size_t>(length));
}

std::string XXTEAHelper::Decrypt(std::string_view data, std::string_view key) {
    return Decrypt(data, Utf16Le(key));
}

}  // namespace GameFramework
