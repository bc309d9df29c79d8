// The table of Java class objects and the guarded call into the device host.
#include "engine/device/java_class.h"

#include <exception>
#include <map>

#include "engine/core/log.h"
#include "engine/core/statics.h"

namespace Engine {
namespace {
// Keeps one JavaClass object per class name and carries each static call to the host installed at
// that moment. CallStatic packs the arguments into a list and hands it to Invoke, which turns a
// missing host, a std::exception or an answer of the wrong kind into a logged error and an empty
// value. CallStatic then finds no R in that value and returns R{}.
struct Table {
    std::map<std::string, std::unique_ptr<JavaClass>, std::less<>> byName;
    // Kept beside the map because the map sorts by name and so loses the creation order.
    std::vector<std::string> order;
};
Table& Classes() {
    static Table table;
    return table;
}
// The reset destroys the class objects, so a reference obtained from Get must not be kept across
// it.
const bool kReset = Statics::OnReset([] { Classes() = Table{}; }, Statics::Layer::Engine);
}  // namespace

JavaClass& JavaClass::Get(const std::string& className) {
    Table& table = Classes();
    auto it = table.byName.find(className);
    if (it == table.byName.end()) {
        it = table.byName.emplace(className, std::unique_ptr<JavaClass>(new JavaClass(className))).first;
        table.order.push_back(className);
    }
    return *it->second;
}

std::vector<std::string> JavaClass::CreatedNames() { return Classes().order; }

JavaValue JavaClass::Invoke(std::string_view method, const JavaArgs& args, JavaType expected) const {
    const std::string name(method);
    // Held for the whole call: the host may install another host while it answers.
    std::shared_ptr<DeviceHost> host = DeviceHost::Installed();
    if (!host) {
        Debug::LogError("JavaClass: no device host installed, " + className_ + "." + name +
                        " returns the neutral value");
        return {};
    }
    JavaValue value;
    try {
        value = host->CallStatic(className_, name, args, expected);
    } catch (const std::exception& e) {
        Debug::LogError("JavaClass: " + className_ + "." + name + " threw: " + e.what());
        return {};
    }
    // An empty answer passes without an error, whatever kind was expected; the caller still gets
    // R{}.
    if (expected == JavaType::Void || std::holds_alternative<std::monostate>(value)) return value;
    if (JavaTypeOf(value) != expected) {
        Debug::LogError("JavaClass: " + className_ + "." + name + " answered " +
                        JavaTypeName(JavaTypeOf(value)) + " where " + JavaTypeName(expected) +
                        " was expected");
        return {};
    }
    return value;
}

}  // namespace Engine
