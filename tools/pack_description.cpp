// Reading the packer's description: strict keys, typed values and the naming rules that keep every output
// path inside its folder and every manifest line well-formed.
#include "tools/pack_description.h"

#include <algorithm>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "engine/core/strings.h"
#include "framework/core/plain_name.h"
#include "framework/files/md5_utils.h"
#include "framework/settings/app_setting.h"
#include "framework/settings/project_settings.h"

namespace ContentPacker {
namespace {

using Json = nlohmann::json;

// Turns the JSON description into a PackDescription, throwing a DescriptionError at the first
// thing it cannot accept and collecting warnings for what is doubtful but usable. LoadDescription
// reads the file and hands the parsed JSON to ParseDescription, which goes through each object
// with a Reader that refuses unknown keys and checks names as it reads them. The order of reading
// matters: the game and version names serve as defaults and in checks further on, and dependencies
// are looked up once the packages are in. CheckWhole runs last, on the filled description, for the
// rules that span sections. Errors carry the key's path, and LoadDescription puts the file name in
// front.
[[noreturn]] void Fail(const std::string& where, const std::string& what) {
    throw DescriptionError(where + ": " + what);
}

// Edit distance ignoring ASCII case, for suggesting the key a misspelt one was meant to be.
size_t Distance(std::string_view a, std::string_view b) {
    auto lower = [](char c) { return Engine::AsciiLower(c); };
    // After round i, row[j] is the distance between the first i characters of a and the first j of
    // b. One row is enough because the overwritten upper-left value is kept in diagonal. "entrys"
    // against "entries" gives 2: one replacement and one insertion.
    std::vector<size_t> row(b.size() + 1);
    for (size_t j = 0; j <= b.size(); ++j) row[j] = j;
    for (size_t i = 1; i <= a.size(); ++i) {
        // Saved before the next line overwrites it: the first substitution of this round needs the
        // previous round's row[0].
        size_t diagonal = row[0];
        row[0] = i;
        for (size_t j = 1; j <= b.size(); ++j) {
            const size_t above = row[j];
            // The cheapest of dropping a character of a, adding one of b, or replacing one, which
            // costs nothing when the two match apart from case.
            row[j] = std::min(
                {row[j] + 1, row[j - 1] + 1, diagonal + (lower(a[i - 1]) == lower(b[j - 1]) ? 0 : 1)});
            diagonal = above;
        }
    }
    return row[b.size()];
}

// An object whose keys are all known: a misspelt key would otherwise drop a setting without a word. The
// keys are checked before any value is read, so a misspelt required key is reported as unknown (with the
// key it was probably meant to be), not as a missing one.
class Reader {
public:
    // Keeps a reference to the JSON, not a copy, so the object must outlive the Reader. The known
    // names are views too and come from string literals.
    Reader(const Json& json, std::string where, std::initializer_list<std::string_view> known)
        : json_(json), where_(std::move(where)), known_(known) {
        if (!json_.is_object()) Fail(where_, "must be a JSON object");
        for (auto& [key, value] : json_.items()) {
            if (std::find(known_.begin(), known_.end(), key) != known_.end()) continue;
            std::string hint;
            // Starting at 3 limits hints to keys at most 2 edits away, so "entrys" suggests
            // "entries" and a wholly different word gets no hint. With equal distances the key
            // declared first wins.
            size_t best = 3;
            for (auto k : known_)
                if (const size_t d = Distance(key, k); d < best) {
                    best = d;
                    hint = " (did you mean '" + std::string(k) + "'?)";
                }
            Fail(Key(key), "unknown key" + hint);
        }
    }
    Reader(const Reader&) = delete;
    Reader& operator=(const Reader&) = delete;

