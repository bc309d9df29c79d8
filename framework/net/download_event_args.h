// The arguments of the download manager's four events.
#pragma once
#include <any>
#include <cstdint>
#include <string>

#include "framework/core/game_framework_event_args.h"

namespace GameFramework {

class DownloadBaseEventArgs : public GameFrameworkEventArgs {
public:
    int SerialId = 0;
    std::string DownloadPath;
    std::string DownloadUri;
    std::int64_t CurrentLength = 0;
    std::any UserData;

    void Clear() override {
        SerialId = 0;
        DownloadPath.clear();
        DownloadUri.clear();
        CurrentLength = 0;
        UserData.reset();
    }

    DownloadBaseEventArgs(int serialId, std::string path, std::string uri, std::int64_t currentLength,
                          std::any userData)
        : SerialId(serialId),
          DownloadPath(std::move(path)),
          DownloadUri(std::move(uri)),
          CurrentLength(currentLength),
          UserData(std::move(userData)) {}
};

class DownloadStartEventArgs : public DownloadBaseEventArgs {
public:
    static constexpr const char* kEventName = "DownloadStart";
    using DownloadBaseEventArgs::DownloadBaseEventArgs;
};

// CurrentLength: the bytes received so far.
class DownloadUpdateEventArgs : public DownloadBaseEventArgs {
public:
    static constexpr const char* kEventName = "DownloadUpdate";
    using DownloadBaseEventArgs::DownloadBaseEventArgs;
};

// CurrentLength: the file's total length. Md5: the digest of the bytes as they were written to the file
// (32 lower-case hex digits), or empty when the transfer did not keep one; a receiver that checks the file
// need not read it again.
class DownloadSuccessEventArgs : public DownloadBaseEventArgs {
public:
    static constexpr const char* kEventName = "DownloadSuccess";
    DownloadSuccessEventArgs(int serialId, std::string path, std::string uri, std::int64_t length,
                             std::any userData, std::string md5 = {})
        : DownloadBaseEventArgs(serialId, std::move(path), std::move(uri), length, std::move(userData)),
          Md5(std::move(md5)) {}
    std::string Md5;
    void Clear() override {
        DownloadBaseEventArgs::Clear();
        Md5.clear();
    }
};

class DownloadFailureEventArgs : public DownloadBaseEventArgs {
public:
    static constexpr const char* kEventName = "DownloadFailure";
    DownloadFailureEventArgs(int serialId, std::string path, std::string uri, std::string errorMessage,
                             std::any userData)
        : DownloadBaseEventArgs(serialId, std::move(path), std::move(uri), 0, std::move(userData)),
          ErrorMessage(std::move(errorMessage)) {}

    std::string ErrorMessage;

    void Clear() override {
        DownloadBaseEventArgs::Clear();
        ErrorMessage.clear();
    }
};

}  // namespace GameFramework
