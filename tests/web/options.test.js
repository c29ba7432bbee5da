// The page address's options as the game's command line (web/options.js).
'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const { fromQuery, withBrowserLanguage } = require('../../web/options.js');

test('good options map to the executable\'s', () => {
  const o = fromQuery('?autoplay=1&levels=3&fixedStep=1&seed=4294967295&lang=pt-br&missRate=0.25');
  assert.deepEqual(o.args, ['--autoplay', '--levels', '3', '--fixed-step', '--seed', '4294967295', '--lang', 'pt-BR',
    '--bot-miss-rate', '0.25']);
  assert.deepEqual(o.warnings, []);
  assert.deepEqual(fromQuery('').args, []);
});

test('each bad value is left out with one warning', () => {
  const cases = [
    ['levels=0', /levels='0'/], ['levels=2x', /levels='2x'/], ['seed=-1', /seed='-1'/],
    ['seed=4294967296', /seed='4294967296'/], ['missRate=1.5', /missRate='1.5'/], ['missRate=abc', /missRate/],
    ['lang=english!', /lang=/], ['autoplay=yes', /autoplay='yes'/], ['volume=11', /unknown address option 'volume'/],
    ['seed=1&seed=2', /given twice/],
  ];
  for (const [query, warning] of cases) {
    const o = fromQuery(query);
    assert.equal(o.warnings.length, 1, query);
    assert.match(o.warnings[0], warning, query);
    assert.ok(!o.args.includes('--levels') || query.includes('autoplay'), query);
  }
  assert.deepEqual(fromQuery('seed=1&seed=2').args, ['--seed', '1']);
});

test('levels without autoplay is dropped, not fatal', () => {
  const o = fromQuery('levels=2&fixedStep=1');
  assert.deepEqual(o.args, ['--fixed-step']);
  assert.match(o.warnings[0], /only with autoplay/);
});

test('the browser\'s languages stand for the phone\'s unless the address names one', () => {
  const cases = [
    [['zh-TW', 'en'], 'zh-TW'], [['zh-Hant-HK'], 'zh-Hant-HK'], [['iw'], 'iw'], [['x-klingon', 'fa-IR'], 'fa-IR'],
    [['en_us'], 'en-US'], [[], null], [undefined, null],
  ];
  for (const [languages, lang] of cases) {
    const args = withBrowserLanguage(fromQuery(''), languages).args;
    assert.deepEqual(args, lang ? ['--lang', lang] : [], String(languages));
  }
  assert.deepEqual(withBrowserLanguage(fromQuery('lang=ja'), ['de-DE']).args, ['--lang', 'ja']);
  assert.deepEqual(fromQuery('lang=zh-hant-tw').args, ['--lang', 'zh-Hant-TW']);
});
