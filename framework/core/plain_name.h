// Names from the host, a manifest or stored data that become one path component in the sandbox.
#pragma once
#include <string_view>

namespace GameFramework {

// True for a single, non-empty folder or file name: no "/", "\", "..", NUL, not "." and not absolute.
bool IsPlainName(std::string_view name);

}  // namespace GameFramework
