"""Decodes an 8-bit truecolour PNG with Python's own zlib, independently of
the encoder under test. Every chunk CRC is checked, the IDAT data must be one
complete zlib stream (so its Adler-32 is checked too), and every row must use
filter type 0. Prints "WIDTH HEIGHT" and then the pixels, RGB, as hex; on
any defect prints the reason and exits with status 1."""
import struct
import sys
import zlib


def fail(reason):
    print(reason)
    sys.exit(1)


def main(path):
    data = open(path, "rb").read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        fail("bad signature")
    chunks = []
    pos = 8
    while pos < len(data):
        if pos + 12 > len(data):
            fail("truncated chunk at %d" % pos)
        (length,) = struct.unpack(">I", data[pos:pos + 4])
        kind = data[pos + 4:pos + 8]
        body = data[pos + 8:pos + 8 + length]
        (crc,) = struct.unpack(">I", data[pos + 8 + length:pos + 12 + length])
        if zlib.crc32(kind + body) != crc:
            fail("bad CRC in %r" % kind)
        chunks.append((kind, body))
        pos += 12 + length
    kinds = [kind for kind, _ in chunks]
    if not kinds or kinds[0] != b"IHDR" or kinds[-1] != b"IEND" or kinds.count(b"IEND") != 1:
        fail("chunk order %r" % kinds)
    width, height, depth, colour, method, filtering, interlace = struct.unpack(">IIBBBBB", chunks[0][1])
    if (depth, colour, method, filtering, interlace) != (8, 2, 0, 0, 0):
        fail("not 8-bit RGB without interlace")
    stream = zlib.decompressobj()
    raw = stream.decompress(b"".join(body for kind, body in chunks if kind == b"IDAT"))
    if not stream.eof or stream.unused_data:
        fail("IDAT is not exactly one zlib stream")
    stride = 3 * width + 1
    if len(raw) != stride * height:
        fail("%d bytes of image data, want %d" % (len(raw), stride * height))
    pixels = bytearray()
    for y in range(height):
        row = raw[y * stride:(y + 1) * stride]
        if row[0] != 0:
            fail("row %d has filter %d" % (y, row[0]))
        pixels += row[1:]
    print(width, height)
    print(pixels.hex())


main(sys.argv[1])
