// Saving an enciphered text a piece at a time, with its sync between frames.
#include "patch/piece_save.h"

#include <algorithm>
#include <string_view>
#include <system_error>
#include <utility>

#include "engine/net/http_client.h"
#include "framework/files/file_crypto.h"

namespace CommonGameModule::Patch {

// Saves a text in small steps that the caller drives by calling Next once per turn. Next first
// runs the cipher to its end, then opens the temporary file, writes it in slices and queues the
// sync; from then on it only reports the sync's answer. After Synced the caller must call Rename,
// the only step that touches the final name. Failure and success are both final, and later calls
// repeat them.
PieceSave::PieceSave(std::string path, std::string text)
    : m_Path(std::move(path)),
      m_Cipher(std::make_unique<GameFramework::XXTEAHelper::Encipherer>(
          GameFramework::FileCrypto::TextEncipherer(std::move(text)))) {}

PieceSave::~PieceSave() {
    // Dropped before its rename: what it wrote never counts.
    if (m_Opened && !m_Saved && !m_Failed) {
        m_Writer.Close();
        std::error_code ec;
        std::filesystem::remove(m_Path + ".tmp", ec);
    }
}

PieceSave::Step PieceSave::Fail(std::string error) {
    m_Failed = true;
    m_Error = std::move(error);
    m_Cipher.reset();
    // Closing may fail as well, but the first error is the one kept. The close comes before the
    // removal because some platforms refuse to delete an open file.
    std::string ignored;
    m_Writer.Close(&ignored);
    std::error_code ec;
    std::filesystem::remove(m_Path + ".tmp", ec);
    return Step::Failed;
}

PieceSave::Step PieceSave::Rename() {
    // Once finished, the call repeats the final answer and does not rename again.
    if (m_Failed || m_Saved) return Next();
    if (!m_Synced || *m_Synced != Synced::Yes) return Fail("renamed before it is durable: " + m_Path);
    std::string error;
    if (!Engine::RenameFile(m_Path + ".tmp", m_Path, &error)) return Fail(error);
    m_Saved = true;
    return Step::Saved;
}

PieceSave::Step PieceSave::Next() {
    if (m_Failed) return Step::Failed;
    if (m_Saved) return Step::Saved;
    const std::string temp = m_Path + ".tmp";
    // Must come before any use of m_Cipher, which is already released when the sync is queued.
    if (m_Synced) {
        switch (*m_Synced) {
            case Synced::Waits: return Step::Waits;
            case Synced::No: return Fail("cannot sync " + temp);
            case Synced::Yes: break;
        }
        return Step::Synced;
    }
    std::string error;
    if (!m_Cipher->Step(kWordsAPiece)) return Step::More;
    if (!m_Opened) {
        if (!m_Writer.Open(m_Path, temp, &error)) return Fail(error);
        m_Opened = true;
        return Step::More;
    }
    const std::string_view head = m_Cipher->Head();
    // A head of 2.5 MiB goes out as 1, 1 and 0.5 MiB over three calls; the third also writes the
    // tail, closes the file and queues the sync.
    if (!m_Writer.Write(head.substr(m_Written, kBytesAPiece), &error)) return Fail(error);
    m_Written = std::min(head.size(), m_Written + kBytesAPiece);
    if (m_Written < head.size()) return Step::More;
    if (!m_Writer.Write(m_Cipher->Tail(), &error) || !m_Writer.Close(&error)) return Fail(error);
    m_Cipher.reset();
    m_Synced = std::make_shared<Synced>(Synced::Waits);
    // The callback holds the slot weakly, so an answer that arrives after this object is gone is
    // dropped.
    Engine::Http::SyncBetweenFrames(temp, [weak = std::weak_ptr(m_Synced)](bool done) {
        if (const auto answer = weak.lock()) *answer = done ? Synced::Yes : Synced::No;
    });
    return Step::Waits;
}

}  // namespace CommonGameModule::Patch
