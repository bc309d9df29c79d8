// The text a parsed manifest keeps and its entries point into: a string handed over by the caller, or a
// manifest file mapped read-only. Copies share the same bytes, which never change once parsing is done.
#pragma once
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace GameFramework {

class ManifestText {
public:
    ManifestText() = default;
    explicit ManifestText(std::string&& text);

    // The whole file. A regular file is mapped (no copy, no pages to fill), anything else is read; nullopt
    // when it cannot be opened or read, with the reason in `error`. A mapped file must be replaced (written
    // aside and renamed, as WriteFileAtomic does), never truncated or rewritten in place, while the text
    // lives.
    static std::optional<ManifestText> FromFile(const std::string& path, std::string* error = nullptr);

    const char* data() const { return data_.get(); }
    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    std::string_view View() const { return {data_.get(), size_}; }

private:
    std::shared_ptr<const char> data_;
    std::size_t size_ = 0;
};

}  // namespace GameFramework
