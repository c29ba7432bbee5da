// The shell: checks what the game needs (WebGL 2, IndexedDB), shows the loading bar,
// passes the address's options to the game and shows how the run ended.
(function () {
  var gameFolder = document.currentScript.src.replace(/[^/]*$/, '');
  var overlay = document.getElementById('overlay');
  var message = document.getElementById('message');
  var fill = document.getElementById('fill');
  var notice = document.getElementById('notice');

  function fail(text) {
    overlay.classList.remove('hidden');
    document.getElementById('bar').style.display = 'none';
    message.textContent = text;
    window.jellyRaceError = text;
  }
  function note(text) {
    notice.textContent = text;
    notice.style.display = 'block';
  }

  var probe = document.createElement('canvas').getContext('webgl2');
  if (!probe) {
    fail('Jelly Race needs WebGL 2, which this browser does not offer (or has turned off). ' +
         'Try an up-to-date Chrome, Firefox or Safari.');
    return;
  }
  if (!window.indexedDB) note('This browser keeps no site data here: your progress will not be saved.');

  var options = window.jellyRaceOptions.withBrowserLanguage(window.jellyRaceOptions.fromQuery(location.search),
    navigator.languages && navigator.languages.length ? navigator.languages : [navigator.language]);
  options.warnings.forEach(function (w) { console.warn(w); });

  var fontsPending = 0, fontWaiters = [];
  function whenFontsCome(f) {
    if (fontsPending === 0) f();
    else fontWaiters.push(f);
  }

  window.Module = {
    arguments: options.args,
    locateFile: function (file) { return gameFolder + file; },
    // The prefix of the runtime's messages on the console.
    appName: 'jelly-race',
    canvas: document.getElementById('canvas'),
    print: function (text) { console.log(text); },
    printErr: function (text) { console.warn(text); },
    setStatus: function (text) {
      var m = /\((\d+(?:\.\d+)?)\/(\d+)\)/.exec(text);
      if (m) fill.style.width = Math.round(100 * Number(m[1]) / Number(m[2])) + '%';
    },
    // The loading screen stays until the fonts the first screen asked for have come.
    onFirstFrame: function () {
      whenFontsCome(function () {
        window.jellyRaceFirstFrameMs = performance.now();
        overlay.classList.add('hidden');
        keepOfflineCopy();
      });
    },
    // The font of a script other than Latin, fetched when a language reading in it is
    // first shown; the service worker keeps it for the next visits.
    jrFetchFont: function (file) {
      fontsPending++;
      fetch(gameFolder + 'fonts/' + encodeURIComponent(file)).then(function (r) {
        if (!r.ok) throw new Error('status ' + r.status);
        return r.arrayBuffer();
      }).then(function (bytes) {
        Module.FS.writeFile('/fonts/' + file, new Uint8Array(bytes));
        fontsFetched.push(new URL(gameFolder + 'fonts/' + encodeURIComponent(file), location.href).href);
        if (window.jellyRaceFirstFrameMs !== undefined) keepFonts();
        return 1;
      }, function (e) {
        console.warn('jelly-race: the font ' + file + ' could not be fetched (' + e.message + ')');
        return 0;
      }).then(function (ok) {
        Module.ccall('jr_font_arrived', null, ['string', 'number'], [file, ok]);
        if (--fontsPending === 0) fontWaiters.splice(0).forEach(function (f) { f(); });
      });
    },
    onStorageMissing: function () {
      note('The browser refused its storage: your progress will not be saved.');
    },
    // A save the browser refused (its storage full): said on the page until one gets through.
    onStorageFailed: function (reason) {
      note('The browser refused to store your progress (' + reason + '): it is not being kept.');
    },
    onStorageRestored: function () {
      notice.style.display = 'none';
    },
    onSummary: function (text) {
      window.jellyRaceSummary = JSON.parse(text);
      console.log('jelly-race summary: ' + JSON.stringify(window.jellyRaceSummary));
    },
    onRunEnded: function (status, error) {
      window.jellyRaceExitStatus = status;
      if (status !== 0) fail('The game stopped: ' + (error || 'status ' + status));
    },
    onAbort: function (what) { fail('The game stopped: ' + what); }
  };
  // The running game's summary so far (null before it starts and after it ends).
  window.jellyRaceState = function () { return JSON.parse(Module.ccall('jr_state', 'string', [], [])); };
  window.addEventListener('error', function (e) {
    if (String(e.message).indexOf('WebAssembly') >= 0) fail('The game could not start: ' + e.message);
  });

  // After the game has loaded: the worker then copies the game's files from the browser's
  // cache instead of downloading them a second time.
  function keepOfflineCopy() {
    if ('serviceWorker' in navigator && location.protocol !== 'file:') {
      navigator.serviceWorker.register('sw.js').catch(function (e) { console.warn('jelly-race: no offline copy: ' + e); });
      keepFonts();
    }
  }
  // The fonts fetched so far go into the offline copy too (some came before the worker).
  var fontsFetched = [];
  function keepFonts() {
    if (!('serviceWorker' in navigator) || !fontsFetched.length) return;
    navigator.serviceWorker.ready.then(function (r) { if (r.active) r.active.postMessage({ keep: fontsFetched }); });
  }
  // A release keeps the game's files in a folder named after its version, beside this
  // script; the page is the only file that says which release to play.
  var script = document.createElement('script');
  script.src = gameFolder + 'jelly-race.js';
  script.onerror = function () { fail('The game files could not be loaded. Check the connection and reload.'); };
  document.body.appendChild(script);
})();
