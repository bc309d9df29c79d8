// Another sales channel's SDK, handed to the bridge manager by that channel's code.
#pragma once
#include <string>

namespace VaroSDK {

class ISDK {
public:
    virtual ~ISDK() = default;
    // The text the bridge logs when the SDK is set.
    virtual std::string ToString() const { return "VaroSDK.ISDK"; }
};

}  // namespace VaroSDK
