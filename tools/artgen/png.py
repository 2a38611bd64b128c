# SPDX-License-Identifier: MIT
"""PNG files written and read with the standard library alone (zlib and struct).

Pictures are rows of 8-bit samples: grey (1 channel), grey and alpha (2), RGB (3) or RGBA
(4). Each row takes the filter that leaves the smallest sum of magnitudes (the usual
heuristic), so the files stay small; the choice depends only on the samples, so the same
picture always gives the same file with the same zlib."""

import struct
import zlib

COLOUR_TYPE = {1: 0, 2: 4, 3: 2, 4: 6}


def _chunk(kind, data):
    body = kind + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)


def _paeth_row(row, prev, bpp):
    out = bytearray(len(row))
    for i in range(len(row)):
        a = row[i - bpp] if i >= bpp else 0
        b = prev[i]
        c = prev[i - bpp] if i >= bpp else 0
        p = a + b - c
        pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
        if pa <= pb and pa <= pc:
            pred = a
        elif pb <= pc:
            pred = b
        else:
            pred = c
        out[i] = (row[i] - pred) & 255
    return out


def _filtered(row, prev, bpp):
    """The candidate rows (filter type, bytes) for one row given the one above it."""
    n = len(row)
    sub = bytes((row[i] - (row[i - bpp] if i >= bpp else 0)) & 255 for i in range(n))
    up = bytes((x - y) & 255 for x, y in zip(row, prev))
    avg = bytes((row[i] - (((row[i - bpp] if i >= bpp else 0) + prev[i]) >> 1)) & 255
                for i in range(n))
    return [(0, bytes(row)), (1, sub), (2, up), (3, avg), (4, bytes(_paeth_row(row, prev, bpp)))]


def _cost(data):
    return sum(x if x < 128 else 256 - x for x in data)


def encode(width, height, channels, samples, software=None):
    """The PNG file of a picture: `samples` holds width * height * channels bytes, row by
    row from the top; `software` names what made it (a tEXt chunk)."""
    if len(samples) != width * height * channels:
        raise ValueError("png: %d samples for %dx%dx%d" % (len(samples), width, height, channels))
    stride = width * channels
    raw = bytearray()
    prev = bytes(stride)
    for y in range(height):
        row = bytes(samples[y * stride:(y + 1) * stride])
        kind, data = min(_filtered(row, prev, channels), key=lambda c: (_cost(c[1]), c[0]))
        raw.append(kind)
        raw += data
        prev = row
    header = struct.pack(">IIBBBBB", width, height, 8, COLOUR_TYPE[channels], 0, 0, 0)
    text = _chunk(b"tEXt", b"Software\0" + software.encode()) if software else b""
    return (b"\x89PNG\r\n\x1a\n" + _chunk(b"IHDR", header) + text +
            _chunk(b"IDAT", zlib.compress(bytes(raw), 9)) + _chunk(b"IEND", b""))


def software(data):
    """The Software text of a PNG file, or None."""
    pos = 8
    while pos + 8 <= len(data):
        (length,) = struct.unpack(">I", data[pos:pos + 4])
        if data[pos + 4:pos + 8] == b"tEXt":
            key, _, value = data[pos + 8:pos + 8 + length].partition(b"\0")
            if key == b"Software":
                return value.decode("latin-1")
        pos += 12 + length
    return None


def decode(data):
    """(width, height, channels, samples) of a PNG this module writes (8-bit, not
    interlaced, any filter); raises ValueError on anything else."""
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError("not a PNG file")
    pos, idat, header = 8, b"", None
    while pos < len(data):
        (length,) = struct.unpack(">I", data[pos:pos + 4])
        kind = data[pos + 4:pos + 8]
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    if header is None:
        raise ValueError("PNG without a header")
    width, height, depth, ctype, _, _, interlace = header
    channels = {v: k for k, v in COLOUR_TYPE.items()}.get(ctype)
    if depth != 8 or channels is None or interlace:
        raise ValueError("PNG kind not read here (depth %d, colour type %d)" % (depth, ctype))
    raw = zlib.decompress(idat)
    stride = width * channels
    out = bytearray()
    prev = bytearray(stride)
    for y in range(height):
        kind = raw[y * (stride + 1)]
        row = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = row[i - channels] if i >= channels else 0
            b = prev[i]
            c = prev[i - channels] if i >= channels else 0
            if kind == 1:
                row[i] = (row[i] + a) & 255
            elif kind == 2:
                row[i] = (row[i] + b) & 255
            elif kind == 3:
                row[i] = (row[i] + ((a + b) >> 1)) & 255
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                row[i] = (row[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        out += row
        prev = row
    return width, height, channels, bytes(out)
