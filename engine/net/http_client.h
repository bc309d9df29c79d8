// The frame loop's view of the HTTP layer: pump transfers without blocking, or sleep until one has news.
// Both live in http_request.cpp, beside the transfers they drive.
#pragma once

namespace Engine::Http {

// Frame step: advances every transfer and fires the callbacks of those that have news or finished.
void Pump();
// Idle wait of the app's loop: returns on socket activity or after maxSeconds, without burning CPU.
// No callback runs inside it: streamed bodies that arrive meanwhile wait in libcurl for the next Pump.
void WaitForActivity(double maxSeconds);

}  // namespace Engine::Http
