// hgame-pack: the content packer's command line (docs/CONTENT_PACKER.md).
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/local_file.h"
#include "tools/code_signing.h"
#include "tools/content_check.h"
#include "tools/content_packer.h"
#include "tools/pack_description.h"

namespace {

namespace fs = std::filesystem;

// Turns a command line into one of five commands and an exit status: 0 for success, 1 for a run
// that failed or found errors, 2 for a command line it cannot use. main takes the command word off
// and passes the rest on. The pack, list and verify runners each parse it into an Arguments, load
// the description and then call the packer library, while keygen and pubkey use their arguments
// directly. Exceptions from any of them end in main's handler, so the runners hold no error
// handling of their own.
constexpr const char* kUsage =
    "usage:\n"
    "  hgame-pack pack DESCRIPTION.json [--source DIR] [--out DIR] [--data DIR] [--server DIR] [--key FILE]\n"
    "                  [--remove-stale]\n"
    "      builds the packages and writes the app's data folder (--data, or OUT/data) and the content\n"
    "      server's tree (--server, or OUT/server); --source defaults to the description's folder, --key\n"
    "      overrides the description's signing.privateKey; files an earlier pack left that this one no\n"
    "      longer writes are named as stale, and removed with --remove-stale\n"
    "  hgame-pack list DESCRIPTION.json [--out DIR] [--data DIR] [--server DIR]\n"
    "      prints each destination's manifest: package name, stored name, size, MD5, version, encryption\n"
    "  hgame-pack verify DESCRIPTION.json [--out DIR] [--data DIR] [--server DIR] [--public-key FILE|TEXT]\n"
    "      checks every file against its manifest and every code signature against the public key\n"
    "  hgame-pack keygen PRIVATE.pem PUBLIC.txt\n"
    "      makes an Ed25519 key pair for code-module signing; never overwrites a file\n"
    "  hgame-pack pubkey PRIVATE.pem\n"
    "      prints the public key text the app's settings hold\n"
    "  hgame-pack --help\n";

// An empty problem means help was asked for, so the text goes to stdout with status 0. Otherwise
// the problem and the text go to stderr with status 2, which callers can tell from the 1 of a
// failed run.
int Usage(const std::string& problem) {
    if (problem.empty()) {
        std::cout << kUsage;
        return 0;
    }
    std::cerr << "hgame-pack: " << problem << "\n" << kUsage;
    return 2;
}

// The arguments pack, list and verify share, and the options each of them takes.
struct Arguments {
    // Left unset when not given, so Parse can tell a missing path from an empty one. After a
    // successful Parse the description is set and so is data, server or both; the runners
    // dereference the description without testing it.
    std::optional<fs::path> description, source, out, data, server, key;
    std::optional<std::string> publicKey;
    bool removeStale = false;
    std::string problem;

