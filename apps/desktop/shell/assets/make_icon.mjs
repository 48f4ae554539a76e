// Draws the program's icon (a rounded blue-to-violet square with a white
// "T") and writes it as a Windows .ico with 32-bit images of 16, 24, 32,
// 48, 64 and 256 pixels. Usage: node make_icon.mjs <output.ico>
import fs from "node:fs";
import path from "node:path";

const output = process.argv[2];
if (!output) {
  console.error("usage: node make_icon.mjs <output.ico>");
  process.exit(2);
}

const sizes = [16, 24, 32, 48, 64, 256];
const from = [0x2e, 0x6b, 0xff];
const to = [0x8b, 0x5c, 0xf6];

// Coverage of one pixel by the shape, sampled 4x4 for smooth edges.
function coverage(size, px, py, inside) {
  let hits = 0;
  for (let sy = 0; sy < 4; sy++) {
    for (let sx = 0; sx < 4; sx++) {
      if (inside((px + (sx + 0.5) / 4) / size, (py + (sy + 0.5) / 4) / size)) hits++;
    }
  }
  return hits / 16;
}

function roundedSquare(x, y) {
  const r = 0.22;
  const cx = Math.min(Math.max(x, r), 1 - r);
  const cy = Math.min(Math.max(y, r), 1 - r);
  return (x - cx) ** 2 + (y - cy) ** 2 <= r * r && x >= 0 && x <= 1 && y >= 0 && y <= 1;
}

function letterT(x, y) {
  const bar = x >= 0.24 && x <= 0.76 && y >= 0.24 && y <= 0.36;
  const stem = x >= 0.43 && x <= 0.57 && y >= 0.24 && y <= 0.78;
  return bar || stem;
}

function image(size) {
  const header = Buffer.alloc(40);
  header.writeUInt32LE(40, 0);
  header.writeInt32LE(size, 4);
  header.writeInt32LE(size * 2, 8);
  header.writeUInt16LE(1, 12);
  header.writeUInt16LE(32, 14);
  const pixels = Buffer.alloc(size * size * 4);
  for (let py = 0; py < size; py++) {
    for (let px = 0; px < size; px++) {
      const shape = coverage(size, px, py, roundedSquare);
      const letter = coverage(size, px, py, letterT);
      const t = (px + py) / (2 * size);
      const rgb = from.map((c, i) => Math.round(c + (to[i] - c) * t));
      const mixed = rgb.map((c) => Math.round(c * (1 - letter) + 255 * letter));
      // Rows are stored bottom-up, in blue, green, red, alpha order.
      const offset = ((size - 1 - py) * size + px) * 4;
      pixels[offset] = mixed[2];
      pixels[offset + 1] = mixed[1];
      pixels[offset + 2] = mixed[0];
      pixels[offset + 3] = Math.round(255 * shape);
    }
  }
  const maskRow = Math.ceil(size / 32) * 4;
  return Buffer.concat([header, pixels, Buffer.alloc(maskRow * size)]);
}

const images = sizes.map(image);
const directory = Buffer.alloc(6 + 16 * sizes.length);
directory.writeUInt16LE(0, 0);
directory.writeUInt16LE(1, 2);
directory.writeUInt16LE(sizes.length, 4);
let offset = directory.length;
sizes.forEach((size, i) => {
  const entry = 6 + 16 * i;
  directory.writeUInt8(size >= 256 ? 0 : size, entry);
  directory.writeUInt8(size >= 256 ? 0 : size, entry + 1);
  directory.writeUInt16LE(1, entry + 4);
  directory.writeUInt16LE(32, entry + 6);
  directory.writeUInt32LE(images[i].length, entry + 8);
  directory.writeUInt32LE(offset, entry + 12);
  offset += images[i].length;
});

fs.mkdirSync(path.dirname(output), { recursive: true });
fs.writeFileSync(output, Buffer.concat([directory, ...images]));
