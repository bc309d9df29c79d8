// How far a rewarded-video button has got with its track reports since the last reset.
#pragma once

namespace GameFramework::Tools {

enum class BtnReportState {
    None = 0,    // no track report since the last reset
    Create = 1,  // track code 1 has been sent
    Ready = 2,   // track code 2 has been sent
};

}  // namespace GameFramework::Tools
