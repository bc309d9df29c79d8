// The enciphered text layout: sizes, a known-answer vector, round trips, damaged length words, the key.
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/statics.h"
#include "framework/files/file_crypto.h"
#include "framework/files/xxtea_helper.h"
#include "tests/support/player_fixture.h"

using namespace GameFramework;

namespace {
// Takes unsigned values because bytes such as 0xe4 would be a narrowing error in a braced list of
// signed char.
std::string Bytes(std::initializer_list<unsigned> values) {
    std::string out;
    for (unsigned v : values) out.push_back(static_cast<char>(v));
    return out;
}
// Writes each word lowest byte first, whatever the machine's own byte order: 0x64636261 becomes 61
// 62 63 64, "abcd". Tests use it to build ciphertext whose length word they choose themselves.
std::string WordsToBytes(const std::vector<std::uint32_t>& words) {
    std::string out(4 * words.size(), '\0');
    for (size_t i = 0; i < out.size(); ++i) out[i] = static_cast<char>(words[i / 4] >> (8 * (i % 4)));
    return out;
}
}  // namespace

class FileCryptoTest : public TestSupport::PlayerTest {};

TEST_F(FileCryptoTest, SizeIsFourTimesWordsPlusLengthWord) {
    // The lengths lie on and around word boundaries, where the rounding could go wrong.
    for (size_t length : {0u, 1u, 3u, 4u, 5u, 8u, 9u, 100u, 4093u}) {
        const std::string text(length, 'x');
        // The text is padded to whole words and one length word is added: 5 bytes take 2 words
        // plus 1, so 12 bytes. Empty text has no length word either and gives no bytes at all.
        const size_t expected = length == 0 ? 0 : 4 * ((length + 3) / 4 + 1);
        const auto bytes = FileCrypto::EncryptText(text);
        EXPECT_EQ(bytes.size(), expected) << "length " << length;
        EXPECT_EQ(FileCrypto::DecryptText(bytes), text) << "length " << length;
        EXPECT_EQ(FileCrypto::EncryptOwnedText(text), bytes) << "the same bytes from a text given away";
    }
}

// Worked out from the written layout (UTF-8, little-endian words, length word, XXTEA under the UTF-16LE
// bytes of "JaRuVint") by a separate script, not by this code.
TEST_F(FileCryptoTest, KnownAnswerUnderTheDefaultKey) {
    EXPECT_EQ(FileCrypto::EncryptText("abc"), Bytes({0x6e, 0xe4, 0x4d, 0x27, 0xf6, 0x74, 0x07, 0x0c}));
    const auto hello = Bytes({0xd6, 0x3e, 0xc1, 0x6b, 0xbd, 0xf8, 0xb6, 0x9f, 0x90, 0xa2,
                              0x0a, 0x16, 0xe6, 0x62, 0x8b, 0xfd, 0x51, 0x12, 0x79, 0x5f});
    // The text is 13 bytes in UTF-8, 7 of ASCII and two characters of 3 each: 4 data words and the
    // length word, 20 bytes.
    EXPECT_EQ(FileCrypto::EncryptText("Hello, 世界"), hello);
    EXPECT_EQ(FileCrypto::DecryptText(hello), "Hello, 世界");
}

// Works on the words directly, without padding or a length word, so a failure here lies in the
// cipher and not in the text layout. Both calls change the vector in place.
TEST_F(FileCryptoTest, PublishedCipherVectorOfTheRawWords) {
    std::vector<std::uint32_t> v{0, 0};
    XXTEAHelper::EncryptWords(v, XXTEAHelper::Key{});
    EXPECT_EQ(v, (std::vector<std::uint32_t>{0x053704ab, 0x575d8c80}));
    XXTEAHelper::DecryptWords(v, XXTEAHelper::Key{});
    EXPECT_EQ(v, (std::vector<std::uint32_t>{0, 0}));
}

TEST_F(FileCryptoTest, ChineseTextRoundTripsAndItsLengthCountsUtf8Bytes) {
    const std::string text = "资源清单|版本 1.0\n中文文本";
    const auto bytes = FileCrypto::EncryptText(text);
    EXPECT_EQ(bytes.size(), 4 * ((text.size() + 3) / 4 + 1));
    EXPECT_EQ(FileCrypto::DecryptText(bytes), text);
}

TEST_F(FileCryptoTest, StringKeyIsItsUtf16LittleEndianBytes) {
    // Eight ASCII characters at two bytes each fill the 16-byte key exactly.
    const std::uint8_t keyBytes[16] = {'J', 0, 'a', 0, 'R', 0, 'u', 0, 'V', 0, 'i', 0, 'n', 0, 't', 0};
    EXPECT_EQ(XXTEAHelper::Encrypt("payload", keyBytes),
              XXTEAHelper::Encrypt("payload", std::string("JaRuVint")));
    EXPECT_EQ(XXTEAHelper::KeyOfString("JaRuVint"), XXTEAHelper::KeyOfBytes(keyBytes));
}

