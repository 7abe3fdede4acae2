'use strict';
// The files of a zip archive: stored and deflated entries, inflated by the
// browser's own DecompressionStream. Folders inside the archive are
// flattened, as the program reads its data from one directory.

class ZipError extends Error {}

const ZIP_END_OF_DIRECTORY = 0x06054b50;
const ZIP_DIRECTORY_ENTRY = 0x02014b50;
const ZIP_LOCAL_HEADER = 0x04034b50;

function isZip(bytes) {
  return bytes.length >= 4 && bytes[0] === 0x50 && bytes[1] === 0x4b &&
      (bytes[2] === 3 || bytes[2] === 5) && (bytes[3] === 4 || bytes[3] === 6);
}

async function inflateRaw(bytes) {
  const stream = new Blob([bytes]).stream().pipeThrough(new DecompressionStream('deflate-raw'));
  return new Uint8Array(await new Response(stream).arrayBuffer());
}

// Resolves to [{name, bytes}] in the archive's order; rejects with a
// ZipError that says what is wrong with the archive.
async function readZip(bytes) {
  const view = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
  const u16 = (at) => view.getUint16(at, true);
  const u32 = (at) => view.getUint32(at, true);
  const need = (at, length, what) => {
    if (at < 0 || at + length > bytes.length) throw new ZipError(`the archive is cut short (${what})`);
  };

  // The end record sits in the last 22 bytes plus at most a 64 KiB comment.
  let end = -1;
  for (let at = bytes.length - 22; at >= Math.max(0, bytes.length - 22 - 65535); --at) {
    if (u32(at) === ZIP_END_OF_DIRECTORY) { end = at; break; }
  }
  if (end < 0) throw new ZipError('not a zip archive (no central directory)');
  const count = u16(end + 10);
  let at = u32(end + 16);
  if (count === 0xffff || at === 0xffffffff) throw new ZipError('zip64 archives are not supported');

  const files = [];
  for (let i = 0; i < count; ++i) {
    need(at, 46, 'directory');
    if (u32(at) !== ZIP_DIRECTORY_ENTRY) throw new ZipError('damaged central directory');
    const flags = u16(at + 8);
    const method = u16(at + 10);
    const packedSize = u32(at + 20);
    const size = u32(at + 24);
    const nameLength = u16(at + 28);
    const local = u32(at + 42);
    need(at + 46, nameLength, 'name');
    const path = new TextDecoder().decode(bytes.subarray(at + 46, at + 46 + nameLength));
    at += 46 + nameLength + u16(at + 30) + u16(at + 32);

    const name = path.slice(path.lastIndexOf('/') + 1);
    // Folders, and the resource forks some archivers add beside each file.
    if (name === '' || path.startsWith('__MACOSX/') || name.startsWith('._')) continue;
    if (flags & 1) throw new ZipError(`${path}: encrypted entries are not supported`);

    need(local, 30, path);
    if (u32(local) !== ZIP_LOCAL_HEADER) throw new ZipError(`${path}: damaged entry`);
    const start = local + 30 + u16(local + 26) + u16(local + 28);
    need(start, packedSize, path);
    const packed = bytes.subarray(start, start + packedSize);
    let data;
    if (method === 0) data = packed.slice();
    else if (method === 8) data = await inflateRaw(packed);
    else throw new ZipError(`${path}: compression method ${method} is not supported (only stored and deflated)`);
    if (data.length !== size) throw new ZipError(`${path}: ${data.length} bytes instead of ${size}`);
    files.push({name, bytes: data});
  }
  return files;
}
