// Text to enciphered bytes and back, under the file key that every stored manifest and cache shares.
#pragma once
#include <string>
#include <string_view>

#include "framework/files/xxtea_helper.h"

namespace GameFramework {

class FileCrypto {
public:
    // The key of the stored text files. It only keeps the files from being read or edited as plain text:
    // it ships inside every build, so it is obfuscation, not protection. A build reads only files written
    // under its own key, as do the packer and the content server that produce "ABFiles.txt".
    static const std::string& FileKey();
    static void SetFileKey(std::string key);
    static constexpr const char* kDefaultFileKey = "JaRuVint";

    // UTF-8 text to its enciphered bytes (4 × (ceil(L / 4) + 1) bytes, none for empty text).
    static std::string EncryptText(std::string_view text);
    // The same into text's own memory (a large text is not held three times while it is enciphered).
    static std::string EncryptOwnedText(std::string text);
    // The same a slice at a time (XXTEAHelper::Encipherer), for a text too large for one frame.
    static XXTEAHelper::Encipherer TextEncipherer(std::string text);
    // The text back; throws DecryptError when the bytes are damaged or under another key.
    static std::string DecryptText(std::string_view bytes);
};

}  // namespace GameFramework
