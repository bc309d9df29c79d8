// The transfer behind a download agent: a component that streams one URI and reports blocks, lengths and the
// end.
#pragma once
#include <any>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/core/component.h"
#include "framework/core/game_framework_event.h"
#include "framework/core/game_framework_event_args.h"

namespace GameFramework {

struct PreparedDownload;

// A block of the body as it arrived; valid for the call only.
class DownloadAgentHelperUpdateBytesEventArgs : public GameFrameworkEventArgs {
public:
    static constexpr const char* kEventName = "DownloadAgentHelperUpdateBytes";
    explicit DownloadAgentHelperUpdateBytesEventArgs(std::string_view bytes) : m_Bytes(bytes) {}
    std::string_view GetBytes() const { return m_Bytes; }
    void Clear() override { m_Bytes = {}; }

private:
    std::string_view m_Bytes;
};

class DownloadAgentHelperUpdateLengthEventArgs : public GameFrameworkEventArgs {
public:
    static constexpr const char* kEventName = "DownloadAgentHelperUpdateLength";
    explicit DownloadAgentHelperUpdateLengthEventArgs(std::int64_t deltaLength) : DeltaLength(deltaLength) {}
    std::int64_t DeltaLength;
    void Clear() override { DeltaLength = 0; }
};

class DownloadAgentHelperCompleteEventArgs : public GameFrameworkEventArgs {
public:
    static constexpr const char* kEventName = "DownloadAgentHelperComplete";
    explicit DownloadAgentHelperCompleteEventArgs(std::int64_t length, std::string md5 = {})
        : Length(length), Md5(std::move(md5)) {}
    std::int64_t Length;
    // The MD5 of the bytes as they were written (32 lower-case hex digits), when the helper kept one.
    std::string Md5;
    void Clear() override {
        Length = 0;
        Md5.clear();
    }
};

class DownloadAgentHelperErrorEventArgs : public GameFrameworkEventArgs {
public:
    static constexpr const char* kEventName = "DownloadAgentHelperError";
    DownloadAgentHelperErrorEventArgs(bool deleteDownloading, std::string errorMessage)
        : DeleteDownloading(deleteDownloading), ErrorMessage(std::move(errorMessage)) {}
    // The partial file is useless (the server refused the range): delete it.
    bool DeleteDownloading;
    std::string ErrorMessage;
    void Clear() override {
        DeleteDownloading = false;
        ErrorMessage.clear();
    }
};

class IDownloadAgentHelper : public Engine::Component {
public:
    GameFrameworkEvent<DownloadAgentHelperUpdateBytesEventArgs> DownloadAgentHelperUpdateBytes;
    GameFrameworkEvent<DownloadAgentHelperUpdateLengthEventArgs> DownloadAgentHelperUpdateLength;
    GameFrameworkEvent<DownloadAgentHelperCompleteEventArgs> DownloadAgentHelperComplete;
    GameFrameworkEvent<DownloadAgentHelperErrorEventArgs> DownloadAgentHelperError;

    virtual void Download(const std::string& downloadUri, const std::any& userData) = 0;
    // From byte fromPosition to the end.
    virtual void Download(const std::string& downloadUri, std::int64_t fromPosition,
                          const std::any& userData) = 0;
    // Bytes fromPosition to toPosition, both included.
    virtual void Download(const std::string& downloadUri, std::int64_t fromPosition, std::int64_t toPosition,
                          const std::any& userData) = 0;
    // Stops and forgets the current transfer (and a file it was offered); nothing more is reported for it.
    virtual void Reset() = 0;

    // Offered by the agent just before Download: its open temporary file. A helper that accepts writes the
    // body into it itself as the bytes arrive, also while the app waits between frames, so a fast download
    // never waits for a frame; it then raises update-length (the bytes written) but no update-bytes. One that
    // declines (the default) hands the agent update-bytes blocks to write. With hash, it also keeps the MD5
    // of what it wrote for the complete event.
    virtual bool WriteInto(int fileDescriptor, bool hash) {
        (void)fileDescriptor;
        (void)hash;
        return false;
    }
    // Takes over a transfer prepared ahead into the agent's file (the agent owns the file from now on) and
    // tells at once what it did so far; false when this helper cannot.
    virtual bool TakeOver(PreparedDownload& prepared) {
        (void)prepared;
        return false;
    }
    // The transfer waits for its turn and has not started.
    virtual bool Queued() const { return false; }
};

}  // namespace GameFramework
