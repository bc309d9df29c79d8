// hgame-pack: the content packer's command line (docs/CONTENT_PACKER.md).
#include <cstring>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "tools/code_signing.h"
#include "tools/content_packer.h"
#include "tools/pack_description.h"

namespace {

constexpr const char* kUsage =
    "usage:\n"
    "  hgame-pack pack DESCRIPTION.json [--source DIR] [--out DIR] [--data DIR] [--server DIR] [--key FILE]\n"
    "      builds the packages and writes the app's data folder (--data, or OUT/data) and the content\n"
    "      server's tree (--server, or OUT/server); --source defaults to the description's folder, --key\n"
    "      overrides the description's signing.privateKey\n"
    "  hgame-pack keygen PRIVATE.pem PUBLIC.txt\n"
    "      makes an Ed25519 key pair for code-module signing; never overwrites a file\n"
    "  hgame-pack pubkey PRIVATE.pem\n"
    "      prints the public key text the app's settings hold\n";

int Usage(const std::string& problem) {
    if (!problem.empty()) std::cerr << "hgame-pack: " << problem << "\n";
    std::cerr << kUsage;
    return 2;
}

int RunPack(const std::vector<std::string>& args) {
    std::optional<std::filesystem::path> description, source, out, data, server, key;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        auto value = [&](std::optional<std::filesystem::path>& slot) {
            if (i + 1 >= args.size()) return false;
            slot = args[++i];
            return true;
        };
        bool ok = true;
        if (a == "--source")
            ok = value(source);
        else if (a == "--out")
            ok = value(out);
        else if (a == "--data")
            ok = value(data);
        else if (a == "--server")
            ok = value(server);
        else if (a == "--key")
            ok = value(key);
        else if (!a.empty() && a[0] != '-' && !description)
            description = a;
        else
            return Usage("unexpected argument '" + a + "'");
        if (!ok) return Usage(a + " needs a value");
    }
    if (!description) return Usage("pack needs a description file");
    if (out) {
        if (!data) data = *out / "data";
        if (!server) server = *out / "server";
    }
    if (!data && !server) return Usage("pack needs --out, --data or --server");

    const auto d = ContentPacker::LoadDescription(*description);
    ContentPacker::PackOptions options;
    options.source = source ? *source : description->parent_path();
    if (options.source.empty()) options.source = ".";
    if (data) options.data = *data;
    if (server) options.server = *server;
    options.privateKey = key;
    const auto result = ContentPacker::Pack(d, options);
    for (auto& w : result.warnings) std::cerr << "warning: " << w << "\n";
    for (auto& f : result.files) std::cout << f.md5 << "  " << f.size << "  " << f.path.string() << "\n";
    if (!result.publicKey.empty())
        std::cout << "code modules signed; public key: " << result.publicKey << "\n";
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.empty() || args[0] == "--help" || args[0] == "-h") return Usage("");
    const std::string command = args[0];
    args.erase(args.begin());
    try {
        if (command == "pack") return RunPack(args);
        if (command == "keygen") {
            if (args.size() != 2) return Usage("keygen needs PRIVATE.pem and PUBLIC.txt");
            std::cout << ContentPacker::SigningKey::Generate(args[0], args[1]) << "\n";
            return 0;
        }
        if (command == "pubkey") {
            if (args.size() != 1) return Usage("pubkey needs PRIVATE.pem");
            std::cout << ContentPacker::SigningKey::Load(args[0]).PublicKeyText() << "\n";
            return 0;
        }
        return Usage("unknown command '" + command + "'");
    } catch (const std::exception& e) {
        std::cerr << "hgame-pack: " << e.what() << "\n";
        return 1;
    }
}
