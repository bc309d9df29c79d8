// One patch cache: the verified package files, keyed by their manifest MD5 text, kept in an enciphered JSON
// file that every full save rewrites, plus an append-only journal of records verified since (so an
// interrupted download resumes where it stopped without rewriting the whole file per package).
#pragma once
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "framework/manifest/patch_element.h"

namespace CommonGameModule::Patch {

using GameFramework::PatchElement;
using GameFramework::PatchElementView;

class PackageFolder;

// A cache file that could not be written; the previous file stays as it was.
class PatchCacheSaveException : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class PatchCache {
public:
    // An empty cache bound to the file at Path; nothing is read or written.
    explicit PatchCache(std::string Path);
    PatchCache(const PatchCache&) = delete;
    PatchCache& operator=(const PatchCache&) = delete;

    // The cache of the file at path. A missing file, or one whose text is empty or null, is an empty cache.
    // A file that cannot be read as a list of records (damaged, truncated, written under another key) is
    // an empty cache too, with a warning: the next save rebuilds it. Nothing is written here. A repeated
    // MD5 keeps the later record, in the earlier one's place, with a warning naming it; a record with a
    // null MD5 has no key and is dropped with a warning.
    static std::shared_ptr<PatchCache> LoadCache(const std::string& path);

    // The JSON of every record in map order, enciphered into the file; throws PatchCacheSaveException
    // when the save fails (records changed in memory stay changed).
    void SaveCache();
    // Adds the record under its MD5 and saves, unless that MD5 is a key already (then nothing happens).
    void CacheDownloadPatchFile(const PatchElement& Element);
    // Adds each record whose MD5 is not a key yet (a later one of the same MD5 is skipped); saves once if
    // anything was added.
    void CacheDownloadPatchFiles(const std::vector<PatchElement>& Elements);
    // Removes each record whose MD5 is a key and deletes its package file; saves once if anything was
    // removed. A stored file name that is not a plain name is refused: the record goes, no file is touched.
    // A file that a remaining record still names stays (two packages of one content share a file name).
    void RemoveCashPatchFiles(const std::vector<PatchElement>& Elements);

    // Journal of verified records: RecordVerified adds a record in memory and queues it; WriteJournal
    // appends the queued records to JournalPath() in one write, so the cost of recording a package does not
    // grow with the number of records. LoadCache reads the file, then the journal; a full save folds the
    // journal in and deletes it. Returns false when the MD5 is a key already.
    bool RecordVerified(const PatchElement& Element);
    bool HasPendingJournal() const { return !m_Pending.empty(); }
    // Appends the queued records without syncing; throws PatchCacheSaveException when the journal cannot
    // be written, and the queued records are then removed from memory again, so the cache holds only what
    // is on disk. The caller syncs JournalPath() between frames (Http::SyncBetweenFrames), then calls
    // JournalSynced(true), or JournalSynced(false) to forget the written records in memory again.
    void WriteJournal();
    void JournalSynced(bool synced);
    // Forgets the queued records, in memory too (their files could not be made durable).
    void DropPending();
    std::string JournalPath() const { return m_Path + ".journal"; }

    // In-memory changes of the cover step, which writes the file itself: no save, no file deleted.
    // Returns whether anything changed. The added records vouch for their files, as a present key of the
    // same MD5 then does too.
    bool AddRecords(const std::vector<PatchElement>& Elements);
    bool RemoveRecords(std::span<const PatchElement> Elements);
    // Moves other's first records, at most count of them, into this cache as AddRecords adds them (other
    // forgets them in memory; its file stays as it is); false once other has none left. A large cache's
    // records move a piece at a time, and are never held twice.
    bool TakeRecordsFrom(PatchCache& other, std::size_t count);
    // The file of that name now holds the content of md5: every record of other content stored under it is
    // forgotten (in memory; the next full save drops it from the file). Returns whether any was.
    bool ForgetOtherContent(std::string_view obfuscatorName, std::string_view md5);
    // Whether any record stores its package under that file name.
    bool NamesFile(std::string_view obfuscatorName) const;

    // Whether the package described by element is cached: a record under its MD5 text (exact,
    // case-sensitive) and the package's own stored file in the package folder. Two packages of identical
    // content share one record, so the record alone does not say that this package's file was fetched; and
    // a file that a record of other content names holds that content.
    // A record read from disk vouches only for a file no newer than the cache file and journal it came
    // from: a package is written before its record, so a newer file was written over (or damaged) since,
    // and its bytes are not known to be the record's. Records added since the load vouch for their files.
    bool ContainsByMD5(const PatchElement& patchElement) const;
    bool ContainsByMD5(const PatchElementView& patchElement) const;
    // The same asked of a folder held open for many questions.
    bool ContainsByMD5(const PatchElementView& patchElement, const PackageFolder& folder) const;
    // The bytes of md5's file were checked again (a package fetched on demand): its record vouches for them.
    void Vouch(std::string_view md5);
    // Whether md5 is a key, whatever lies on disk.
    bool ContainsKey(std::string_view md5) const { return m_Index.contains(md5); }

