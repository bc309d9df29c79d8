// Base of loaded assets (texts, prefabs, sprites, fonts, manifests): shared, named, owned by whoever loaded them.
#pragma once
#include <memory>
#include <string>

namespace Engine {

class Asset : public std::enable_shared_from_this<Asset> {
public:
    virtual ~Asset() = default;
    const std::string& name() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }

protected:
    Asset() = default;

private:
    std::string name_;
};

}  // namespace Engine
