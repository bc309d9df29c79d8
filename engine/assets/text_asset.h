// A text or binary blob from a package: the bytes as stored, as text or as raw bytes.
#pragma once
#include <cstdint>
#include <span>
#include <string>

#include "engine/core/asset.h"

namespace Engine {

class TextAsset : public Asset {
public:
    explicit TextAsset(std::string data) : data_(std::move(data)) {}
    // The stored bytes unchanged (UTF-8 text is not re-encoded).
    const std::string& text() const { return data_; }
    std::span<const std::uint8_t> bytes() const {
        return {reinterpret_cast<const std::uint8_t*>(data_.data()), data_.size()};
    }

protected:
    void OnUnload() override { std::string().swap(data_); }

private:
    std::string data_;
};

}  // namespace Engine
