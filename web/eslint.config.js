// eslint for the page's scripts, the browser tests and the page's benchmark (scripts/lint runs
// it): the recommended rules, which find mistakes rather than judge style.
'use strict';

const js = require('@eslint/js');
const globals = require('globals');

module.exports = [
  js.configs.recommended,
  {
    // VortzineModule is the program's factory, defined by vortzine.js before page.js runs.
    files: ['*.js'],
    languageOptions: {
      sourceType: 'script',
      globals: { ...globals.browser, VortzineModule: 'readonly' },
    },
  },
  {
    files: ['audio-worklet.js'],
    languageOptions: { globals: { ...globals.audioWorklet } },
  },
  {
    // Node scripts that drive chromium: the functions they hand the page run in the browser.
    files: ['tests/*.js', 'bench/*.js', 'eslint.config.js'],
    languageOptions: { sourceType: 'commonjs', globals: { ...globals.node, ...globals.browser } },
  },
];
