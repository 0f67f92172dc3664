#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Writes the small hand-made seeds of the fuzz corpus (the real files come
from tests/fixtures). Run from anywhere; rewrites corpus/*/seed-*."""
import pathlib
import struct

HERE = pathlib.Path(__file__).resolve().parent


def ds(number, value, record=2):
    return bytes([0x1C, record, number]) + struct.pack(">H", len(value)) + value


def block(*datasets):
    data = b"".join(datasets)
    return struct.pack(">H", len(data)) + data


def resource(rid, data, name=b""):
    field = bytes([len(name)]) + name
    if len(field) % 2:
        field += b"\0"
    out = b"8BIM" + struct.pack(">H", rid) + field + struct.pack(">I", len(data)) + data
    return out + (b"\0" if len(data) % 2 else b"")


def segment(code, payload):
    return bytes([0xFF, code]) + struct.pack(">H", len(payload) + 2) + payload


JFIF = segment(0xE0, b"JFIF\0\x01\x01\0\0\x01\0\x01\0\0")
EXIF = segment(0xE1, b"Exif\0\0MM\0*\0\0\0\x08\0\0")
TAIL = b"\xFF\xDA\x00\x08\x01\x01\x00\x00\x3F\x00\x12\x34\xFF\xD9"


def jpeg(*segments):
    return b"\xFF\xD8" + b"".join(segments) + TAIL


def app13(*resources):
    return segment(0xED, b"Photoshop 3.0\0" + b"".join(resources))


FIELDS = [ds(80, b"Ann"), ds(90, b"Oslo"), ds(120, b"A caption\0with zero"), ds(25, b"k1"), ds(25, b"k2"),
          ds(20, b"s1"), ds(15, b"")]
CARRIED = [ds(90, b"\x1b%G", record=1), ds(0, b"\x00\x04"), ds(60, b"101500+0100"), ds(100, b"NOR"),
           ds(10, b"x", record=3)]

walk = {
    "plain": block(*FIELDS),
    "carried": block(*CARRIED[:2], *FIELDS, *CARRIED[2:]),
    "long": block(ds(120, b"c" * 0x8000)),
    "cut": block(*FIELDS)[:-3],
    "overlong": struct.pack(">H", 0xFFFF) + b"".join(FIELDS),
}
load = {
    "jfif": jpeg(JFIF, app13(resource(0x0404, block(*FIELDS)[2:]))),
    "exif": jpeg(EXIF, segment(0xE2, b"ICC_PROFILE\0"), app13(resource(0x03ED, b"res"),
                                                            resource(0x0404, block(*CARRIED, *FIELDS)[2:], b"n"))),
    "odd-pad": jpeg(JFIF, app13(resource(0x0404, block(ds(80, b"odd"))[2:]), resource(0x0425, b"0123456789abcdef"))),
    "odd-nopad": jpeg(JFIF, segment(0xED, b"Photoshop 3.0\0" + b"8BIM\x04\x04\0\0" + struct.pack(">I", 8) +
                                    ds(80, b"odd"))),
    "two-app13": jpeg(JFIF, segment(0xED, b"Adobe_CM\0"), app13(resource(0x0404, block(ds(80, b"x"))[2:]))),
    "fill": b"\xFF\xD8" + JFIF + b"\xFF\xFF" + app13(resource(0x0404, block(*FIELDS)[2:])) + TAIL,
    "size-65536": jpeg(JFIF, segment(0xED, b"Photoshop 3.0\0" + b"8BIM\x04\x04\0\0\x00\x01\x00\x06" +
                                     ds(80, b"A") + ds(90, b"B"))),
}
def photoshop_segments(data, *cuts):
    """Photoshop data over APP13 segments, cut at the given offsets."""
    out, start = b"", 0
    for cut in (*cuts, len(data)):
        out += segment(0xED, b"Photoshop 3.0\0" + data[start:cut])
        start = cut
    return out


IPTC = resource(0x0404, block(ds(0, b"\x00\x04"), *FIELDS)[2:])
RES = resource(0x03ED, bytes(range(16)))
THUMB = resource(0x0409, bytes(i * 7 % 256 for i in range(600)))
load.update({
    "split-header": jpeg(JFIF, photoshop_segments(RES + IPTC + THUMB, len(RES) + 9)),
    "split-dataset": jpeg(JFIF, photoshop_segments(RES + IPTC + THUMB, len(RES) + 12 + 7 + 3, len(RES) + 30)),
    "continuation": jpeg(JFIF, photoshop_segments(RES + THUMB + IPTC, len(RES) + 100)),
    "separate": jpeg(JFIF, app13(RES), segment(0xEE, b"Adobe\0\x64\0\0\0\0\x01"), app13(IPTC)),
    "continued-no-iptc": jpeg(JFIF, photoshop_segments(RES + THUMB, len(RES) + 300)),
    "continued-cut": jpeg(JFIF, photoshop_segments(RES + THUMB[:400], len(RES) + 300)),
})
build = {
    "empty": b"",
    "some": b"\x03Ann\x00\x05Staff\x02k1\x00\xff\x00\x10" + b"z" * 16,
}

for target, seeds in (("walk", walk), ("load", load), ("save", load), ("build", build)):
    d = HERE / "corpus" / target
    d.mkdir(parents=True, exist_ok=True)
    for name, data in seeds.items():
        (d / f"seed-{name}").write_bytes(data)
