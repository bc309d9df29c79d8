// The block cipher of the stored text files: XXTEA (corrected block TEA) over little-endian 32-bit words.
#pragma once
#include <array>
#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>

namespace GameFramework {

// Enciphered bytes that cannot be deciphered into a plain text (damaged, truncated, or another key).
class DecryptError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class XXTEAHelper {
public:
    using Key = std::array<std::uint32_t, 4>;

    // Packs data into words, appends its length as one more word and enciphers them all; empty stays empty.
    static std::string Encrypt(std::string_view data, std::span<const std::uint8_t> key);
    static std::string Encrypt(std::string_view data, std::string_view key);
    // The same into data's own memory: a text of megabytes is held twice while it is enciphered, not three
    // times.
    static std::string EncryptOwned(std::string data, std::string_view key);
    // The inverse; throws DecryptError when the length word does not fit the data before it.
    static std::string Decrypt(std::string_view data, std::span<const std::uint8_t> key);
    static std::string Decrypt(std::string_view data, std::string_view key);

    // A text key as the cipher sees it: its UTF-16 little-endian bytes, zero-padded or cut to 16 bytes.
    static Key KeyOfString(std::string_view key);
    static Key KeyOfBytes(std::span<const std::uint8_t> key);

    // The raw cipher over whole words, in place; arrays of fewer than two words are left as they are.
    static void EncryptWords(std::span<std::uint32_t> v, const Key& key);
    static void DecryptWords(std::span<std::uint32_t> v, const Key& key);
};

}  // namespace GameFramework