    // Forgets up to count records in memory (the file stays as it is); false once none is left. Lets a
    // large cache go a piece at a time.
    bool ForgetSome(std::size_t count);

    // Deletes the cache's file; the records stay in memory.
    void ClearCashFile();
    // Deletes the package file of every record, every record and the cache's file.
    void ClearCache();

    // The record under md5, or null; valid until the cache changes.
    const PatchElement* Find(std::string_view md5) const;
    // The records in map order (the order records were first added).
    std::vector<PatchElement> DicPatchInfo() const { return {m_Records.begin(), m_Records.end()}; }
    // The same without a copy; valid until the cache changes.
    const std::list<PatchElement>& Records() const { return m_Records; }
    std::size_t Count() const { return m_Records.size(); }
    const std::string& Path() const { return m_Path; }

    // How many records the cache has dropped so far: a walk over Records() across frames starts over when
    // it changed (its place may have gone).
    std::uint64_t Drops() const { return m_Drops; }

    // The file's plain text: a JSON list of every record in map order, "[]" when empty.
    std::string ToJson() const;
    // The same text a slice of records at a time, for a cache too large for one frame: whatever the
    // slices, the text is ToJson's at the end. A record dropped meanwhile starts it over; one added is
    // written where it lies.
    class JsonBuilder {
    public:
        explicit JsonBuilder(std::shared_ptr<const PatchCache> cache) : m_Cache(std::move(cache)) {}
        // Writes at most count more records; true once the text is whole.
        bool Step(std::size_t count);
        // The whole text (once Step said so), moved out.
        std::string Take() { return std::move(m_Text); }

    private:
        std::shared_ptr<const PatchCache> m_Cache;
        std::list<PatchElement>::const_iterator m_Next;
        std::uint64_t m_Drops = 0;
        bool m_Begun = false;
        std::string m_Text;
    };
    // The records of a file's plain text in file order, as LoadCache reads them; nullopt for empty or null
    // text. Throws GameFramework::PatchElementJsonException for any other text that is not such a list.
    static std::optional<std::vector<PatchElement>> ReadRecords(std::string_view text);

private:
    // Hashes a key as its characters, so a string_view finds a std::string key without a copy.
    struct TextHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view text) const noexcept {
            return std::hash<std::string_view>{}(text);
        }
    };
    // Where a record lies in the list, and whether it was read from disk (then it vouches only for a file no
    // newer than m_Stamp).
    struct Slot {
        std::list<PatchElement>::iterator record;
        bool fromDisk = false;
    };
    // Keyed by a view of the record's own MD5: list nodes never move, and a listed record's MD5 is never
    // assigned (a record replaced in place is keyed again).
    using Index = std::unordered_map<std::string_view, Slot>;

    bool Add(const PatchElement& element);
    // Drops the record of that digest; false when there is none.
    bool Erase(std::string_view md5);
    void CountName(std::string_view obfuscatorName, int change);
    // Moves one count of a stored name from other's table into this one, reusing other's node when it was the
    // name's last count here and a new name there.
    void MoveName(PatchCache& other, std::string_view obfuscatorName);
    bool HasOwnFile(std::string_view md5, std::string_view obfuscatorName, const PackageFolder& folder) const;
    // Removes from memory the records of journal lines that never became durable.
    void ForgetRecords(const std::vector<std::string>& journalLines);

    void ApplyJournal();

    std::string m_Path;
    std::uint64_t m_Drops = 0;
    std::vector<std::string> m_Pending;
    std::vector<std::string> m_Written;  // appended to the journal, not yet known to be synced
    std::list<PatchElement> m_Records;
    Index m_Index;
    // How many records name each stored file: pruning asks once for every dropped record, and a walk over
    // every record each time would grow with the square of the cache.
    std::unordered_map<std::string, int, TextHash, std::equal_to<>> m_StoredNames;
    // The newest write time (since the epoch) of the cache file and journal the records were read from.
    std::chrono::nanoseconds m_Stamp = std::chrono::nanoseconds::min();
};

}  // namespace CommonGameModule::Patch
