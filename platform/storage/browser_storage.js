// Mounts the data folder from IndexedDB before the program starts (browser build only;
// the folder's name is Storage::browserDataPath). Without IndexedDB the game still runs,
// keeping nothing, and the page is told so it can say it.
Module.preRun = Module.preRun || [];
Module.preRun.push(function () {
  var folder = '/data';
  // Saving back (browser_storage.cpp) must hear of every write the browser refuses. The
  // library reports a failed write as no error (it reads the error off the wrong object)
  // and has no handler for a transaction the browser aborts (a full quota at commit),
  // so a refused save looked saved, or never ended and held back every later one.
  IDBFS.storeRemoteEntry = function (store, path, entry, callback) {
    var req;
    try {
      req = store.put(entry, path);
    } catch (e) {
      callback(e);
      return;
    }
    req.onsuccess = function () { callback(null); };
    req.onerror = function (e) {
      callback(req.error || new Error('the browser refused to store ' + path));
      e.preventDefault();
    };
  };
  var getDB = IDBFS.getDB;
  IDBFS.getDB = function (name, callback) {
    getDB(name, function (err, db) {
      if (db && !db.jrWatched) {
        db.jrWatched = true;
        var transaction = db.transaction;
        db.transaction = function () {
          var t = transaction.apply(db, arguments);
          var s = Module.jrStorageSync;
          var owner = s && s.finish;  // the save this transaction belongs to
          t.addEventListener('abort', function () {
            if (owner) owner(t.error || new Error('the browser aborted the write'));
          });
          return t;
        };
      }
      callback(err, db);
    });
  };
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
