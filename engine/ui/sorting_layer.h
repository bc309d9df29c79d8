// Named sorting layers that canvases draw in; "Default" (id 0) always exists, the app adds more.
#pragma once
#include <string>
#include <string_view>

namespace Engine {

class SortingLayer {
public:
    // Adds a layer drawn above every existing one; returns its id (an existing name keeps its id).
    static int Add(std::string name);
    // The id of a layer name; 0 ("Default") for an unknown name.
    static int NameToID(std::string_view name);
    // The name of a layer id; "" for an unknown id.
    static std::string IDToName(int id);
    // Drawing rank of a layer (higher draws above); 0 for an unknown id.
    static int GetLayerValueFromID(int id);
    static bool IsValid(int id);
};

}  // namespace Engine
