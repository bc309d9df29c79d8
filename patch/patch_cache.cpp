// The patch cache's records and file.
#include "patch/patch_cache.h"

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "engine/core/local_file.h"
#include "engine/net/http_client.h"
#include "framework/files/file_manager.h"
#include "framework/log/c_log.h"
#include "framework/manifest/patch_element_json.h"
#include "patch/package_folder.h"
#include "patch/patch_define.h"

namespace CommonGameModule::Patch {

using GameFramework::CLog;
using GameFramework::FileManager;
using GameFramework::LogTAG;

namespace {
// A file's last write since the epoch.
std::chrono::nanoseconds WriteTime(const struct stat& info) {
    return std::chrono::seconds(info.st_mtim.tv_sec) + std::chrono::nanoseconds(info.st_mtim.tv_nsec);
}

// A large cache's file and journal are megabytes, whose deletion would hold the frame for tens of
// milliseconds: each leaves its name at once, for a name no save or journal write uses, so a next run's
// file is never the one deleted, and is deleted between frames. What a stop leaves under that name the
// next deletion replaces.
void DeleteBetweenFrames(const std::string& path) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) return;
    const std::string gone = path + ".gone";
    std::string error;
    if (!Engine::RenameFile(path, gone, &error)) {
        CLog::Warning("PatchSystem：" + error);
        FileManager::Instance().DelFile(path);
        return;
    }
    Engine::Http::RemoveBetweenFrames(gone, [gone](bool removed) {
        if (!removed) CLog::Warning("PatchSystem：cannot delete " + gone);
    });
}
}  // namespace

PatchCache::PatchCache(std::string Path) : m_Path(std::move(Path)) {}

std::optional<std::vector<PatchElement>> PatchCache::ReadRecords(std::string_view text) {
    return GameFramework::ReadPatchElementListJson(text);
}

std::shared_ptr<PatchCache> PatchCache::LoadCache(const std::string& path) {
    auto cache = std::make_shared<PatchCache>(path);
    std::optional<std::vector<PatchElement>> records;
    try {
        records = ReadRecords(FileManager::Instance().ReadFilByEncrypt(path));
    } catch (const std::exception& e) {
        CLog::Warning("PatchSystem：the cache file " + path +
                      " cannot be read and counts as empty: " + e.what());
        return cache;
    }
    if (records) {
        for (auto& record : *records) {
            if (record.IsNull(PatchElement::kNullMD5)) {
                CLog::Warning("PatchSystem：a cache record without MD5 is dropped: " + record.EName);
                continue;
            }
            auto found = cache->m_Index.find(record.MD5);
            if (found != cache->m_Index.end()) {
                CLog::Warning("PatchSystem：缓存的资源清单中有重复的Key：" + record.EName);
                cache->CountName(found->second.record->ObfuscatorName, -1);
                cache->CountName(record.ObfuscatorName, +1);
                // The key views the listed MD5, which the assignment replaces: keyed again.
                auto entry = cache->m_Index.extract(found);
                *entry.mapped().record = std::move(record);
                entry.key() = entry.mapped().record->MD5;
                cache->m_Index.insert(std::move(entry));
            } else {
                cache->Add(record);
            }
        }
    }
    cache->ApplyJournal();
    for (const auto& file : {path, cache->JournalPath()})
        if (struct stat info{}; ::stat(file.c_str(), &info) == 0)
            cache->m_Stamp = std::max(cache->m_Stamp, WriteTime(info));
    for (auto& entry : cache->m_Index) entry.second.fromDisk = true;
    return cache;
}

void PatchCache::ApplyJournal() {
    std::ifstream in(JournalPath(), std::ios::binary);
    if (!in) return;
    std::string line;
    while (std::getline(in, line)) {
        // Only a line that ends in a newline was written whole; a power cut may leave a torn last line.
        if (in.eof()) {
            CLog::Warning("PatchSystem：the cache journal " + JournalPath() +
                          " ends in a torn line; it is ignored");
            break;
        }
        std::optional<std::vector<PatchElement>> records;
        try {
            records = ReadRecords(line);
        } catch (const std::exception& e) {
            CLog::Warning("PatchSystem：the cache journal " + JournalPath() +
                          " has a bad line; the rest is ignored: " + e.what());
            break;
        }
        if (!records) continue;
        for (const auto& record : *records)
            if (!record.IsNull(PatchElement::kNullMD5)) Add(record);
    }
}

bool PatchCache::Add(const PatchElement& element) {
    if (ContainsKey(element.MD5)) return false;
    const auto record = m_Records.insert(m_Records.end(), element);
    m_Index.emplace(record->MD5, Slot{record});
    CountName(element.ObfuscatorName, +1);
    return true;
}

std::string PatchCache::ToJson() const { return GameFramework::PatchElementListJson(m_Records); }