    // The top-level object has an empty where, which gives "game" rather than ".game"; nested ones
    // give paths such as "packages[0].name".
    std::string Key(const std::string& key) const { return where_.empty() ? key : where_ + "." + key; }
    const Json* Find(const std::string& key) {
        // Reading a key that the constructor was not told about is a mistake in this code, not in
        // the description, so it throws a logic_error. When adding a setting, add its name to the
        // Reader's list as well.
        if (std::find(known_.begin(), known_.end(), key) == known_.end())
            throw std::logic_error("description reader asked for an undeclared key " + Key(key));
        auto it = json_.find(key);
        // Null means only that the key is absent. A key set to JSON null is returned as a value
        // and then fails the type check of whoever reads it.
        return it == json_.end() ? nullptr : &*it;
    }
    const Json& Need(const std::string& key) {
        const Json* v = Find(key);
        if (!v) Fail(Key(key), "is required");
        return *v;
    }
    // Without a fallback the key is required; with one, even an empty string, it is optional. The
    // fallback stands in for an absent key only: a value of the wrong type still fails.
    std::string String(const std::string& key, std::optional<std::string> fallback = std::nullopt) {
        const Json* v = fallback ? Find(key) : &Need(key);
        if (!v) return *fallback;
        if (!v->is_string()) Fail(Key(key), "must be a string");
        return v->get<std::string>();
    }
    bool Bool(const std::string& key, bool fallback) {
        const Json* v = Find(key);
        if (!v) return fallback;
        if (!v->is_boolean()) Fail(Key(key), "must be true or false");
        return v->get<bool>();
    }
    std::int32_t Int(const std::string& key, std::int32_t fallback) {
        const Json* v = Find(key);
        if (!v) return fallback;
        return ToInt(*v, Key(key));
    }
    static std::int32_t ToInt(const Json& v, const std::string& where) {
        // Numbers written with a fraction or exponent are refused, even 1.0.
        if (!v.is_number_integer()) Fail(where, "must be an integer");
        // The JSON library stores non-negative parsed integers as unsigned. They are compared as
        // such first, since a huge one read as signed could turn negative and seem to fit.
        // 2147483647 passes and 2147483648 does not.
        const bool fits = v.is_number_unsigned()
                              ? v.get<std::uint64_t>() <= INT32_MAX
                              : v.get<std::int64_t>() >= INT32_MIN && v.get<std::int64_t>() <= INT32_MAX;
        if (!fits) Fail(where, "must fit a 32-bit signed integer");
        return static_cast<std::int32_t>(v.get<std::int64_t>());
    }
    // Returns null for an absent list, which callers have to test before iterating.
    const Json* Array(const std::string& key) {
        const Json* v = Find(key);
        if (v && !v->is_array()) Fail(Key(key), "must be a list");
        return v;
    }

private:
    const Json& json_;
    std::string where_;
    std::vector<std::string_view> known_;
};

std::string Quoted(const std::string& s) { return "'" + s + "'"; }

// Characters that a URL path would need escaped: the patch system joins names into URLs as they are.
bool IsUrlSafe(const std::string& s) {
    // '/' is not among the refused characters, so whole relative paths can be checked as well as
    // single names. Spaces and all non-ASCII bytes are refused.
    for (unsigned char c : s)
        if (c <= 0x20 || c >= 0x7F ||
            std::string_view("\"#%<>?[\\]^`{|}").find(static_cast<char>(c)) != std::string_view::npos)
            return false;
    return true;
}

bool HasControlOrBar(const std::string& s) {
    // '|' separates the fields of a manifest header and a line feed separates its lines, so either
    // one inside a value would break the layout. The bytes are taken as unsigned so that UTF-8
    // bytes from 0x80 up do not count as below 0x20.
    return std::any_of(s.begin(), s.end(), [](unsigned char c) { return c < 0x20 || c == 0x7F || c == '|'; });
}

void CheckPlain(const std::string& value, const std::string& where, bool urlSafe) {
    if (!GameFramework::IsPlainName(value))
        Fail(where, Quoted(value) + " is not a plain name (no '/', '\\', '..', NUL, not empty)");
    // Looks at what the plain-name test may let through; the order decides which message a value
    // with several problems gets.
    if (HasControlOrBar(value)) Fail(where, Quoted(value) + " must not hold '|' or control characters");
    if (urlSafe && !IsUrlSafe(value))
        Fail(where, Quoted(value) + " holds characters that a URL would need escaped");
}

// A relative path of plain parts ("core/", "data/xrd.pelmor3d"); empty and a final "/" only where allowed.
void CheckRelative(const std::string& value, const std::string& where, bool folderPrefix, bool urlSafe) {
    if (value.empty()) {
        // An empty prefix names the root folder itself, so there are no parts to check.
        if (folderPrefix) return;
        Fail(where, "must not be empty");
    }
    if (value.front() == '/') Fail(where, Quoted(value) + " must be relative, not absolute");
    if (!folderPrefix && value.back() == '/') Fail(where, Quoted(value) + " must not end in '/'");
    std::string_view rest(value);
    // Removes one slash only: "core/" leaves "core", while "core//" leaves "core/", whose empty
    // last part then fails. The value "/" was already refused as absolute, so rest is not empty
    // here.
    if (folderPrefix && rest.back() == '/') rest.remove_suffix(1);
    size_t start = 0;
    // Checks the text between slashes part by part: "data/xrd" gives "data" and then "xrd", where
    // no further slash ends the loop. Testing the whole value at once would not do, since a plain
    // name holds no '/'.
    while (true) {
        const size_t slash = rest.find('/', start);
        const std::string part(
            rest.substr(start, slash == std::string_view::npos ? rest.npos : slash - start));
        if (!GameFramework::IsPlainName(part))
            Fail(where,
                 Quoted(value) + " must be a relative path of plain names (no '..', '\\', empty parts)");
        if (slash == std::string_view::npos) break;
        start = slash + 1;
    }
    if (HasControlOrBar(value)) Fail(where, Quoted(value) + " must not hold '|' or control characters");
    if (urlSafe && !IsUrlSafe(value))
        Fail(where, Quoted(value) + " holds characters that a URL would need escaped");
}

// The app asks for packages by lower-cased name (the resources module lower-cases every path and scene it
// is given) and manifests match names exactly, so a name with an ASCII capital is never found.
void CheckReachable(const std::string& name, const std::string& where, std::vector<std::string>& warnings) {
    // "UI/Main" fails with "ui/main" as the suggested name, whereas a missing extension further
    // down only warns, because such a package can still be loaded.
    const std::string lower = Engine::AsciiLower(name);
    if (lower != name)
        Fail(where,
             Quoted(name) +
                 " can never be loaded: the app lower-cases every package name it asks for and manifest "
                 "lookups are exact (name it " +
                 Quoted(lower) + ")");
    if (!name.ends_with(GameFramework::AppSetting::ExtName))
        warnings.push_back("package " + Quoted(name) + " does not end in '" +
                           GameFramework::AppSetting::ExtName +
                           "': only a load without the extension (LoadAssetNoExtName) can ask for it");
}

std::vector<EntrySource> ReadEntries(const Json& list, const std::string& where) {
    if (!list.is_array()) Fail(where, "must be a list");
    std::vector<EntrySource> entries;
    // Names must be unique within one list only; two packages may each have an entry of the same
    // name.
    std::set<std::string> names;
    for (size_t i = 0; i < list.size(); ++i) {
        Reader r(list[i], where + "[" + std::to_string(i) + "]", {"name", "type", "file", "text", "sign"});
        EntrySource e;
        e.name = r.String("name");
        // The size counts bytes, not characters, so a name in non-ASCII UTF-8 reaches the limit
        // with fewer characters.
        if (e.name.empty() || e.name.size() > 0xFFFF) Fail(r.Key("name"), "must be 1 to 65535 bytes");
        e.type = r.String("type", "TextAsset");
        if (e.type.empty()) Fail(r.Key("type"), "must not be empty");
        const Json* file = r.Find("file");
        const Json* text = r.Find("text");
        // The two tests are equal when both keys are given or neither is, and either case is
        // refused. An empty text is allowed, because only the key's presence counts.
        if ((file != nullptr) == (text != nullptr))
            Fail(r.Key("name"), Quoted(e.name) + " needs either file or text");
        if (file) {
            // Checked as text before it becomes a path, so an absolute path or one with ".." does
            // not get into the entry. URL characters are not checked for it.
            const std::string path = r.String("file");
            CheckRelative(path, r.Key("file"), false, false);
            e.file = std::filesystem::path(path);
        } else {
            e.text = r.String("text");
        }
        e.sign = r.Bool("sign", false);
        // A signed entry also claims its name plus ".sig". With a signed "a" in the list, an entry
        // "a.sig" is refused whichever of the two comes first.
        auto add = [&](const std::string& name) {
            if (!names.insert(name).second) Fail(r.Key("name"), "entry " + Quoted(name) + " appears twice");
        };
        add(e.name);
        if (e.sign) add(e.name + ".sig");
        entries.push_back(std::move(e));
    }
    return entries;
}

std::optional<Destination> DestinationByName(const std::string& name) {
    // Compares with DestinationName, so the accepted spellings are exactly the section names, case
    // included.
    for (auto d : {Destination::App, Destination::Core, Destination::Common})
        if (name == DestinationName(d)) return d;
    return std::nullopt;
}

void ReadDestination(Reader& top, Destination d, PackDescription& out) {
    const std::string key = DestinationName(d);
    const Json* json = top.Find(key);
    // An absent section is no error and leaves the plan as it was constructed.
    if (!json) return;
    // The app section does not declare "url", so giving one there is reported as an unknown key
    // instead of being dropped.
    Reader r(
        *json, key,
        d == Destination::App
            ? std::initializer_list<std::string_view>{"version", "data", "encrypted", "packages"}
            : std::initializer_list<std::string_view>{"version", "data", "encrypted", "url", "packages"});
    DestinationPlan& plan = out.Plan(d);
    plan.present = true;
    plan.version = r.Int("version", 0);
    // Falls back to the version name, which ParseDescription therefore has to read before any
    // destination.
    plan.data = r.String("data", out.versionName);
    if (HasControlOrBar(plan.data)) Fail(r.Key("data"), "must not hold '|' or control characters");
    plan.encrypted = r.Bool("encrypted", false);
    if (d == Destination::App) {
        plan.url.clear();
    } else {
        // Required for core and common, but it may be the empty string, which CheckRelative
        // accepts for a folder prefix.
        plan.url = r.String("url");
        CheckRelative(plan.url, r.Key("url"), true, true);
        if (plan.version <= 0)
            Fail(r.Key("version"), "must be 1 or more: the app takes 0 or less to mean there is no " + key +
                                       " patch (leave the section out for none)");
    }
    const Json* list = r.Array("packages");
    std::set<std::string> seen;
    // The list may be null when "packages" is absent; the condition tests that before it asks for
    // the size.
    for (size_t i = 0; list && i < list->size(); ++i) {
        const Json& item = (*list)[i];
        const std::string where = r.Key("packages") + "[" + std::to_string(i) + "]";
        // Starts with the section's version, which the object form can override. With version 3,
        // "a" is listed at 3 and {"name": "b", "version": 5} at 5.
        Listing listing{{}, plan.version};
        if (item.is_string()) {
            listing.package = item.get<std::string>();
        } else {
            Reader li(item, where, {"name", "version"});
            listing.package = li.String("name");
            listing.version = li.Int("version", plan.version);
        }
        // Only repeats are caught here. Whether the package is described at all is checked in
        // CheckWhole.
        if (!seen.insert(listing.package).second)
            Fail(where, "package " + Quoted(listing.package) + " listed twice");
        plan.packages.push_back(std::move(listing));
    }
}

// Checks that hold across the whole description once every part is read.
void CheckWhole(PackDescription& d) {
    std::set<std::string> listed;
    for (auto dest : {Destination::App, Destination::Core, Destination::Common}) {
        const DestinationPlan& plan = d.Plan(dest);
        std::map<std::string, std::string> stored;  // stored name -> package, within one folder
        for (auto& l : plan.packages) {
            const PackageSource* p = d.FindPackage(l.package);
            if (!p)
                Fail(DestinationName(dest), "lists " + Quoted(l.package) + ", which no package describes");
            listed.insert(l.package);
            // emplace keeps the first package under a stored name, so the message can name both.
            // Two destinations may share stored names, as the map is new for each.
            if (auto [it, fresh] = stored.emplace(p->storedName, p->name); !fresh)
                Fail(DestinationName(dest), "packages " + Quoted(it->second) + " and " + Quoted(p->name) +
                                                " share the stored name " + Quoted(p->storedName));
        }
        // The game manifest package is stored under the name derived from the game. ReadPackage
        // refuses a package called like the game, but an explicit storedName could still equal
        // that derived name.
        if (!plan.packages.empty() &&
            std::find(d.gameManifest.begin(), d.gameManifest.end(), dest) != d.gameManifest.end() &&
            stored.count(DerivedStoredName(d.game)))
            Fail(DestinationName(dest), "a package's stored name clashes with the game manifest package's");
    }
    // Tested on present, not on the package list, so a section that lists no packages is enough.
    for (auto dest : d.gameManifest)
        if (!d.Plan(dest).present)
            Fail("gameManifest", Quoted(DestinationName(dest)) + " has no section of its own");
    for (auto& p : d.packages)
        if (!listed.count(p.name))
            d.warnings.push_back("package " + Quoted(p.name) + " is described but not listed");

    // A core package whose level is not above the app's copy is never downloaded.
    for (auto& l : d.core.packages)
        for (auto& a : d.app.packages)
            if (a.package == l.package && l.version <= a.version)
                d.warnings.push_back("core package " + Quoted(l.package) + " (version " +
                                     std::to_string(l.version) +
                                     ") is not newer than the app's copy (version " +
                                     std::to_string(a.version) + "): the app will not download it");

    // The empty test has to stay in front of back(), which must not be called on an empty string.
    if (d.common.present && !d.common.url.empty() && d.common.url.back() != '/')
        d.warnings.push_back("common.url " + Quoted(d.common.url) +
                             " does not end in '/': its files are named '" + d.common.url +
                             "<name>' in the folder above");
    // The core folder is its url followed by its version: "core/" with version 2 is "core/2/", and
    // a common.url of exactly that text is refused.
    if (d.core.present && d.common.present &&
        d.core.url + std::to_string(d.core.version) + "/" == d.common.url)
        Fail("common.url",
             Quoted(d.common.url) + " is the core patch's folder: both would write ABFiles.txt there");
}

}  // namespace

// These names are also the section keys and the "gameManifest" values, so changing one changes the
// description format. The final return is only for a value outside the enumeration.
const char* DestinationName(Destination destination) {
    switch (destination) {
        case Destination::App: return "app";
        case Destination::Core: return "core";
        case Destination::Common: return "common";
    }
    return "?";
}

// Whatever is neither App nor Core gets the common plan, so a new destination needs a branch here
// and in the overload below.
const DestinationPlan& PackDescription::Plan(Destination d) const {
    return d == Destination::App ? app : d == Destination::Core ? core : common;
}
DestinationPlan& PackDescription::Plan(Destination d) {
    return d == Destination::App ? app : d == Destination::Core ? core : common;
}

// The pointer goes into the packages vector and is no longer valid once a package is added. Null
// means that no package has exactly this name.
const PackageSource* PackDescription::FindPackage(const std::string& name) const {
    for (auto& p : packages)
        if (p.name == name) return &p;
    return nullptr;
}

// Depends on the name alone, so a package keeps its stored name from one pack to the next until it
// is renamed.
std::string DerivedStoredName(const std::string& packageName) {
    return GameFramework::MD5Utils::MD5String(packageName);
}

namespace {
// One entry of "packages", checked against the packages read before it.
PackageSource ReadPackage(const Json& json, const std::string& where, PackDescription& d) {
    Reader p(json, where, {"name", "storedName", "dependencies", "entries"});
    PackageSource pkg;
    pkg.name = p.String("name");
    // A package name may hold folders, as in "data/xrd.pelmor3d"; the stored name below has to be
    // a single plain name.
    CheckRelative(pkg.name, p.Key("name"), false, false);
    CheckReachable(pkg.name, p.Key("name"), d.warnings);
    // Only earlier packages are in the list yet. That is enough, since the later one of a pair
    // meets the earlier one.
    if (d.FindPackage(pkg.name)) Fail(p.Key("name"), "package " + Quoted(pkg.name) + " is described twice");
    if (pkg.name == d.game) Fail(p.Key("name"), Quoted(pkg.name) + " is the game manifest package's name");
    pkg.storedName = p.String("storedName", DerivedStoredName(pkg.name));
    CheckPlain(pkg.storedName, p.Key("storedName"), true);
    if (pkg.storedName == "ABFiles.txt") Fail(p.Key("storedName"), "'ABFiles.txt' is the manifest's name");
    // Only the type is checked here, because a dependency may be described further down the list.
    if (const Json* deps = p.Array("dependencies"))
        for (auto& dep : *deps) {
            if (!dep.is_string()) Fail(p.Key("dependencies"), "must be a list of package names");
            pkg.dependencies.push_back(dep.get<std::string>());
        }
    pkg.entries = ReadEntries(p.Need("entries"), p.Key("entries"));
    return pkg;
}
}  // namespace

// baseDir serves only to resolve a relative signing key; the source paths of entries stay relative
// as they are.
PackDescription ParseDescription(const nlohmann::json& json, const std::filesystem::path& baseDir) {
    PackDescription d;
    Reader r(json, "",
             {"game", "packageName", "versionName", "platform", "shippedFolder", "encipherManifests",
              "versionRoot", "cdnRoot", "versionInfo", "signing", "packages", "resources", "app", "core",
              "common", "gameManifest", "projectSettings", "startScene"});
    d.game = r.String("game");
    CheckPlain(d.game, "game", false);
    d.packageName = r.String("packageName");
    CheckPlain(d.packageName, "packageName", true);
    d.versionName = r.String("versionName");
    CheckPlain(d.versionName, "versionName", true);
    d.platform = r.String("platform", "Android");
    // The match is exact, so "android" is refused.
    if (d.platform != "Android" && d.platform != "iOS" && d.platform != "OSX" && d.platform != "Windows")
        Fail("platform", Quoted(d.platform) + " is not one of Android, iOS, OSX, Windows");
    d.shippedFolder = r.String("shippedFolder", d.game);
    // The default is checked too. It passes, since the game name has already been through the same
    // test.
    CheckPlain(d.shippedFolder, "shippedFolder", false);
    d.encipherManifests = r.Bool("encipherManifests", false);
    d.versionRoot = r.String("versionRoot", "");
    CheckRelative(d.versionRoot, "versionRoot", true, true);
    d.cdnRoot = r.String("cdnRoot", "");
    CheckRelative(d.cdnRoot, "cdnRoot", true, true);

    // An ordered object keeps its keys in the order in which they are assigned below.
    d.versionInfo = nlohmann::ordered_json::object();
    {
        static const Json kEmpty = Json::object();
        const Json* vi = r.Find("versionInfo");
        Reader v(vi ? *vi : kEmpty, "versionInfo",
                 {"Platform", "AppVersion", "ClientVersion", "IsForcedUpdate", "AppDownloadURL"});
        d.versionInfo["Platform"] = v.String("Platform", d.platform);
        d.versionInfo["AppVersion"] = v.String("AppVersion", d.versionName);
        d.versionInfo["ClientVersion"] = v.String("ClientVersion", "");
        d.versionInfo["IsForcedUpdate"] = v.Bool("IsForcedUpdate", false);
        d.versionInfo["AppDownloadURL"] = v.String("AppDownloadURL", "");
    }

    if (const Json* signing = r.Find("signing")) {
        // The section is optional, but once it is there it must name a key.
        Reader s(*signing, "signing", {"privateKey"});
        const std::string key = s.String("privateKey");
        if (key.empty()) Fail("signing.privateKey", "must not be empty");
        std::filesystem::path path(key);
        // Relative to the description, not to the working directory: "keys/dev.pem" in
        // "games/a.json" becomes "games/keys/dev.pem".
        d.privateKey = path.is_absolute() ? path : baseDir / path;
    }

    const Json& packages = r.Need("packages");
    if (!packages.is_array()) Fail("packages", "must be a list");
    // Each package is read with d as filled so far, which is how ReadPackage finds duplicates and
    // adds its warnings.
    for (size_t i = 0; i < packages.size(); ++i)
        d.packages.push_back(ReadPackage(packages[i], "packages[" + std::to_string(i) + "]", d));
    // A second pass over the complete list, so the order in which packages are described does not
    // matter.
    for (auto& p : d.packages)
        for (auto& dep : p.dependencies)
            if (!d.FindPackage(dep))
                Fail("packages",
                     Quoted(p.name) + " depends on " + Quoted(dep) + ", which no package describes");

    if (const Json* res = r.Find("resources")) {
        Reader rr(*res, "resources", {"entries"});
        d.resources = ReadEntries(rr.Need("entries"), "resources.entries");
    }

    if (const Json* ps = r.Find("projectSettings")) {
        // CodeSigningPublicKey is declared as known only so that it gets its own message below
        // rather than "unknown key".
        Reader p(*ps, "projectSettings", {"DefaultLang", "LangLibrary", "CodeSigningPublicKey"});
        p.Find("DefaultLang");
        p.Find("LangLibrary");
        // The key that checks code modules is the signing key's own: a second source could disagree with it.
        if (ps->contains("CodeSigningPublicKey"))
            Fail("projectSettings.CodeSigningPublicKey", "is written from signing.privateKey");
        std::string error;
        // The values are judged by the settings parser itself, run on the section's text. Its
        // result is only tested, and the section is kept as JSON.
        if (!GameFramework::ProjectSettings::Parse(ps->dump(), error)) Fail("projectSettings", error);
        d.projectSettings = *ps;
    }
    if (r.Find("startScene")) {
        d.startScene = r.String("startScene");
        // Checks the form of the path only, not that some package holds the scene.
        CheckRelative(*d.startScene, "startScene", false, false);
    }

    ReadDestination(r, Destination::App, d);
    ReadDestination(r, Destination::Core, d);
    ReadDestination(r, Destination::Common, d);
    if (const Json* gm = r.Array("gameManifest"))
        for (auto& item : *gm) {
            // An item that is not a string takes the same way as an unknown name and gets the same
            // message.
            const auto dest = item.is_string() ? DestinationByName(item.get<std::string>()) : std::nullopt;
            if (!dest) Fail("gameManifest", "must list destinations: \"app\", \"core\", \"common\"");
            // Repeats are dropped without a warning, and the order of first mention is kept.
            if (std::find(d.gameManifest.begin(), d.gameManifest.end(), *dest) == d.gameManifest.end())
                d.gameManifest.push_back(*dest);
        }
    // Needs every section and the gameManifest list in place, so a new section has to be read
    // above this call.
    CheckWhole(d);
    return d;
}

PackDescription LoadDescription(const std::filesystem::path& file) {
    // Binary mode hands the bytes to the parser without line-end translation. An empty file gets
    // past the check below and is then reported as invalid JSON.
    std::ifstream in(file, std::ios::binary);
    if (!in) throw DescriptionError(file.string() + ": cannot be read");
    std::stringstream text;
    text << in.rdbuf();
    Json json;
    try {
        json = Json::parse(text.str());
    } catch (const Json::parse_error& e) {
        throw DescriptionError(file.string() + ": not valid JSON: " + e.what());
    }
    try {
        // For a bare file name the parent path is empty, so a relative signing key then resolves
        // against the working directory.
        return ParseDescription(json, file.parent_path());
    } catch (const DescriptionError& e) {
        // Thrown anew to put the file name in front of the key path. Other exceptions, such as the
        // Reader's logic_error, pass through unchanged.
        throw DescriptionError(file.string() + ": " + e.what());
    }
}

}  // namespace ContentPacker
