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
    onFirstFrame: function () {
      window.jellyRaceFirstFrameMs = performance.now();
      overlay.classList.add('hidden');
    },
    onStorageMissing: function () {
      note('The browser refused its storage: your progress will not be saved.');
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

  if ('serviceWorker' in navigator && location.protocol !== 'file:') {
    navigator.serviceWorker.register('sw.js').catch(function (e) { console.warn('jelly-race: no offline copy: ' + e); });
  }
  // A release keeps the game's files in a folder named after its version, beside this
  // script; the page is the only file that says which release to play.
  var script = document.createElement('script');
  script.src = gameFolder + 'jelly-race.js';
  script.onerror = function () { fail('The game files could not be loaded. Check the connection and reload.'); };
  document.body.appendChild(script);
})();
