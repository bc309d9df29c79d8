// The static Instance of a bridge component: a weak handle, so a destroyed component reads as none instead of
// dangling, cleared with the process statics.
#pragma once
#include "engine/core/ref.h"
#include "engine/core/statics.h"

namespace VaroSDK {

template <class T>
class BridgeInstance {
public:
    static T* Get() { return ref_.Get(); }
    static void Set(T* component) {
        (void)kReset;
        ref_ = component;
    }
    // Lets go when component is the current one (a newer one may have taken over); true when it was.
    static bool Release(const T* component) {
        if (ref_.Identity() != component) return false;
        ref_.Reset();
        return true;
    }

private:
    static inline Engine::Ref<T> ref_;
    static inline const bool kReset =
        Engine::Statics::OnReset([] { ref_.Reset(); }, Engine::Statics::Layer::Framework);
};

}  // namespace VaroSDK