// The layout must turn damage into DecryptError, since a caller could not tell garbage from text.
TEST_F(FileCryptoTest, DamagedOrForeignBytesAreAnErrorNotGarbage) {
    const auto good = FileCrypto::EncryptText("a manifest line|with fields");
    auto flipped = good;
    flipped[flipped.size() - 1] ^= 0x40;
    // Cuts off one whole word, so the size is still a multiple of four and a size check alone
    // would let it through; the bare "abc" below is the case with a broken size.
    auto truncated = good.substr(0, good.size() - 4);
    std::vector<std::uint32_t> lengthTooLong{0x61616161, 5};  // one word of data, a length of 5
    // Enciphered under the key in use, so it deciphers correctly and only the check of the length
    // word can refuse it.
    XXTEAHelper::EncryptWords(lengthTooLong, XXTEAHelper::KeyOfString(FileCrypto::FileKey()));
    const auto tooLong = WordsToBytes(lengthTooLong);

    for (const auto& bytes : {flipped, truncated, tooLong, std::string("abc")}) {
        EXPECT_THROW(FileCrypto::DecryptText(bytes), DecryptError);
    }
    // Changed last, since the cases above depend on the earlier key. The bytes are intact here and
    // only the key is wrong.
    FileCrypto::SetFileKey("Other8ch");
    EXPECT_THROW(FileCrypto::DecryptText(good), DecryptError);
}

// The limit from the accepted side: one data word holds 4 bytes, so length 4 passes, where 5 is
// refused in the test above.
TEST_F(FileCryptoTest, LengthWordEqualToTheDataFitsExactly) {
    std::vector<std::uint32_t> words{0x64636261, 4};  // "abcd", length 4: the largest length that fits
    XXTEAHelper::EncryptWords(words, XXTEAHelper::KeyOfString("JaRuVint"));
    EXPECT_EQ(FileCrypto::DecryptText(WordsToBytes(words)), "abcd");
}

TEST_F(FileCryptoTest, KeyIsASettingThatTestsReset) {
    EXPECT_EQ(FileCrypto::FileKey(), "JaRuVint");
    FileCrypto::SetFileKey("AbCdEfGh");
    const auto bytes = FileCrypto::EncryptText("text");
    // Proves that EncryptText used the new key; the round trip below would succeed under any key
    // that both calls share.
    EXPECT_NE(bytes, XXTEAHelper::Encrypt("text", std::string("JaRuVint")));
    EXPECT_EQ(FileCrypto::DecryptText(bytes), "text");
    Engine::Statics::ResetAll();
    EXPECT_EQ(FileCrypto::FileKey(), "JaRuVint");
}

// Enciphered a slice at a time, a text gives the bytes of the one call, whatever the slices: a slice may
// end inside a round, at its last word or between rounds.
TEST_F(FileCryptoTest, TextEncipheredInSlicesIsTheOneCallsBytes) {
    // The longest text makes 10000 data words and a length word, enough for many slices in each
    // round.
    for (const std::size_t length : {0u, 1u, 3u, 4u, 5u, 8u, 203u, 40000u}) {
        std::string text(length, '\0');
        // Steps 15 letters at a time, as 7919 % 26 is 15, giving a, p, e, t and so on. All 26
        // letters occur before any repeats, so neighbouring words differ.
        for (std::size_t i = 0; i < length; ++i) text[i] = static_cast<char>('a' + (i * 7919) % 26);
        const std::string whole = FileCrypto::EncryptText(text);
        // The last slice exceeds every text here, so it stands for doing the work in one step.
        for (const std::size_t slice : {1u, 2u, 3u, 1000u, 1u << 30}) {
            SCOPED_TRACE(std::to_string(length) + " bytes in slices of " + std::to_string(slice) + " words");
            auto cipher = FileCrypto::TextEncipherer(text);
            // Bounds the loop, so a cipher that never reports its end fails the test instead of
            // hanging it. The longest text in one-word slices needs about 60 thousand steps, 6
            // rounds over 10001 words, far below the limit of 4194304.
            std::size_t steps = 0;
            while (!cipher.Step(slice)) ASSERT_LT(++steps, 1u << 22);
            // The result can be read as two adjoining pieces or taken as one string, and both must
            // equal the one-call bytes.
            EXPECT_EQ(std::string(cipher.Head()) + std::string(cipher.Tail()), whole);
            EXPECT_EQ(cipher.Take(), whole);
        }
    }
}
