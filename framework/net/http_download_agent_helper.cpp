// Streaming one download and turning the finished transfer into the helper's complete or error event.
#include "framework/net/http_download_agent_helper.h"

#include <limits>
#include <utility>

#include "engine/core/ref.h"
#include "engine/net/http_request.h"
#include "framework/log/c_log.h"
#include "framework/net/prepared_download.h"

namespace GameFramework {

// Passes no range, so the request carries no Range header and asks for the whole body.
void HttpDownloadAgentHelper::Download(const std::string& downloadUri, const std::any&) {
    Send(downloadUri, std::nullopt);
}

void HttpDownloadAgentHelper::Download(const std::string& downloadUri, std::int64_t fromPosition,
                                       const std::any&) {
    // The open end asks for the rest of the file: fromPosition 1000 gives "bytes=1000-".
    Send(downloadUri, "bytes=" + std::to_string(fromPosition) + "-");
}

void HttpDownloadAgentHelper::Download(const std::string& downloadUri, std::int64_t fromPosition,
                                       std::int64_t toPosition, const std::any&) {
    // Both ends count in an HTTP range: 0 and 99 give "bytes=0-99", which is 100 bytes.
    Send(downloadUri, "bytes=" + std::to_string(fromPosition) + "-" + std::to_string(toPosition));
}

// Only remembers the offer; the next Send uses it up. Reset forgets it, so the call belongs after
// a Reset and right before Download. A negative descriptor is declined.
bool HttpDownloadAgentHelper::WriteInto(int fileDescriptor, bool hash) {
    m_FileDescriptor = fileDescriptor;
    m_Hash = hash;
    return fileDescriptor >= 0;
}

// The completion callback reads owner only when the transfer ends. A transfer can therefore be
// made with an empty owner and given one later, as TakeOver does.
std::shared_ptr<Engine::HttpRequest> HttpDownloadAgentHelper::MakeRequest(
    const std::string& downloadUri, const std::optional<std::string>& range, int fd, bool hash,
    std::shared_ptr<Engine::Ref<HttpDownloadAgentHelper>> owner) {
    auto request = Engine::HttpRequest::Get(downloadUri);
    if (range) request->SetHeader("Range", *range);
    // The outcome is told from the network pump, before the frame's updates, so the pool frees the agent
    // and starts the next download in the same frame rather than one later.
    request->OnCompleted([owner = std::move(owner)](Engine::HttpRequest& r) {
        // A helper that is gone, or that has moved on to another request, ignores this completion.
        auto* helper = owner->Get();
        if (helper && helper->m_Request.get() == &r) helper->Report();
    });
    if (fd >= 0) request->WriteBodyTo(fd);
    if (fd >= 0 && hash) request->HashBody();
    return request;
}

void HttpDownloadAgentHelper::Send(const std::string& downloadUri, const std::optional<std::string>& range) {
    if (DownloadAgentHelperComplete.Empty() || DownloadAgentHelperError.Empty()) {
        CLog::Error("Download agent helper handler is invalid.");
        return;
    }
    // Reset clears the offered file and the hash flag, so both are read out before it runs.
    const int file = std::exchange(m_FileDescriptor, -1);
    const bool hash = m_Hash;
    Reset();
    try {
        auto request = MakeRequest(downloadUri, range, file, hash,
                                   std::make_shared<Engine::Ref<HttpDownloadAgentHelper>>(this));
        if (file < 0) {
            const Engine::Ref<HttpDownloadAgentHelper> self(this);
            request->OnData([self](Engine::HttpRequest& r, std::string_view chunk) {
                auto* helper = self.Get();
                if (!helper || helper->m_Request.get() != &r) return;
                DownloadAgentHelperUpdateBytesEventArgs e(chunk);
                helper->DownloadAgentHelperUpdateBytes.Raise(helper, e);
            });
        }
        // An agent waits for this one: it goes ahead of every transfer merely prepared.
        request->SendIn(m_Queue, std::numeric_limits<int>::max());
        // Set only once SendIn has returned: if anything above throws, m_Request stays null and
        // only m_SendError tells of the attempt.
        m_Request = std::move(request);
    } catch (const std::exception& e) {
        // Kept for the next Update to raise, so the caller of Download gets no error event from
        // inside its own call.
        m_SendError = e.what();
    }
}

// Reset comes first, as it would abort the new request if run after the move. The owner is set so
// that a later end reaches this helper. The transfer may already have received bytes or ended with
// no owner to tell, so Report runs at once; with m_ReportedLength back at 0, it tells everything
// received so far.
bool HttpDownloadAgentHelper::TakeOver(PreparedDownload& prepared) {
    if (!prepared.Request || !prepared.Owner) return false;
    Reset();
    *prepared.Owner = Engine::Ref<HttpDownloadAgentHelper>(this);
    m_Request = std::move(prepared.Request);
    Report();
    return true;
}

bool HttpDownloadAgentHelper::Queued() const { return m_Request && m_Request->isQueued(); }

void HttpDownloadAgentHelper::Reset() {
    m_SendError.reset();
    m_FileDescriptor = -1;
    m_Hash = false;
    m_ReportedLength = 0;
    // The move empties m_Request before Abort runs, so a callback raised during the abort no
    // longer matches the current request and is dropped.
    if (auto request = std::move(m_Request)) request->Abort();
}

void HttpDownloadAgentHelper::Update() {
    if (m_SendError) {
        DownloadAgentHelperErrorEventArgs e(false, *m_SendError);
        // Cleared before the event, since a handler may start another download whose own send
        // error must survive.
        m_SendError.reset();
        DownloadAgentHelperError.Raise(this, e);
        return;
    }
    Report();
}

void HttpDownloadAgentHelper::Report() {
    if (!m_Request) return;
    // The agent resets this helper from inside the events, so work on our own reference.
    const auto request = m_Request;
    // Tells only the growth: with 1000 bytes already told and 1500 received, the event carries
    // 500.
    if (const std::int64_t received = request->bytesReceived(); received > m_ReportedLength) {
        DownloadAgentHelperUpdateLengthEventArgs e(received - m_ReportedLength);
        m_ReportedLength = received;
        DownloadAgentHelperUpdateLength.Raise(this, e);
    }
    // The length handler may have reset this helper or started another download; the outcome of
    // the old request is then not told.
    if (m_Request != request || !request->isDone()) return;
    if (request->succeeded()) {
        DownloadAgentHelperCompleteEventArgs e(request->bytesReceived(), request->bodyMd5());
        DownloadAgentHelperComplete.Raise(this, e);
    } else {
        // A transfer that ran out of its own time fails as the agent's time-out does.
        DownloadAgentHelperErrorEventArgs e(request->status() == 416,
                                            request->timedOut() ? "Timeout" : request->error());
        DownloadAgentHelperError.Raise(this, e);
    }
}

void HttpDownloadAgentHelper::OnDestroy() { Reset(); }

}  // namespace GameFramework
