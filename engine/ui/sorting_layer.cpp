// The sorting-layer table.
#include "engine/ui/sorting_layer.h"

#include <vector>

#include "engine/core/statics.h"

namespace Engine {
namespace {
// Keeps the layers in one list where position is the drawing rank and the id is a separate, stable
// handle. Add appends, so a new layer ranks highest, and the lookups scan the list linearly. A
// reset callback restores the list to "Default" alone.
struct Layer {
    std::string name;
    int id;
};
std::vector<Layer>& Layers() {
    static std::vector<Layer> layers{{"Default", 0}};
    return layers;
}
const bool kReset = Statics::OnReset([] { Layers() = {{"Default", 0}}; }, Statics::Layer::Engine);
}  // namespace

int SortingLayer::Add(std::string name) {
    auto& layers = Layers();
    for (auto& l : layers)
        if (l.name == name) return l.id;
    // One past the highest id in use: the first layer added after "Default" gets 1.
    int id = 0;
    for (auto& l : layers) id = std::max(id, l.id);
    layers.push_back({std::move(name), id + 1});
    return id + 1;
}

int SortingLayer::NameToID(std::string_view name) {
    for (auto& l : Layers())
        if (l.name == name) return l.id;
    return 0;
}

std::string SortingLayer::IDToName(int id) {
    for (auto& l : Layers())
        if (l.id == id) return l.name;
    return "";
}

int SortingLayer::GetLayerValueFromID(int id) {
    auto& layers = Layers();
    for (size_t i = 0; i < layers.size(); ++i)
        if (layers[i].id == id) return static_cast<int>(i);
    // An unknown id shares the rank of "Default", which sits first.
    return 0;
}

bool SortingLayer::IsValid(int id) { return !IDToName(id).empty(); }

}  // namespace Engine
