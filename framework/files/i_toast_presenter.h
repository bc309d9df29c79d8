// Where the file services show a short notice (a failed save): the SDK bridge's tool component shows it on
// the device while it lives; without it the notice is dropped, as with the SDK ignored.
#pragma once
#include <string>

#include "engine/core/upcall.h"

namespace GameFramework {

class IToastPresenter {
public:
    virtual ~IToastPresenter() = default;
    virtual void Show(const std::string& msg) = 0;

    struct Neutral;
};

struct IToastPresenter::Neutral final : IToastPresenter {
    void Show(const std::string&) override {}
};

}  // namespace GameFramework
