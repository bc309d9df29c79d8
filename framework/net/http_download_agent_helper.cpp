// Streaming one download and turning the finished transfer into the helper's complete or error event.
#include "framework/net/http_download_agent_helper.h"

#include "engine/net/http_request.h"
#include "framework/log/c_log.h"

namespace GameFramework {

void HttpDownloadAgentHelper::Download(const std::string& downloadUri, const std::any&) {
    Send(downloadUri, std::nullopt);
}

void HttpDownloadAgentHelper::Download(const std::string& downloadUri, std::int64_t fromPosition,
                                       const std::any&) {
    Send(downloadUri, "bytes=" + std::to_string(fromPosition) + "-");
}

void HttpDownloadAgentHelper::Download(const std::string& downloadUri, std::int64_t fromPosition,
                                       std::int64_t toPosition, const std::any&) {
    Send(downloadUri, "bytes=" + std::to_string(fromPosition) + "-" + std::to_string(toPosition));
}

void HttpDownloadAgentHelper::Send(const std::string& downloadUri, const std::optional<std::string>& range) {
    if (DownloadAgentHelperComplete.Empty() || DownloadAgentHelperError.Empty()) {
        CLog::Error("Download agent helper handler is invalid.");
        return;
    }
    Reset();
    try {
        auto request = Engine::HttpRequest::Get(downloadUri);
        if (range) request->SetHeader("Range", *range);
        const Engine::Ref<HttpDownloadAgentHelper> self(this);
        request->OnData([self](Engine::HttpRequest& r, std::string_view chunk) {
            auto* helper = self.Get();
            if (!helper || helper->m_Request.get() != &r) return;
            DownloadAgentHelperUpdateBytesEventArgs e(chunk);
            helper->DownloadAgentHelperUpdateBytes.Raise(helper, e);
            // The agent resets this helper when it cannot store the block.
            if (helper->m_Request.get() != &r) return;
            helper->m_ReceivedLength += static_cast<std::int64_t>(chunk.size());
            helper->m_PendingLength += static_cast<std::int64_t>(chunk.size());
        });
        request->Send();
        m_Request = std::move(request);
    } catch (const std::exception& e) {
        m_SendError = e.what();
    }
}

void HttpDownloadAgentHelper::Reset() {
    m_SendError.reset();
    m_ReceivedLength = 0;
    m_PendingLength = 0;
    if (auto request = std::move(m_Request)) request->Abort();
}

void HttpDownloadAgentHelper::Update() {
    if (m_SendError) {
        DownloadAgentHelperErrorEventArgs e(false, *m_SendError);
        m_SendError.reset();
        DownloadAgentHelperError.Raise(this, e);
        return;
    }
    if (!m_Request) return;
    if (m_PendingLength > 0) {
        DownloadAgentHelperUpdateLengthEventArgs e(m_PendingLength);
        m_PendingLength = 0;
        DownloadAgentHelperUpdateLength.Raise(this, e);
    }
    if (!m_Request || !m_Request->isDone()) return;
    // The agent resets this helper from inside the event, so work on our own reference.
    const auto request = m_Request;
    if (request->succeeded()) {
        DownloadAgentHelperCompleteEventArgs e(m_ReceivedLength);
        DownloadAgentHelperComplete.Raise(this, e);
    } else {
        DownloadAgentHelperErrorEventArgs e(request->status() == 416, request->error());
        DownloadAgentHelperError.Raise(this, e);
    }
}

void HttpDownloadAgentHelper::OnDestroy() { Reset(); }

}  // namespace GameFramework
