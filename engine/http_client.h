// The frame loop's view of the HTTP layer: pump transfers without blocking, or sleep until one has news.
#pragma once

namespace Engine::Http {

// Frame step: advances every transfer and fires the callbacks of those that finished.
void Pump();
// Idle wait of the app's loop: returns when a transfer has activity or after maxSeconds.
void WaitForActivity(double maxSeconds);

}  // namespace Engine::Http