    // Options and the description may come in any order. A repeated option takes its last value,
    // but a second description is refused. On false, problem holds the text for Usage.
    bool Parse(const std::vector<std::string>& args, const std::vector<std::string>& allowed) {
        for (size_t i = 0; i < args.size(); ++i) {
            const std::string& a = args[i];
            // A lone "-" or an empty argument is not an option and so counts as the description.
            const bool option = a.size() > 1 && a[0] == '-';
            // Must come before the assignments below, which know every command's options: this
            // test is what makes list refuse --key, for example.
            if (option && std::find(allowed.begin(), allowed.end(), a) == allowed.end())
                return Fail("unexpected argument '" + a + "'");
            // The one option without a value. Handled before the general branch, which would
            // swallow the next argument.
            if (a == "--remove-stale") {
                removeStale = true;
                continue;
            }
            if (option) {
                // The next argument is taken whatever it looks like, so a value may itself begin
                // with '-'.
                if (i + 1 >= args.size()) return Fail(a + " needs a value");
                const std::string value = args[++i];
                if (a == "--source") source = value;
                if (a == "--out") out = value;
                if (a == "--data") data = value;
                if (a == "--server") server = value;
                if (a == "--key") key = value;
                if (a == "--public-key") publicKey = value;
                continue;
            }
            if (description) return Fail("unexpected argument '" + a + "'");
            description = a;
        }
        if (!description) return Fail("a description file is needed");
        // An explicit folder wins over the derived one: "--out build --data app" gives app and
        // build/server. With --data alone the server stays unset.
        if (out) {
            if (!data) data = *out / "data";
            if (!server) server = *out / "server";
        }
        if (!data && !server) return Fail("--out, --data or --server is needed");
        return true;
    }
    bool Fail(std::string text) {
        problem = std::move(text);
        return false;
    }
};

int RunPack(const std::vector<std::string>& args) {
    Arguments a;
    if (!a.Parse(args, {"--source", "--out", "--data", "--server", "--key", "--remove-stale"}))
        return Usage("pack: " + a.problem);
    const auto d = ContentPacker::LoadDescription(*a.description);
    ContentPacker::PackOptions options;
    options.source = a.source ? *a.source : a.description->parent_path();
    // The parent path of a bare "game.json" is empty, so the current folder stands in for it.
    if (options.source.empty()) options.source = ".";
    // A destination that was not asked for stays an empty path, which Pack takes as not to be
    // written.
    if (a.data) options.data = *a.data;
    if (a.server) options.server = *a.server;
    options.privateKey = a.key;
    options.removeStale = a.removeStale;
    const auto result = ContentPacker::Pack(d, options);
    // Leftovers, warnings and stale files go to stderr, which leaves stdout to the written files
    // and the public key line.
    for (auto& left : result.removedLeftovers)
        std::cerr << "removed the leftover of an interrupted pack: " << left.string() << "\n";
    for (auto& w : result.warnings) std::cerr << "warning: " << w << "\n";
    for (auto& f : result.files) std::cout << f.md5 << "  " << f.size << "  " << f.path.string() << "\n";
    for (auto& s : result.stale)
        std::cerr << (result.staleRemoved ? "removed stale: " : "stale: ") << s.string() << "\n";
    // Stale files left in place are only a warning; the status is still 0.
    if (!result.stale.empty() && !result.staleRemoved)
        std::cerr << "warning: " << result.stale.size()
                  << " stale file(s) left in place; pack again with --remove-stale to remove them\n";
    if (!result.publicKey.empty())
        std::cout << "code modules signed; public key: " << result.publicKey << "\n";
    return 0;
}

int RunList(const std::vector<std::string>& args) {
    Arguments a;
    if (!a.Parse(args, {"--out", "--data", "--server"})) return Usage("list: " + a.problem);
    const auto d = ContentPacker::LoadDescription(*a.description);
    int status = 0;
    for (const auto& dest : ContentPacker::ListContent(d, a.data.value_or(""), a.server.value_or(""))) {
        std::cout << ContentPacker::DestinationName(dest.destination) << "  " << dest.manifest.string();
        // One unreadable manifest sets the status to 1, but the loop goes on so that the other
        // destinations are still printed. The line begun above has no end yet, hence the leading
        // line break.
        if (!dest.error.empty()) {
            std::cout << "\n  error: " << dest.error << "\n";
            status = 1;
            continue;
        }
        std::cout << "  " << (dest.enciphered ? "enciphered" : "plain text") << "  version "
                  << dest.resourceVersion << "  data " << dest.resourceVersionData << "  "
                  << dest.packages.size() << " package(s)\n";
        for (const auto& p : dest.packages)
            std::cout << "  " << p.name << "  " << p.storedName << "  " << p.size << "  " << p.md5
                      << "  version " << p.version << "  " << (p.encrypted ? "encrypted" : "plain") << "\n";
    }
    return status;
}

int RunVerify(const std::vector<std::string>& args) {
    Arguments a;
    if (!a.Parse(args, {"--out", "--data", "--server", "--public-key"})) return Usage("verify: " + a.problem);
    const auto d = ContentPacker::LoadDescription(*a.description);
    std::optional<std::string> key = a.publicKey;
    // The key's text itself (64 hexadecimal digits), or the key file as keygen writes it.
    const bool keyText =
        key && key->size() == 64 && key->find_first_not_of("0123456789abcdefABCDEF") == std::string::npos;
    // Anything but exactly 64 hexadecimal digits is taken as a file name, so a key text that is
    // one digit short is looked up as a file.
    if (key && !keyText) {
        // Cleared so that the message cannot show an error left by an earlier call. If it is still
        // 0 after the failure, the message falls back to ENOENT.
        errno = 0;
        key = Engine::ReadFile(*key);
        // By now key has been overwritten with the empty result, so the message takes the name
        // from a.publicKey.
        if (!key)
            throw std::runtime_error("cannot read the public key file " + *a.publicKey + ": " +
                                     std::strerror(errno ? errno : ENOENT));
    }
    const auto result = ContentPacker::VerifyContent(d, a.data.value_or(""), a.server.value_or(""), key);
    for (const auto& p : result.problems) std::cout << "problem: " << p << "\n";
    std::cout << result.files << " file(s) and " << result.signatures << " signature(s) checked; "
              << (result.ok() ? "no problems" : std::to_string(result.problems.size()) + " problem(s)")
              << "\n";
    // Problems found give the same status as an exception caught in main; the printed text tells
    // the two apart.
    return result.ok() ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.empty()) return Usage("a command is needed");
    // Help is looked for among all arguments before any command runs, so "pack game.json --help"
    // packs nothing and returns 0.
    if (args[0] == "help" || std::find_if(args.begin(), args.end(), [](const std::string& a) {
                                 return a == "--help" || a == "-h";
                             }) != args.end())
        return Usage("");
    // Copied before the erase, which removes that element. Afterwards args[0] is the command's own
    // first argument, as keygen and pubkey expect.
    const std::string command = args[0];
    args.erase(args.begin());
    try {
        if (command == "pack") return RunPack(args);
        if (command == "list") return RunList(args);
        if (command == "verify") return RunVerify(args);
        if (command == "keygen") {
            if (args.size() != 2) return Usage("keygen needs PRIVATE.pem and PUBLIC.txt");
            std::cout << "public key (written to " << args[1] << "; the app's settings hold it): "
                      << ContentPacker::SigningKey::Generate(args[0], args[1]) << "\n";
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
