// Base of everything the world owns: a name, an id and a destroyed flag that weak handles read.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

namespace Engine {

class Object : public std::enable_shared_from_this<Object> {
public:
    virtual ~Object() = default;
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    virtual const std::string& name() const { return name_; }
    virtual void SetName(std::string name) { name_ = std::move(name); }
    std::uint64_t GetInstanceID() const { return id_; }
    bool IsDestroyed() const { return destroyed_; }

protected:
    Object();

private:
    friend class World;
    std::string name_;
    std::uint64_t id_;
    bool destroyed_ = false;
};

// Destroys a game object or component at the end of the frame.
void Destroy(Object* object);
// Destroys it now; for code that must not wait for the end of the frame.
void DestroyImmediate(Object* object);

}  // namespace Engine
