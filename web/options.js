// The page address's options as the game's command line:
// ?autoplay=1&levels=N&fixedStep=1&seed=S&lang=CODE&missRate=R. A bad value (or an
// unknown name) is left out with one warning each; the game never sees it.
(function (root) {
  function whole(lo, hi) {
    return function (v) {
      if (!/^[0-9]+$/.test(v)) return null;
      var n = Number(v);
      return n >= lo && n <= hi ? String(n) : null;
    };
  }
  function flag(v) { return v === '1' || v === 'true' ? true : v === '0' || v === 'false' ? false : null; }
  var rules = {
    autoplay: { parse: flag, args: function (on) { return on ? ['--autoplay'] : []; } },
    fixedStep: { parse: flag, args: function (on) { return on ? ['--fixed-step'] : []; } },
    levels: { parse: whole(1, 1000000), args: function (n) { return ['--levels', n]; } },
    seed: { parse: whole(0, 4294967295), args: function (n) { return ['--seed', n]; } },
    missRate: {
      parse: function (v) {
        if (!/^([0-9]+\.?[0-9]*|\.[0-9]+)$/.test(v)) return null;
        var f = Number(v);
        return f >= 0 && f <= 1 ? String(f) : null;
      },
      args: function (r) { return ['--bot-miss-rate', r]; }
    },
    // A language tag such as "de", "pt-BR" or "zh-Hant-HK": the device language the game uses.
    lang: {
      parse: languageTag,
      args: function (code) { return ['--lang', code]; }
    }
  };

  function languageTag(v) {
    var m = /^([a-zA-Z]{2,3})(?:[-_]([a-zA-Z]{4}))?(?:[-_]([a-zA-Z]{2}|[0-9]{3}))?$/.exec(v);
    if (!m) return null;
    var script = m[2] ? '-' + m[2].charAt(0).toUpperCase() + m[2].slice(1).toLowerCase() : '';
    return m[1].toLowerCase() + script + (m[3] ? '-' + m[3].toUpperCase() : '');
  }

  // The browser's languages stand for the phone's when the address names none:
  // the first one the game can read as a tag ("zh-TW", "iw"), as the player ordered them.
  function withBrowserLanguage(out, languages) {
    if (out.args.indexOf('--lang') >= 0) return out;
    for (var i = 0; languages && i < languages.length; i++) {
      var code = languageTag(String(languages[i]));
      if (code) {
        out.args.push('--lang', code);
        break;
      }
    }
    return out;
  }

  // Returns {args, warnings} for a query string ("?a=b&c=d" or "a=b&c=d").
  function fromQuery(query) {
    var out = { args: [], warnings: [] };
    var params = new URLSearchParams(query);
    var seen = {};
    params.forEach(function (value, name) {
      var rule = Object.prototype.hasOwnProperty.call(rules, name) ? rules[name] : null;
      if (!rule) { out.warnings.push("jelly-race: unknown address option '" + name + "' ignored"); return; }
      if (seen[name]) { out.warnings.push("jelly-race: address option '" + name + "' given twice; the first one holds"); return; }
      seen[name] = true;
      var parsed = rule.parse(value);
      if (parsed === null) { out.warnings.push("jelly-race: address option " + name + "='" + value + "' ignored: bad value"); return; }
      out.args.push.apply(out.args, rule.args(parsed));
    });
    // The game accepts a level count only for the bot; without it the option is dropped, not fatal.
    var i = out.args.indexOf('--levels');
    if (i >= 0 && out.args.indexOf('--autoplay') < 0) {
      out.args.splice(i, 2);
      out.warnings.push('jelly-race: address option levels ignored: only with autoplay=1');
    }
    return out;
  }

  var api = { fromQuery: fromQuery, withBrowserLanguage: withBrowserLanguage };
  if (typeof module === 'object' && module.exports) module.exports = api;
  else root.jellyRaceOptions = api;
})(this);
