// A state's event handler: called with the machine, the sender and the user data of a fired event.
#pragma once
#include <any>
#include <memory>

#include "framework/core/event_handler.h"

namespace GameFramework {

template <class T>
class IFsm;

// Handlers compare by object and method, so a subscription can be removed again; a handler whose object
// is gone is skipped.
template <class T>
using FsmEventHandler = Handler<std::shared_ptr<IFsm<T>>, std::any, std::any>;

}  // namespace GameFramework
