// Which kinds of analytics events the report component sends.
#pragma once
#include <string>

namespace VaroSDK {

enum class UseReportType { OldReport = 0, NewReport = 1, ALL = 2 };

std::string ToString(UseReportType type);

}  // namespace VaroSDK
