#!/usr/bin/env python3
"""Makes the oversized HEIF fixtures from quad.heic and quad.avif: files whose boxes declare a
64 x 48 (or 64 x 64) image while what a decoder allocates is 16384 x 12288 or larger.

    python3 make_oversized.py    # in tests/data/heif
"""
import struct


def boxes(d, begin, end):
    at = begin
    while at + 8 <= end:
        size, kind = struct.unpack('>I4s', d[at:at + 8])
        yield kind.decode('latin1'), at, size
        at += size


def find(d, path, begin=0, end=None, full=('meta',)):
    end = len(d) if end is None else end
    for kind, at, size in boxes(d, begin, end):
        if kind == path[0]:
            if len(path) == 1:
                return at, size
            body = at + 8 + (4 if kind in full else 0)
            return find(d, path[1:], body, at + size, full)
    raise KeyError(path)


def grow_boxes(d, path, delta):
    """Adds delta to the size of every box on the path (outermost first)."""
    for i in range(1, len(path) + 1):
        at, size = find(d, path[:i])
        d[at:at + 4] = struct.pack('>I', size + delta)


def ue(value):
    v = value + 1
    n = v.bit_length()
    return '0' * (n - 1) + format(v, 'b')


def read_ue(bits, pos):
    zeros = 0
    while bits[pos] == '0':
        zeros += 1
        pos += 1
    v = int(bits[pos:pos + zeros + 1], 2) - 1
    return v, pos + zeros + 1


def unescape(nal):
    out, zeros = bytearray(), 0
    for b in nal:
        if zeros >= 2 and b == 3:
            zeros = 0
            continue
        zeros = zeros + 1 if b == 0 else 0
        out.append(b)
    return out


def escape(rbsp):
    out, zeros = bytearray(), 0
    for b in rbsp:
        if zeros >= 2 and b <= 3:
            out.append(3)
            zeros = 0
        out.append(b)
        zeros = zeros + 1 if b == 0 else 0
    return out


def hevc_sps_bomb():
    d = bytearray(open('quad.heic', 'rb').read())
    at, size = find(d, ['meta', 'iprp', 'ipco', 'hvcC'])
    body = at + 8
    p = body + 23
    for _ in range(d[body + 22]):
        kind, count = d[p] & 0x3f, struct.unpack('>H', d[p + 1:p + 3])[0]
        p += 3
        for _ in range(count):
            length = struct.unpack('>H', d[p:p + 2])[0]
            if kind == 33:
                nal = d[p + 2:p + 2 + length]
                rbsp = unescape(nal[2:])
                bits = ''.join(format(b, '08b') for b in rbsp)
                pos = 4 + 3 + 1 + 96  # one sub-layer: no sub-layer fields
                assert int(bits[4:7], 2) == 0
                _, pos = read_ue(bits, pos)  # sps_seq_parameter_set_id
                chroma, pos = read_ue(bits, pos)
                if chroma == 3:
                    pos += 1
                start = pos
                w, pos = read_ue(bits, pos)
                h, pos = read_ue(bits, pos)
                assert (w, h) == (64, 64), (w, h)
                bits = bits[:start] + ue(16384) + ue(12288) + bits[pos:]
                bits += '0' * (-len(bits) % 8)
                new = bytes(nal[:2]) + escape(bytes(int(bits[i:i + 8], 2) for i in range(0, len(bits), 8)))
                delta = len(new) - length
                d[p:p + 2 + length] = struct.pack('>H', len(new)) + new
                grow_boxes(d, ['meta', 'iprp', 'ipco', 'hvcC'], delta)
                shift_locations(d, delta)
                return d
            p += 2 + length
    raise RuntimeError('no sequence parameter set')


def shift_locations(d, delta):
    """Moves the file offsets of every item stored in the file (not in idat) by delta."""
    at, size = find(d, ['meta', 'iloc'])
    p = at + 12
    version = d[at + 8]
    offset_size, length_size = d[p] >> 4, d[p] & 15
    base_size, index_size = d[p + 1] >> 4, (d[p + 1] & 15) if version else 0
    count = struct.unpack('>H', d[p + 2:p + 4])[0]
    p += 4
    for _ in range(count):
        p += 2
        method = struct.unpack('>H', d[p:p + 2])[0] & 15 if version else 0
        p += 2 if version else 0
        p += 2 + base_size
        extents = struct.unpack('>H', d[p:p + 2])[0]
        p += 2
        for _ in range(extents):
            p += index_size
            assert offset_size == 4
            if method == 0:
                off = struct.unpack('>I', d[p:p + 4])[0]
                d[p:p + 4] = struct.pack('>I', off + delta)
            p += offset_size + length_size


def hevc_grid_bomb():
    d = bytearray(open('quad.heic', 'rb').read())
    at, size = find(d, ['meta', 'idat'])
    grid = at + 8
    assert d[grid:grid + 8] == bytes.fromhex('0000000000400030')
    d[grid:grid + 8] = bytes.fromhex('0000000040003000')  # output 16384 x 12288
    return d


def av1_sequence_bomb():
    d = bytearray(open('quad.avif', 'rb').read())
    at, size = find(d, ['mdat'])
    p = at + 8
    while True:
        header = d[p]
        kind = (header >> 3) & 15
        assert header & 2 and not header & 4
        length = d[p + 1]
        assert length < 128
        if kind == 1:
            break
        p += 2 + length
    payload = d[p + 2:p + 2 + length]
    bits = ''.join(format(b, '08b') for b in payload)
    assert bits[4] == '1'  # a reduced still picture header
    pos = 5 + 5
    wbits, hbits = int(bits[pos:pos + 4], 2) + 1, int(bits[pos + 4:pos + 8], 2) + 1
    rest = pos + 8 + wbits + hbits
    bits = bits[:pos] + format(13, '04b') + format(13, '04b') + format(16383, '014b') + format(12287, '014b') + bits[rest:]
    bits += '0' * (-len(bits) % 8)
    new = bytes(int(bits[i:i + 8], 2) for i in range(0, len(bits), 8))
    delta = len(new) - length
    d[p + 1:p + 2 + length] = bytes([len(new)]) + new
    d[at:at + 4] = struct.pack('>I', size + delta)
    # The one item's one extent grows by as much.
    iloc, _ = find(d, ['meta', 'iloc'])
    assert d[iloc + 8] in (0, 1)
    q = iloc + 12
    assert d[q] == 0x44
    length_at = q + 4 + 2 + (2 if d[iloc + 8] else 0) + 2 + (d[q + 1] >> 4) + 2 + 4
    old = struct.unpack('>I', d[length_at:length_at + 4])[0]
    d[length_at:length_at + 4] = struct.pack('>I', old + delta)
    return d


open('oversized-stream.heic', 'wb').write(hevc_sps_bomb())
open('oversized-grid.heic', 'wb').write(hevc_grid_bomb())
open('oversized-stream.avif', 'wb').write(av1_sequence_bomb())
