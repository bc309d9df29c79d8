// The interface of localized scene components: a key, a value, and a refresh when the language changes.
#pragma once
#include <string>

namespace GameFramework {

class IUILang {
public:
    virtual ~IUILang() = default;
    virtual std::string Key() const = 0;
    virtual void Key(std::string key) = 0;
    virtual std::string Value() const = 0;
    virtual void Value(std::string value) = 0;
    virtual void Refresh() = 0;
};

}  // namespace GameFramework