bool PatchCache::JsonBuilder::Step(std::size_t count) {
    const auto& records = m_Cache->m_Records;
    if (!m_Begun || m_Drops != m_Cache->m_Drops) {
        // Reserved once, as ToJson does: the text of tens of thousands of records never grows by doubling.
        m_Text.clear();
        m_Text.reserve(GameFramework::PatchElementListJsonSizeHint(records));
        m_Text.push_back('[');
        m_Next = records.begin();
        m_Drops = m_Cache->m_Drops;
        m_Begun = true;
    }
    for (; count > 0 && m_Next != records.end(); --count, ++m_Next) {
        if (m_Text.size() > 1) m_Text.push_back(',');
        GameFramework::AppendPatchElementJson(m_Text, *m_Next);
    }
    if (m_Next != records.end()) return false;
    m_Text.push_back(']');
    return true;
}

void PatchCache::SaveCache() {
    if (!FileManager::Instance().SaveFileByEncrypt(m_Path, ToJson(), false))
        throw PatchCacheSaveException("PatchSystem：the cache file " + m_Path + " could not be saved");
    // The file now holds every record, the journal's included.
    m_Pending.clear();
    m_Written.clear();
    std::error_code ec;
    std::filesystem::remove(JournalPath(), ec);
    CLog::Log(LogTAG::Patch, "PatchSystem：Save cache to disk.");
}

bool PatchCache::RecordVerified(const PatchElement& Element) {
    if (!Add(Element)) return false;
    std::string line = GameFramework::PatchElementListJson(std::vector<PatchElement>{Element});
    line.push_back('\n');
    m_Pending.push_back(std::move(line));
    return true;
}

void PatchCache::WriteJournal() {
    if (m_Pending.empty()) return;
    std::string bytes;
    for (const auto& line : m_Pending) bytes += line;
    std::string error;
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(m_Path).parent_path(), ec);
    const bool ok = Engine::AppendFile(JournalPath(), bytes, &error);
    if (ok) {
        for (auto& line : m_Pending) m_Written.push_back(std::move(line));
        m_Pending.clear();
        return;
    }
    // What is not on disk must not count as recorded; a torn tail is ignored by the next load.
    DropPending();
    throw PatchCacheSaveException("PatchSystem：the cache journal could not be written: " + error);
}

void PatchCache::JournalSynced(bool synced) {
    auto written = std::move(m_Written);
    m_Written.clear();
    if (!synced) ForgetRecords(written);
}

void PatchCache::DropPending() {
    ForgetRecords(m_Pending);
    m_Pending.clear();
}

void PatchCache::ForgetRecords(const std::vector<std::string>& journalLines) {
    for (const auto& line : journalLines) {
        const auto records = ReadRecords(line.substr(0, line.size() - 1));
        if (records) RemoveRecords(*records);
    }
}

bool PatchCache::AddRecords(const std::vector<PatchElement>& Elements) {
    bool added = false;
    for (const auto& element : Elements) {
        added = Add(element) || added;
        // What the records come from (the temp cache) vouched for their files.
        Vouch(element.MD5);
    }
    return added;
}

bool PatchCache::TakeRecordsFrom(PatchCache& other, std::size_t count) {
    // Sized once for what comes: tens of thousands of keys are not rehashed again and again on the way (and
    // a table already large enough is never rehashed smaller by each piece's reserve).
    if (const std::size_t needed = m_Index.size() + other.m_Index.size();
        static_cast<double>(needed) >
        static_cast<double>(m_Index.bucket_count()) * static_cast<double>(m_Index.max_load_factor()))
        m_Index.reserve(needed);
    for (; count > 0 && !other.m_Records.empty(); --count) {
        const auto record = other.m_Records.begin();
        if (ContainsKey(record->MD5)) {
            // The present record stays, and the file the taken one vouched for is its file too.
            Vouch(record->MD5);
            other.Erase(record->MD5);
            continue;
        }
        // The record's node and its key's node change hands: nothing is copied or allocated.
        auto entry = other.m_Index.extract(record->MD5);
        MoveName(other, record->ObfuscatorName);
        ++other.m_Drops;
        m_Records.splice(m_Records.end(), other.m_Records, record);
        // What the records come from (the temp cache) vouched for their files.
        entry.mapped().fromDisk = false;
        m_Index.insert(std::move(entry));
    }
    return !other.m_Records.empty();
}

bool PatchCache::Erase(std::string_view md5) {
    const auto found = m_Index.find(md5);
    if (found == m_Index.end()) return false;
    const auto record = found->second.record;
    CountName(record->ObfuscatorName, -1);
    ++m_Drops;
    // The key (and md5, it may be) views the record: the key goes first.
    m_Index.erase(found);
    m_Records.erase(record);
    return true;
}

bool PatchCache::ForgetSome(std::size_t count) {
    // Erase reads the key only before the record goes.
    for (; count > 0 && !m_Records.empty(); --count) Erase(m_Records.front().MD5);
    if (m_Records.empty()) {
        m_Pending = {};
        m_Written = {};
    }
    return !m_Records.empty();
}

