'use strict';
// Levels and runs shared by a link: the fragment after the address's '#'
// (its format: docs/editor.md, tools/formats/share_fragment.h). The tools'
// code in qvnedit.wasm checks and frames what goes in and comes out, with
// qvntool's words; the browser's CompressionStream('deflate') packs it, as
// zlib does for qvntool share. A fragment comes from anyone: it is unpacked
// a slice at a time and no further than a level and a run can be.
//
// The player page plays a link through QvnShare.fromAddress and
// QvnShare.prepare; the editor makes and opens links with encode and decode.

const QvnShare = (() => {
  // Compressed bytes inflated at a time: each step's output stays small,
  // however well the input was made to pack.
  const SLICE = 1024;
  const MODE_GRAPHICS = 0x13;

  async function deflate(bytes) {
    const stream = new Blob([bytes]).stream().pipeThrough(new CompressionStream('deflate'));
    return new Uint8Array(await new Response(stream).arrayBuffer());
  }

  async function inflate(bytes, limit) {
    const stream = new DecompressionStream('deflate');
    const writer = stream.writable.getWriter();
    const reader = stream.readable.getReader();
    const chunks = [];
    let total = 0;
    let tooLong = false;
    const reading = (async () => {
      for (;;) {
        const {done, value} = await reader.read();
        if (done) return;
        total += value.length;
        if (total > limit) {
          tooLong = true;
          await reader.cancel();
          return;
        }
        chunks.push(value);
      }
    })();
    const writing = (async () => {
      for (let at = 0; at < bytes.length && !tooLong; at += SLICE) await writer.write(bytes.subarray(at, at + SLICE));
      if (!tooLong) await writer.close();
    })();
    const [read, wrote] = await Promise.allSettled([reading, writing]);
    if (tooLong) throw new Error(`the link unpacks to more than ${limit} bytes`);
    if (read.status === 'rejected' || wrote.status === 'rejected')
      throw new Error('the link is damaged or cut short: its compressed data does not unpack');
    const out = new Uint8Array(total);
    let at = 0;
    for (const chunk of chunks) {
      out.set(chunk, at);
      at += chunk.length;
    }
    return out;
  }

  // The fragment of a link to `level` (a level file's bytes), with the key
  // script `keys` (its text) for a run.
  async function encode(tools, level, keys = null) {
    return tools.fragment(await deflate(tools.payload(level, keys)));
  }

  // {level, keys} of a fragment or a whole link; keys is null for a level alone.
  async function decode(tools, text) {
    return tools.unpack(await inflate(tools.compressed(text), tools.maxPayload));
  }

  function loadScript(src) {
    return new Promise((resolve, reject) => {
      const script = document.createElement('script');
      script.src = src;
      script.onload = resolve;
      script.onerror = () => reject(new Error(`${src} could not be loaded`));
      document.head.appendChild(script);
    });
  }

  // The tools' instance, loaded once and only when a page needs it.
  let loading = null;
  function tools() {
    loading ??= (async () => {
      if (typeof createQvnEdit === 'undefined') await loadScript('qvnedit.js');
      if (typeof LevelTools === 'undefined') await loadScript('level_tools.js');
      return LevelTools.create();
    })();
    return loading;
  }

  // The player's side: the level and run of the address's fragment, or null
  // when it has none. Throws an Error that says what is wrong with it.
  // A new fragment in the address of an open page is a new link: the page
  // reads it as it read the first. The player's link to the editor takes it along.
  async function fromAddress() {
    addEventListener('hashchange', () => location.reload());
    if (location.hash.length <= 1) return null;
    const editor = document.getElementById('editor');
    if (editor) editor.href = `editor.html${location.hash}`;
    try {
      return await decode(await tools(), location.hash);
    } catch (error) {
      throw new Error(`This link cannot be played: ${error.message}.`);
    }
  }

  function writeFiles(FS, shared) {
    // The link's level replaces the data set's, whatever the letter case of its name there.
    for (const name of FS.readdir('/data'))
      if (name.toLowerCase() === 'qvntut8.map') FS.unlink(`/data/${name}`);
    FS.writeFile('/data/qvntut8.map', shared.level);
    if (shared.keys !== null) {
      FS.mkdir('/run');
      FS.writeFile('/run/demo.keys', bytesOf(shared.keys));
    }
  }

  // A replay hears no keys that would change its course: in graphics only
  // Esc, which ends it, and releases go through; the text screens' waits
  // take any key.
  function replayOnly(host) {
    class ReplayEvents extends Array {
      push(...events) {
        return super.push(...events.filter((e) => host.mode !== MODE_GRAPHICS || e.code === 'Escape' ||
            (e.kind !== INPUT_KEY_DOWN && e.kind !== INPUT_KEY_REPEAT)));
      }
    }
    host.events = new ReplayEvents();
  }

  // Makes `module`, the player's next instance, play `shared` and returns the
  // factory to make it with: the program of qvnedit.js, which takes the run.
  function prepare(module, shared) {
    const initialized = module.onRuntimeInitialized;
    module.onRuntimeInitialized = () => {
      initialized?.();
      writeFiles(module.FS, shared);
    };
    const demo = shared.keys !== null ? ['--demo', '/run/demo.keys'] : [];
    module.arguments = [...demo, '--', ...(module.arguments ?? [])];
    if (shared.keys !== null) replayOnly(module.qvnHost);
    return createQvnEdit;
  }

  function describe(shared) {
    return shared.keys !== null ? 'the level and run of the link' : 'the level of the link';
  }

  return {encode, decode, tools, fromAddress, prepare, writeFiles, describe};
})();
