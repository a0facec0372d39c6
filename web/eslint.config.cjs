// ESLint's rules for the page's scripts, its test drivers and the page's
// benchmark: the recommended ones.  The page's parts are classic scripts
// that share the page's global scope: each one's global, and those of the
// program's loader and texts, are named here.  CommonJS, so that the
// packages resolve through NODE_PATH from the tree that installs them.
const js = require('@eslint/js');
const globals = require('globals');

const page = {
  createCubicfit: 'readonly',      // the emscripten loader
  cubicfitTexts: 'readonly',       // src/texts.json
  makeCubicfitRunner: 'readonly',  // run.js
  exactFit: 'readonly',            // exact.js
  nearestDouble: 'readonly',
  rightDigits: 'readonly',
  centredAt: 'readonly',
  fitQuality: 'readonly',
  hypotenuse: 'readonly',
  pageTexts: 'readonly',           // texts.js
  warningTexts: 'readonly',
  pageWarnings: 'readonly',        // warnings.js
  drawPlot: 'readonly',            // plot.js
};

module.exports = [
  js.configs.recommended,
  {
    files: ['web/*.js'],
    languageOptions: {
      ecmaVersion: 2022,
      sourceType: 'script',
      globals: {...globals.browser, module: 'readonly', require: 'readonly', ...page},
    },
    // A part's own global is used by the parts after it.
    rules: {'no-unused-vars': ['error', {vars: 'local'}], 'no-redeclare': ['error', {builtinGlobals: false}]},
  },
  {
    files: ['web/run-node.js'],
    languageOptions: {sourceType: 'commonjs', globals: globals.node},
  },
  {
    files: ['web/*.mjs', 'bench/*.mjs'],
    languageOptions: {ecmaVersion: 2022, sourceType: 'module', globals: {...globals.node, ...globals.browser, ...page}},
  },
];
