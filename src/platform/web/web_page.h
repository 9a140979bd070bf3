// The phone's side of the browser page: its lifecycle signals (PageLifecycle) and the
// engine's Notices for the web: in front while the page is visible and focused; leave to show
// notifications asked once, when the first rest begins, and never again once refused; the
// notice shown through the service worker's registration; the screen wake lock held while a
// rest runs and taken again when the page comes back; the notice of a rest that ends while the
// page is hidden shown by the page itself (PageLifecycle's rule). The page's script is
// web/nappet_page.js.
#pragma once

namespace engine {
class Engine;
}

namespace platform::web {

// Connects the page to the engine: its signals reach the engine from now on, the engine's
// notices and file dialogs are the page's (web_file_dialogs.h). Call once, after the platform
// is up.
void ConnectPage(engine::Engine& _engine);

}  // namespace platform::web
