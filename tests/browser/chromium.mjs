// Headless Chromium as the browser tests and the page's measurements start
// it: the system's chromium (or chromium-browser) from PATH, driven by npm's
// playwright-core, with no network of its own beyond the page's server.
import {accessSync, constants} from 'node:fs';
import {delimiter, dirname, join} from 'node:path';
import {fileURLToPath} from 'node:url';

const here = dirname(fileURLToPath(import.meta.url));

// Playwright adds --no-sandbox itself; the rest keep Chromium from reaching
// out to the network at start and from drawing with a graphics card.
const FLAGS = ['--headless', '--disable-gpu', '--disable-quic', '--no-first-run',
  '--disable-background-networking', '--disable-component-update', '--disable-sync'];

function findOnPath(names) {
  for (const dir of (process.env.PATH ?? '').split(delimiter)) {
    for (const name of names) {
      try {
        accessSync(join(dir, name), constants.X_OK);
        return join(dir, name);
      } catch {}
    }
  }
  throw new Error(`none of ${names.join(', ')} is on PATH: run scripts/setup`);
}

export async function launchChromium() {
  let chromium;
  try {
    ({chromium} = await import('playwright-core'));
  } catch {
    throw new Error(`playwright-core is missing: run scripts/setup test --npm (npm ci in ${here})`);
  }
  return chromium.launch({executablePath: findOnPath(['chromium', 'chromium-browser']), args: FLAGS});
}
