#!/usr/bin/env python3
"""Writes the pictures the scripted sessions bring in: two small PNGs, an animated GIF and, with
--large, a noise PNG of some 36 MB, so a board holding it is read and written on other threads."""
import os
import random
import struct
import sys
import zlib


def png(path, width, height, pixel):
    rows = bytearray()
    for y in range(height):
        rows.append(0)
        for x in range(width):
            rows += bytes(pixel(x, y))
    write_png(path, width, height, bytes(rows), 1 if width * height > 1 << 20 else 9)


def write_png(path, width, height, rows, level):
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(rows, level))
                + chunk(b"IEND", b""))


def noise_png(path, width, height):
    rnd = random.Random(7)
    row = width * 3
    rows = bytearray()
    for _ in range(height):
        rows.append(0)
        rows += rnd.randbytes(row)
    write_png(path, width, height, bytes(rows), 1)


def gif(path, size, colours, delay_cs):
    """An animated GIF, one flat colour per frame, its pixels coded without compression (a clear
    code before the code table would grow), which every reader accepts."""
    palette = b"".join(bytes(c) for c in colours) + bytes(3 * (4 - len(colours)))
    out = bytearray(b"GIF89a" + struct.pack("<HHBBB", size, size, 0xF1, 0, 0) + palette)
    out += b"\x21\xff\x0bNETSCAPE2.0\x03\x01\x00\x00\x00"
    for index in range(len(colours)):
        out += b"\x21\xf9\x04\x04" + struct.pack("<H", delay_cs) + b"\x00\x00"
        out += b"\x2c" + struct.pack("<HHHHB", 0, 0, size, size, 0)
        min_code = 2
        clear, end = 1 << min_code, (1 << min_code) + 1
        codes = []
        for i in range(size * size):
            if i % 2 == 0:
                codes.append(clear)
            codes.append(index)
        codes.append(end)
        bits, nbits, data = 0, 0, bytearray()
        for code in codes:
            bits |= code << nbits
            nbits += 3
            while nbits >= 8:
                data.append(bits & 0xFF)
                bits >>= 8
                nbits -= 8
        if nbits:
            data.append(bits & 0xFF)
        out.append(min_code)
        for i in range(0, len(data), 255):
            block = data[i:i + 255]
            out.append(len(block))
            out += block
        out.append(0)
    out += b"\x3b"
    with open(path, "wb") as f:
        f.write(out)


def main():
    folder = sys.argv[1]
    os.makedirs(folder, exist_ok=True)
    png(os.path.join(folder, "warm.png"), 320, 200, lambda x, y: (200 + x % 56, 80 + y % 100, 40))
    png(os.path.join(folder, "cool.png"), 240, 240, lambda x, y: (30, 90 + (x ^ y) % 120, 200))
    gif(os.path.join(folder, "blink.gif"), 48, [(230, 40, 40), (40, 200, 60), (40, 80, 230)], 12)
    if "--large" in sys.argv:
        noise_png(os.path.join(folder, "noise.png"), 4000, 3000)


if __name__ == "__main__":
    main()
