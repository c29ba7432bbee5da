// Mounts the data folder from IndexedDB before the program starts (browser build only;
// the folder's name is Storage::browserDataPath). Without IndexedDB the game still runs,
// keeping nothing, and the page is told so it can say it.
Module.preRun = Module.preRun || [];
Module.preRun.push(function () {
  var folder = '/data';
  FS.mkdir(folder);
  try {
    FS.mount(IDBFS, {}, folder);
  } catch (e) {
    console.warn(Module.appName + ': no browser storage, progress will not be kept: ' + e);
    if (Module.onStorageMissing) Module.onStorageMissing(String(e));
    return;
  }
  addRunDependency('jr-data-folder');
  FS.syncfs(true, function (err) {
    if (err) {
      console.warn(Module.appName + ': cannot load saved data from the browser, progress will not be kept: ' + (err.name || err));
      if (Module.onStorageMissing) Module.onStorageMissing(String(err.name || err));
    }
    removeRunDependency('jr-data-folder');
  });
});