void PatchCache::CountName(std::string_view obfuscatorName, int change) {
    auto it = m_StoredNames.find(obfuscatorName);
    if (it == m_StoredNames.end()) {
        if (change <= 0) return;
        it = m_StoredNames.emplace(std::string(obfuscatorName), 0).first;
    }
    it->second += change;
    if (it->second <= 0) m_StoredNames.erase(it);
}

void PatchCache::MoveName(PatchCache& other, std::string_view obfuscatorName) {
    // Every listed record's name is counted in its cache.
    const auto there = other.m_StoredNames.find(obfuscatorName);
    if (there->second > 1) {
        --there->second;
        CountName(obfuscatorName, +1);
    } else if (const auto here = m_StoredNames.find(obfuscatorName); here != m_StoredNames.end()) {
        ++here->second;
        other.m_StoredNames.erase(there);
    } else {
        m_StoredNames.insert(other.m_StoredNames.extract(there));
    }
}

bool PatchCache::RemoveRecords(std::span<const PatchElement> Elements) {
    bool removed = false;
    for (const auto& element : Elements) removed = Erase(element.MD5) || removed;
    return removed;
}

bool PatchCache::ForgetOtherContent(std::string_view obfuscatorName, std::string_view md5) {
    if (!NamesFile(obfuscatorName)) return false;
    std::vector<std::string> other;
    for (const auto& record : m_Records)
        if (record.ObfuscatorName == obfuscatorName && record.MD5 != md5) other.push_back(record.MD5);
    for (const auto& key : other) Erase(key);
    return !other.empty();
}

bool PatchCache::NamesFile(std::string_view obfuscatorName) const {
    return m_StoredNames.find(obfuscatorName) != m_StoredNames.end();
}

void PatchCache::CacheDownloadPatchFile(const PatchElement& Element) {
    if (Add(Element)) SaveCache();
}

void PatchCache::CacheDownloadPatchFiles(const std::vector<PatchElement>& Elements) {
    if (AddRecords(Elements)) SaveCache();
}

void PatchCache::RemoveCashPatchFiles(const std::vector<PatchElement>& Elements) {
    bool removed = false;
    for (const auto& element : Elements) {
        if (!Erase(element.MD5)) continue;
        removed = true;
        if (NamesFile(element.ObfuscatorName)) continue;
        if (const auto file = PatchDefine::PackagePath(element.ObfuscatorName)) {
            FileManager::Instance().DelFile(*file);
            CLog::Log(LogTAG::Patch, "PatchSystem：DelFile" + element.ObfuscatorName);
        }
    }
    if (removed) SaveCache();
}

bool PatchCache::HasOwnFile(std::string_view md5, std::string_view obfuscatorName,
                            const PackageFolder& folder) const {
    const auto found = m_Index.find(md5);
    if (found == m_Index.end()) return false;
    // A second name of this content whose file a record of other content names holds those other bytes (a
    // package whose new version equals another package's content, not fetched yet).
    if (found->second.record->ObfuscatorName != obfuscatorName && NamesFile(obfuscatorName)) return false;
    // One look at the file answers both questions (that it is a regular file, and when it was written).
    const auto info = folder.Status(obfuscatorName);
    if (!info || !S_ISREG(info->st_mode)) return false;
    return !found->second.fromDisk || WriteTime(*info) <= m_Stamp;
}

void PatchCache::Vouch(std::string_view md5) {
    if (const auto found = m_Index.find(md5); found != m_Index.end()) found->second.fromDisk = false;
}

bool PatchCache::ContainsByMD5(const PatchElement& patchElement) const {
    return HasOwnFile(patchElement.MD5, patchElement.ObfuscatorName, PackageFolder());
}

bool PatchCache::ContainsByMD5(const PatchElementView& patchElement) const {
    return HasOwnFile(patchElement.MD5, patchElement.ObfuscatorName, PackageFolder());
}

bool PatchCache::ContainsByMD5(const PatchElementView& patchElement, const PackageFolder& folder) const {
    return HasOwnFile(patchElement.MD5, patchElement.ObfuscatorName, folder);
}

void PatchCache::ClearCashFile() {
    m_Pending.clear();
    m_Written.clear();
    DeleteBetweenFrames(JournalPath());
    DeleteBetweenFrames(m_Path);
    CLog::Log(LogTAG::Patch, "PatchSystem：DelFile" + m_Path);
}

void PatchCache::ClearCache() {
    CLog::Warning("PatchSystem：Clear cache and remove all sandbox files.");
    for (const auto& record : m_Records)
        if (const auto file = PatchDefine::PackagePath(record.ObfuscatorName))
            FileManager::Instance().DelFile(*file);
    m_Drops += m_Records.size();
    m_Records.clear();
    m_Index.clear();
    m_StoredNames.clear();
    ClearCashFile();
}

const PatchElement* PatchCache::Find(std::string_view md5) const {
    const auto found = m_Index.find(md5);
    return found == m_Index.end() ? nullptr : &*found->second.record;
}

}  // namespace CommonGameModule::Patch
