// The publisher's signing keys: key pairs on disk, keys that cannot be used, and signatures the app's
// verification accepts.
#include "tools/code_signing.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <sys/stat.h>

#include "engine/core/local_file.h"
#include "framework/files/code_signature.h"
#include "tests/support/player_fixture.h"

using ContentPacker::SigningError;
using ContentPacker::SigningKey;

// Exercises key generation, loading and signing on real files in the fixture's sandbox, and hands
// the signatures to the app's own CodeSignature::Verify. Generate writes the private PEM and the
// public text to two paths and also returns that text; Load turns the private file back into an
// object that signs and reports its public key. The failure tests expect SigningError, then look
// at what is left on disk or at the wording of the message.
class CodeSigningTest : public TestSupport::PlayerTest {
protected:
    std::filesystem::path Path(const std::string& leaf) { return sandbox / leaf; }
};

TEST_F(CodeSigningTest, GeneratedPairSignsWhatTheAppVerifies) {
    // The public key is 32 bytes written as hexadecimal, two digits a byte, hence 64 characters;
    // the file holds the same text plus a line feed.
    const std::string publicText = SigningKey::Generate(Path("k.pem"), Path("k.pub"));
    EXPECT_EQ(publicText.size(), 64u);
    EXPECT_EQ(Engine::ReadFile(Path("k.pub")).value_or(""), publicText + "\n");
    struct stat st {};
    ASSERT_EQ(::stat(Path("k.pem").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);  // only the owner may read the private key

    const SigningKey key = SigningKey::Load(Path("k.pem"));
    EXPECT_EQ(key.PublicKeyText(), publicText);
    const std::string module = "module bytes \x01\x02";
    const std::string signature = key.Sign(module);
    EXPECT_EQ(signature.size(), GameFramework::CodeSignature::kSignatureSize);
    EXPECT_TRUE(GameFramework::CodeSignature::Verify(module, signature, publicText));
    // The public key file as written is accepted as the app's key text.
    EXPECT_TRUE(GameFramework::CodeSignature::Verify(module, signature, *Engine::ReadFile(Path("k.pub"))));

    const std::string otherKey = SigningKey::Generate(Path("o.pem"), Path("o.pub"));
    EXPECT_FALSE(GameFramework::CodeSignature::Verify(module, signature, otherKey));
}

TEST_F(CodeSigningTest, ExistingKeysAreNeverOverwritten) {
    const std::string first = SigningKey::Generate(Path("k.pem"), Path("k.pub"));
    const auto pem = Engine::ReadFile(Path("k.pem"));
    // Each of the two calls reuses just one taken path, so either file alone must be enough to
    // refuse. In the second call the private path is free, and it must still be free afterwards.
    EXPECT_THROW(SigningKey::Generate(Path("k.pem"), Path("new.pub")), SigningError);
    EXPECT_THROW(SigningKey::Generate(Path("new.pem"), Path("k.pub")), SigningError);
    EXPECT_EQ(Engine::ReadFile(Path("k.pem")), pem);
    EXPECT_EQ(SigningKey::Load(Path("k.pem")).PublicKeyText(), first);
    EXPECT_FALSE(std::filesystem::exists(Path("new.pem")));
}

TEST_F(CodeSigningTest, UnusableKeyFilesAreRefusedWithoutShowingTheirContent) {
    // A key of another algorithm, in the same PEM form.
    EVP_PKEY* raw = nullptr;
    // X25519 keys parse as PEM private keys but cannot sign, so this file gets past the PEM step
    // and reaches the check of the algorithm.
    auto* ctx = EVP_PKEY_CTX_new_id(EVP_PKEY_X25519, nullptr);
    ASSERT_TRUE(ctx && EVP_PKEY_keygen_init(ctx) == 1 && EVP_PKEY_keygen(ctx, &raw) == 1);
    EVP_PKEY_CTX_free(ctx);
    BIO* bio = BIO_new(BIO_s_mem());
    PEM_write_bio_PrivateKey(bio, raw, nullptr, nullptr, 0, nullptr, nullptr);
    char* data = nullptr;
    // data points into the BIO's own buffer, so the string must be copied out before BIO_free.
    const long size = BIO_get_mem_data(bio, &data);
    TestSupport::WriteTestFile(Path("x25519.pem"), std::string(data, static_cast<size_t>(size)));
    BIO_free(bio);
    EVP_PKEY_free(raw);

    const std::string secret = "SECRET-MATERIAL-THAT-MUST-NOT-BE-ECHOED";
    TestSupport::WriteTestFile(Path("garbage.pem"), secret);
    SigningKey::Generate(Path("k.pem"), Path("k.pub"));
    struct Case {
        std::string file, message;
    };
    const Case cases[] = {
        {"missing.pem", "cannot read"},
        {"garbage.pem", "holds no PEM private key"},
        {"k.pub", "holds no PEM private key"},  // the public half given by mistake
        {"x25519.pem", "not an Ed25519 key"},
    };
    for (const auto& c : cases) {
        try {
            SigningKey::Load(Path(c.file));
            ADD_FAILURE() << c.file << ": loaded";
        } catch (const SigningError& e) {
            const std::string what = e.what();
            EXPECT_NE(what.find(c.message), std::string::npos) << what;
            EXPECT_NE(what.find(c.file), std::string::npos) << what;
            EXPECT_EQ(what.find(secret), std::string::npos) << what;
        }
    }
}
