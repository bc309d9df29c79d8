// Test device host: answers by (class, method) from a table the test fills, records calls, posts callbacks.
#pragma once
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>

#include "engine/device/device_host.h"

namespace TestSupport {

class ScriptedDeviceHost : public Engine::RecordingDeviceHost {
public:
    using Handler = std::function<Engine::JavaValue(const Engine::JavaArgs&)>;

    // Installs a new scripted host and returns it.
    static std::shared_ptr<ScriptedDeviceHost> Install();

    // Every later call of that method answers value (unscripted calls answer nothing: the neutral value).
    void Answer(const std::string& className, const std::string& method, Engine::JavaValue value);
    void AnswerWith(const std::string& className, const std::string& method, Handler handler);

    // A callback from the host: reaches the object's registered method at the start of the next frame.
    static void Post(const std::string& objectName, const std::string& method, const std::string& argument);

protected:
    Engine::JavaValue Respond(const Engine::JavaCall& call, Engine::JavaType expected) override;

private:
    std::map<std::pair<std::string, std::string>, Handler> answers_;
};

}  // namespace TestSupport
