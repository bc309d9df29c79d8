// The arguments a web request's callback receives: start (code 0), success (code 1), failure (code 2).
#pragma once
#include <any>
#include <string>

#include "framework/core/game_framework_event_args.h"

namespace GameFramework {

class WebRequestBaseEventArgs : public GameFrameworkEventArgs {
public:
    int SerialId = 0;
    std::string WebRequestUri;
    std::any UserData;

    void Clear() override {
        SerialId = 0;
        WebRequestUri.clear();
        UserData.reset();
    }

    WebRequestBaseEventArgs(int serialId, std::string uri, std::any userData)
        : SerialId(serialId), WebRequestUri(std::move(uri)), UserData(std::move(userData)) {}
};

class WebRequestStartEventArgs : public WebRequestBaseEventArgs {
public:
    using WebRequestBaseEventArgs::WebRequestBaseEventArgs;
};

class WebRequestSuccessEventArgs : public WebRequestBaseEventArgs {
public:
    // The body stays where it is (with the request's helper, for the length of the callback), so a large
    // one is handed over without a copy.
    WebRequestSuccessEventArgs(int serialId, std::string uri, std::any userData,
                               const std::string& responseBytes)
        : WebRequestBaseEventArgs(serialId, std::move(uri), std::move(userData)),
          m_WebResponseBytes(&responseBytes) {}
    WebRequestSuccessEventArgs(int, std::string, std::any, std::string&&) = delete;

    // The response body, bytes as they came.
    const std::string& GetWebResponseBytes() const { return *m_WebResponseBytes; }

    void Clear() override {
        WebRequestBaseEventArgs::Clear();
        m_WebResponseBytes = &Empty();
    }

private:
    static const std::string& Empty() {
        static const std::string empty;
        return empty;
    }
    const std::string* m_WebResponseBytes;
};

class WebRequestFailureEventArgs : public WebRequestBaseEventArgs {
public:
    WebRequestFailureEventArgs(int serialId, std::string uri, std::any userData, std::string errorMessage)
        : WebRequestBaseEventArgs(serialId, std::move(uri), std::move(userData)),
          ErrorMessage(std::move(errorMessage)) {}

    std::string ErrorMessage;

    void Clear() override {
        WebRequestBaseEventArgs::Clear();
        ErrorMessage.clear();
    }
};

}  // namespace GameFramework
