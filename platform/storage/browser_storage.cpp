#include "platform/storage/storage.h"
#ifdef __EMSCRIPTEN__
#include "platform/log/log.h"
#include <emscripten/emscripten.h>

// One save to IndexedDB at a time; writes made meanwhile go out in one more save after it.
// A refused save is reported once until a save gets through again (which carries the
// newest progress: every file newer than its stored copy is written).
EM_JS(void, jr_sync_browser_storage, (), {
    var s = Module.jrStorageSync || (Module.jrStorageSync = {running: false, again: false, failing: false});
    if (s.running) { s.again = true; return; }
    function start() {
        s.running = true;
        var ended = false;
        s.finish = function (err) {
            if (ended) return;  // an abort after the error that ended it
            ended = true;
            s.finish = null;
            if (err && !s.failing) {
                s.failing = true;
                Module.ccall('jr_browser_storage_failed', null, ['string'], [String(err.name || err.message || err)]);
            } else if (!err && s.failing) {
                s.failing = false;
                Module.ccall('jr_browser_storage_restored', null, [], []);
            }
            if (s.again) { s.again = false; start(); return; }
            s.running = false;
        };
        var finish = s.finish;
        FS.syncfs(false, function (err) { finish(err); });
    }
    start();
});

extern "C" EMSCRIPTEN_KEEPALIVE void jr_browser_storage_failed(const char* reason) {
    rt::Log::error(std::string("[Storage] cannot save the data folder to the browser's storage: ") + reason +
                   "; progress is not being kept");
    EM_ASM({ if (Module.onStorageFailed) Module.onStorageFailed(UTF8ToString($0)); }, reason);
}

extern "C" EMSCRIPTEN_KEEPALIVE void jr_browser_storage_restored() {
    rt::Log::warning("[Storage] the browser's storage takes the data folder again; progress is kept");
    EM_ASM({ if (Module.onStorageRestored) Module.onStorageRestored(); });
}

void rt::Storage::syncBrowserStorage() { jr_sync_browser_storage(); }
#else
void rt::Storage::syncBrowserStorage() {}
#endif
