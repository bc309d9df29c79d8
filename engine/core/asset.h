// Base of loaded assets (texts, prefabs, sprites, fonts, manifests): shared, named, owned by whoever loaded
// them.
#pragma once
#include <memory>
#include <string>

namespace Engine {

class Asset : public std::enable_shared_from_this<Asset> {
public:
    virtual ~Asset() = default;
    const std::string& name() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }

    // Unloading an asset (its package unloaded with its loaded objects) frees its data; holders keep a
    // valid but empty object and can tell by isUnloaded().
    bool isUnloaded() const { return unloaded_; }
    void Unload() {
        if (unloaded_) return;
        unloaded_ = true;
        OnUnload();
    }

protected:
    Asset() = default;
    virtual void OnUnload() {}

private:
    std::string name_;
    bool unloaded_ = false;
};

}  // namespace Engine
