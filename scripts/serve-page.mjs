// Serves the files of one folder over HTTP on the loopback address only.
// GET and HEAD of regular files inside the folder; no listings, no symbolic
// links out of it, nothing else. Used by scripts/web for a person and by the
// browser tests, which import servePage.
//
//   node scripts/serve-page.mjs FOLDER [PORT]     (PORT 0: any free port)
import { createServer } from 'node:http';
import { promises as fs } from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const CONTENT_TYPES = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.wasm': 'application/wasm',
  '.png': 'image/png',
  '.css': 'text/css; charset=utf-8',
};

async function fileToServe(root, requestUrl) {
  let pathname;
  try {
    pathname = decodeURIComponent(new URL(requestUrl, 'http://127.0.0.1').pathname);
  } catch {
    return null;
  }
  if (pathname.includes('\0')) {
    return null;
  }
  if (pathname.endsWith('/')) {
    pathname += 'index.html';
  }
  const candidate = path.resolve(root, '.' + pathname);
  let real;
  try {
    real = await fs.realpath(candidate);
  } catch {
    return null;
  }
  // The resolved file must lie inside the folder, links followed.
  if (real !== root && !real.startsWith(root + path.sep)) {
    return null;
  }
  const stat = await fs.stat(real);
  if (!stat.isFile() || !(path.extname(real) in CONTENT_TYPES)) {
    return null;
  }
  return real;
}

/** Starts serving `folder` on 127.0.0.1:`port`; resolves to the server and its URL. */
export async function servePage(folder, port = 0) {
  const root = await fs.realpath(folder);
  const server = createServer(async (request, response) => {
    if (request.method !== 'GET' && request.method !== 'HEAD') {
      response.writeHead(405, { Allow: 'GET, HEAD' }).end();
      return;
    }
    let file = null;
    let body = null;
    try {
      file = await fileToServe(root, request.url);
      body = file === null ? null : await fs.readFile(file);
    } catch {
      // A file that went away or cannot be read is as good as missing.
      body = null;
    }
    if (body === null) {
      response.writeHead(404, { 'Content-Type': 'text/plain; charset=utf-8' }).end('Not found\n');
      return;
    }
    response.writeHead(200, {
      'Content-Type': CONTENT_TYPES[path.extname(file)],
      'Content-Length': body.length,
      'Cache-Control': 'no-store',
      'X-Content-Type-Options': 'nosniff',
    });
    response.end(request.method === 'HEAD' ? undefined : body);
  });
  await new Promise((resolve, reject) => {
    server.once('error', reject);
    server.listen(port, '127.0.0.1', resolve);
  });
  return { server, url: `http://127.0.0.1:${server.address().port}/` };
}

if (process.argv[1] === fileURLToPath(import.meta.url)) {
  const [folder, port = '8080'] = process.argv.slice(2);
  if (!folder) {
    console.error('usage: node scripts/serve-page.mjs FOLDER [PORT]');
    process.exit(2);
  }
  const { url } = await servePage(folder, Number(port));
  console.log(`==> Serving ${folder} at ${url} (loopback only; Ctrl-C stops)`);
}
