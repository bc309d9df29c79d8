// Registrations of the engine's collider components with the registry of type names, with their fields.
#include "engine/physics/physics_component_types.h"

#include <string>
#include <vector>

#include "engine/core/component_registry.h"
#include "engine/physics/physics.h"
#include "engine/physics/physics_2d.h"

namespace Engine {
namespace {
using Json = nlohmann::json;
using Registry = ComponentRegistry;

// Tells the component registry how to build the box and polygon colliders from data, tying each
// type name to its fields, a parser or a setter; it is handed over as a pointer rather than called
// here.
void RegisterAll() {
    Registry::Register<BoxCollider>("BoxCollider")
        .Field("center", &BoxCollider::center)
        .Field("size", &BoxCollider::size);
    Registry::Describe<Collider2D>().Field("offset", &Collider2D::offset);
    // "paths" replaces every path; "points" (after it) sets the first.
    Registry::Register<PolygonCollider2D>("PolygonCollider2D")
        .Base<Collider2D>()
        .Custom("paths",
                [](PolygonCollider2D& collider, const Json& value, const FieldContext& context,
                   std::string& error) {
                    std::vector<std::vector<Vector2>> paths;
                    // Parsing fills a local list, so a bad value returns before the collider's
                    // existing paths are touched.
                    if (!FieldParser<std::vector<std::vector<Vector2>>>::Parse(value, paths, context, error))
                        return false;
                    // Resizing first drops leftovers: a collider with three paths given a list of
                    // one keeps only index 0, which the loop overwrites.
                    collider.SetPathCount(static_cast<int>(paths.size()));
                    for (std::size_t i = 0; i < paths.size(); ++i)
                        collider.SetPath(static_cast<int>(i), std::move(paths[i]));
                    return true;
                })
        .Property("points", &PolygonCollider2D::SetPoints);
}
}  // namespace

void RegisterPhysicsComponentTypes() { ComponentRegistry::AddBuiltins(&RegisterAll); }

}  // namespace Engine
