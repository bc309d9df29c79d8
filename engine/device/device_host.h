// The device host behind the Java bridge: answers static calls and calls back into the app by object name.
#pragma once
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace Engine {

// An argument of a static Java call.
using JavaArg = std::variant<int, bool, std::string>;
using JavaArgs = std::vector<JavaArg>;
// A Java String result: null and "" are different answers.
using JavaString = std::optional<std::string>;
// A call's result: nothing (void), a boolean, an integer or a nullable string.
using JavaValue = std::variant<std::monostate, bool, int, JavaString>;

enum class JavaType { Void, Bool, Int, String };
const char* JavaTypeName(JavaType type);
// The kind of value a result holds (monostate is Void).
JavaType JavaTypeOf(const JavaValue& value);

// One recorded call.
struct JavaCall {
    std::string className;
    std::string method;
    JavaArgs args;
    bool operator==(const JavaCall&) const = default;
};
// "Class.method(1, true, \"text\")", for logs and test messages.
std::string ToString(const JavaCall& call);
std::string ToString(const JavaValue& value);
// A call's parameter kinds, one letter each: i int, b bool, s string ("ssi").
std::string ArgSignature(const JavaArgs& args);

class DeviceHost {
public:
    virtual ~DeviceHost() = default;

    // Answers a static call; expected is the kind the caller asks for.
    virtual JavaValue CallStatic(const std::string& className, const std::string& method,
                                 const JavaArgs& args, JavaType expected) = 0;

    // The host that Java calls reach from now on; null uninstalls. Reset with the statics.
    static void Install(std::shared_ptr<DeviceHost> host);
    static std::shared_ptr<DeviceHost> Installed();
};

// A host that records every call before answering it.
class RecordingDeviceHost : public DeviceHost {
public:
    JavaValue CallStatic(const std::string& className, const std::string& method, const JavaArgs& args,
                         JavaType expected) final;

    const std::vector<JavaCall>& Calls() const { return calls_; }
    void ClearCalls() { calls_.clear(); }

protected:
    virtual JavaValue Respond(const JavaCall& call, JavaType expected) = 0;

private:
    std::vector<JavaCall> calls_;
};

}  // namespace Engine
