// The file key setting and the text cipher.
#include "framework/files/file_crypto.h"

#include "engine/core/statics.h"
#include "framework/files/xxtea_helper.h"

namespace GameFramework {
namespace {
std::string& Key() {
    static std::string key = FileCrypto::kDefaultFileKey;
    return key;
}
const bool kReset =
    Engine::Statics::OnReset([] { Key() = FileCrypto::kDefaultFileKey; }, Engine::Statics::Layer::Framework);
}  // namespace

const std::string& FileCrypto::FileKey() { return Key(); }
void FileCrypto::SetFileKey(std::string key) { Key() = std::move(key); }

// std::string holds UTF-8 already, so text and its encoded bytes are the same sequence.
std::string FileCrypto::EncryptText(std::string_view text) { return XXTEAHelper::Encrypt(text, Key()); }
std::string FileCrypto::EncryptOwnedText(std::string text) {
    return XXTEAHelper::EncryptOwned(std::move(text), Key());
}
XXTEAHelper::Encipherer FileCrypto::TextEncipherer(std::string text) {
    return XXTEAHelper::Encipherer(std::move(text), Key());
}
std::string FileCrypto::DecryptText(std::string_view bytes) { return XXTEAHelper::Decrypt(bytes, Key()); }

}  // namespace GameFramework
