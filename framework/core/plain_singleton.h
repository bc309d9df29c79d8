// The single instance of a plain (non-component) framework object: made on first use, dropped with the
// process statics so tests never share one.
#pragma once
#include <memory>

#include "engine/core/statics.h"

namespace GameFramework {

template <class T>
class PlainSingleton {
public:
    // The instance, made by make() (returning std::unique_ptr<T>) when there is none.
    template <class Make>
    static T& Get(Make make) {
        (void)kReset;
        if (!instance_) instance_ = make();
        return *instance_;
    }

private:
    static inline std::unique_ptr<T> instance_;
    static inline const bool kReset =
        Engine::Statics::OnReset([] { instance_.reset(); }, Engine::Statics::Layer::Framework);
};

}  // namespace GameFramework
