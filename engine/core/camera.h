// A camera looking along +z from its transform's position: orthographic or perspective, screen-world
// conversion.
#pragma once
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"

namespace Engine {

struct Ray {
    Vector3 origin;
    Vector3 direction{0, 0, 1};  // unit length
    Vector3 GetPoint(float distance) const { return origin + direction * distance; }
};

class Camera : public Component {
public:
    // Settings read whenever a conversion runs; nothing has to react to a change.
    bool orthographic = false;
    float orthographicSize = 5;  // half the visible height in world units
    float fieldOfView = 60;      // vertical, in degrees
    float nearClipPlane = 0.3f;
    float farClipPlane = 1000;
    float depth = 0;
    int cullingMask = -1;

    // The first enabled camera tagged "MainCamera", or null.
    static Camera* main();
    // Enabled cameras, highest depth first (ties in enable order).
    static std::vector<Camera*> allCameras();

    int pixelWidth() const;
    int pixelHeight() const;
    // Width / height of the screen; 0 on a screen without height.
    float aspect() const;

    // A screen point (pixels; z = distance in front of the camera) to world space; rotation is not modelled.
    Vector3 ScreenToWorldPoint(Vector3 screen) const;
    Vector3 WorldToScreenPoint(Vector3 world) const;
    Ray ScreenPointToRay(Vector3 screen) const;
    // World units per screen pixel at the given distance in front of the camera; 0 for a degenerate screen.
    float WorldUnitsPerPixel(float distance) const;

    void OnEnable() override;
    void OnDisable() override;
};

}  // namespace Engine
