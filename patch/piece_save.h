// A text saved enciphered over frames: the bytes, the name and the order of durability of a save at once
// (FileManager::SaveFileByEncrypt), but no frame enciphers, writes or syncs the whole file.
#pragma once
#include <cstddef>
#include <memory>
#include <string>

#include "engine/core/local_file.h"
#include "framework/files/xxtea_helper.h"

namespace CommonGameModule::Patch {

class PieceSave {
public:
    // A piece's bounds: words enciphered (one word of one round each) and bytes written.
    static constexpr std::size_t kWordsAPiece = std::size_t{1} << 18;
    static constexpr std::size_t kBytesAPiece = std::size_t{1} << 20;

    // text is enciphered where it lies (its bytes are never held twice) and written into path + ".tmp",
    // which is renamed over path once a sync between frames said it is durable.
    PieceSave(std::string path, std::string text);
    ~PieceSave();
    PieceSave(const PieceSave&) = delete;
    PieceSave& operator=(const PieceSave&) = delete;

    // More: a piece was done (a slice of the cipher or of the write). Waits: every byte is written and the
    // sync is under way (the text's memory is gone by then). Synced: the bytes are durable, and Rename puts
    // them under the file's name. Saved: they stand there. Failed: Error says why; the previous file stays
    // and the temporary one is gone.
    enum class Step { More, Waits, Synced, Saved, Failed };
    Step Next();
    // Once Synced: the rename over the file's name, Saved or Failed.
    Step Rename();
    // Every byte is written and the sync queued: a caller saving several files writes them all before it
    // waits for any of their syncs.
    bool Written() const { return m_Synced != nullptr; }
    const std::string& Path() const { return m_Path; }
    const std::string& Error() const { return m_Error; }

private:
    Step Fail(std::string error);

    enum class Synced { Waits, Yes, No };
    std::string m_Path, m_Error;
    std::unique_ptr<GameFramework::XXTEAHelper::Encipherer> m_Cipher;
    Engine::PieceWriter m_Writer;
    bool m_Opened = false, m_Failed = false, m_Saved = false;
    std::size_t m_Written = 0;
    // The sync's answer goes to a shared slot, which a save dropped meanwhile no longer reads.
    std::shared_ptr<Synced> m_Synced;
};

}  // namespace CommonGameModule::Patch
