// ESLint's rules for the page's modules, its test drivers and the page's
// benchmark: the recommended ones.  The page's scripts are ES modules
// that import what they use; the one global they share is the program's
// loader, emscripten's own script, which the page runs before them.
// CommonJS, so that the packages resolve through NODE_PATH from the tree
// that installs them.
const js = require('@eslint/js');
const globals = require('globals');

// The loader's global, which the tests also call inside the page.
const loader = {createCubicfit: 'readonly'};

module.exports = [
  js.configs.recommended,
  {
    files: ['web/*.js'],
    languageOptions: {
      ecmaVersion: 2025,
      sourceType: 'module',
      globals: {...globals.browser, ...loader},
    },
  },
  {
    files: ['web/run-node.js'],
    languageOptions: {globals: globals.node},
  },
  {
    files: ['web/*.mjs', 'bench/*.mjs'],
    languageOptions: {ecmaVersion: 2025, sourceType: 'module', globals: {...globals.node, ...globals.browser, ...loader}},
  },
];
