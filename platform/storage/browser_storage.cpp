#include "platform/storage/storage.h"
#ifdef __EMSCRIPTEN__
#include "platform/log/log.h"
#include <emscripten/emscripten.h>

// One save to IndexedDB at a time; writes made meanwhile go out in one more save after it.
EM_JS(void, jr_sync_browser_storage, (), {
    var s = Module.jrStorageSync || (Module.jrStorageSync = {running: false, again: false});
    if (s.running) { s.again = true; return; }
    s.running = true;
    FS.syncfs(false, function done(err) {
        if (err) Module.ccall('jr_browser_storage_failed', null, ['string'], [String(err.name || err.message || err)]);
        if (s.again) { s.again = false; FS.syncfs(false, done); return; }
        s.running = false;
    });
});

extern "C" EMSCRIPTEN_KEEPALIVE void jr_browser_storage_failed(const char* reason) {
    rt::Log::error(std::string("[Storage] cannot save the data folder to the browser's storage: ") + reason);
}

void rt::Storage::syncBrowserStorage() { jr_sync_browser_storage(); }
#else
void rt::Storage::syncBrowserStorage() {}
#endif
