// Names of the report kinds.
#include "framework/sdk/use_report_type.h"

namespace VaroSDK {

std::string ToString(UseReportType type) {
    switch (type) {
        case UseReportType::OldReport: return "OldReport";
        case UseReportType::NewReport: return "NewReport";
        case UseReportType::ALL: return "ALL";
    }
    return std::to_string(static_cast<int>(type));
}

}  // namespace VaroSDK
