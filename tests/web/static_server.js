// A small static file server for the web build: GET and HEAD of the files
// under one folder, nothing else. Used by ./web.sh and by the browser test.
//
//   node tests/web/static_server.js FOLDER [PORT]   (PORT 0: any free port)
'use strict';
const http = require('http');
const fs = require('fs');
const path = require('path');

const kTypes = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.css': 'text/css; charset=utf-8',
  '.wasm': 'application/wasm',
  '.data': 'application/octet-stream',
  '.png': 'image/png',
  '.webmanifest': 'application/manifest+json',
  '.keys': 'text/plain; charset=utf-8',
  '.txt': 'text/plain; charset=utf-8',
};

// Serves the files under each root: roots maps a path prefix ('/') to a folder.
function Serve(roots, port, host) {
  const server = http.createServer((request, response) => {
    if (request.method !== 'GET' && request.method !== 'HEAD') {
      response.writeHead(405, { Allow: 'GET, HEAD' });
      response.end();
      return;
    }
    let name;
    try {
      name = decodeURIComponent(new URL(request.url, 'http://localhost').pathname);
    } catch (error) {
      response.writeHead(400);
      response.end();
      return;
    }
    if (name.endsWith('/')) name += 'index.html';
    // The longest prefix wins; nothing outside its folder is ever served.
    const prefix = Object.keys(roots).filter((p) => name.startsWith(p)).sort((a, b) => b.length - a.length)[0];
    const folder = prefix === undefined ? null : path.resolve(roots[prefix]);
    const file = folder === null ? null : path.resolve(folder, '.' + path.posix.normalize('/' + name.slice(prefix.length)));
    if (file === null || (file !== folder && !file.startsWith(folder + path.sep))) {
      response.writeHead(404);
      response.end();
      return;
    }
    fs.stat(file, (error, info) => {
      if (error || !info.isFile()) {
        response.writeHead(404, { 'Content-Type': 'text/plain' });
        response.end('not found\n');
        return;
      }
      response.writeHead(200, {
        'Content-Type': kTypes[path.extname(file).toLowerCase()] || 'application/octet-stream',
        'Content-Length': info.size,
        'Cache-Control': 'no-cache',
      });
      if (request.method === 'HEAD') {
        response.end();
        return;
      }
      fs.createReadStream(file).pipe(response);
    });
  });
  return new Promise((resolve, reject) => {
    server.once('error', reject);
    server.listen(port, host || '127.0.0.1', () => resolve(server));
  });
}

module.exports = { Serve };

if (require.main === module) {
  const folder = process.argv[2];
  const port = Number(process.argv[3] || 8000);
  if (!folder || !fs.existsSync(folder) || !Number.isInteger(port) || port < 0 || port > 65535) {
    console.error('usage: node tests/web/static_server.js FOLDER [PORT]');
    process.exit(2);
  }
  Serve({ '/': folder }, port).then((server) => {
    console.log('Pelko-Dog is served at http://127.0.0.1:' + server.address().port + '/ (Ctrl+C stops)');
  }, (error) => {
    console.error('static_server: ' + error.message);
    process.exit(1);
  });
}
