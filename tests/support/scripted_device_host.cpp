// The scripted device host of tests.
#include "tests/support/scripted_device_host.h"

#include "engine/device/host_messages.h"

namespace TestSupport {

std::shared_ptr<ScriptedDeviceHost> ScriptedDeviceHost::Install() {
    // The pointer is shared, so the test can go on scripting the host after installing it.
    auto host = std::make_shared<ScriptedDeviceHost>();
    Engine::DeviceHost::Install(host);
    return host;
}

void ScriptedDeviceHost::Answer(const std::string& className, const std::string& method,
                                Engine::JavaValue value) {
    // The lambda holds its own copy of the value and ignores the arguments, so repeated calls get
    // the same answer.
    AnswerWith(className, method, [value](const Engine::JavaArgs&) { return value; });
}

void ScriptedDeviceHost::AnswerWith(const std::string& className, const std::string& method,
                                    Handler handler) {
    // A second answer for the same pair replaces the first; the argument list is not part of the
    // key, so overloads share one handler.
    answers_[{className, method}] = std::move(handler);
}

void ScriptedDeviceHost::Post(const std::string& objectName, const std::string& method,
                              const std::string& argument) {
    Engine::HostMessages::Post(objectName, method, argument);
}

Engine::JavaValue ScriptedDeviceHost::Respond(const Engine::JavaCall& call, Engine::JavaType /*expected*/) {
    auto it = answers_.find({call.className, call.method});
    if (it == answers_.end()) return {};
    // Scripting the same pair from inside the handler would assign over the stored function while
    // it runs, so a copy is called.
    Handler handler = it->second;  // the handler may script the host again
    return handler(call.args);
}

}  // namespace TestSupport
