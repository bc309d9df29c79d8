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
    // The same in data's own memory: a text of megabytes is held once while it is enciphered (twice only
    // when it lacks room for the padding and length word).
    static std::string EncryptOwned(std::string data, std::string_view key);
    // The inverse; throws DecryptError when the length word does not fit the data before it.
    static std::string Decrypt(std::string_view data, std::span<const std::uint8_t> key);
    static std::string Decrypt(std::string_view data, std::string_view key);

    // A text key as the cipher sees it: its UTF-16 little-endian bytes, zero-padded or cut to 16 bytes.
    static Key KeyOfString(std::string_view key);
    static Key KeyOfBytes(std::span<const std::uint8_t> key);

    // The raw cipher over whole words, in place; arrays of fewer than two words are left as they are.
    static void EncryptWords(std::span<std::uint32_t> v, const Key& key);

    // EncryptOwned spread over calls, its output byte for byte: the cipher walks the words in order within
    // each round, so where it stopped (round, word, the running sum and last word) carries it on, and a text
    // of megabytes is enciphered a slice at a time, in its own memory: its whole words where they lie, the
    // last (partial) word and the length word beside it, so the text is never copied or grown.
    class Encipherer {
    public:
        Encipherer(std::string data, std::string_view key);
        // Enciphers about words more words (one word of one round each); true once all rounds are done.
        bool Step(std::size_t words);
        bool Done() const { return m_At.rounds == 0; }
        // The enciphered bytes, 4 per word, once Done: Head then Tail (valid while this lives).
        std::string_view Head() const { return m_Text; }
        std::string_view Tail() const { return {m_Tail.data(), m_TailSize}; }
        // Head and Tail as one string.
        std::string Take();
        // Where the cipher stands (the one-call cipher walks the same way): rounds left, the running sum, the
        // last word written, the next word of the round under way.
        struct Position {
            std::uint32_t rounds = 0, sum = 0, z = 0;
            std::size_t next = 0;
        };

    private:
        std::string m_Text;
        std::array<char, 8> m_Tail{};
        std::size_t m_TailSize = 0;
        Key m_Key{};
        Position m_At;
    };
    static void DecryptWords(std::span<std::uint32_t> v, const Key& key);
};

}  // namespace GameFramework
