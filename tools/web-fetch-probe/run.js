const fs = require('fs');
globalThis.Module = { wasmBinary: fs.readFileSync(__dirname + '/probe.wasm'), arguments: [process.argv[2]] };
globalThis.require = require; globalThis.__dirname = __dirname; globalThis.__filename = __dirname + '/probe.js';
require('vm').runInThisContext(fs.readFileSync(__dirname + '/probe.js', 'utf8'), { filename: 'probe.js' });
