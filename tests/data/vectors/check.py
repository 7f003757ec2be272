#!/usr/bin/env python3
"""Recomputes every answer of the vector files in this folder without the program, from the
rules of the formats as README.md states them, and says which differ. Python 3 alone; where the
package "cryptography" (Debian: python3-cryptography) is there, its Poly1305 is compared with the
one written out here.

Usage: tests/data/vectors/check.py   (exit status 0 when every answer matches)
"""
import hashlib
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
MUL, ADD = 1103515245, 12345  # the generator's built-in multiplier and addend
BLOCK = 8192  # the file form's window
MARKER = bytes.fromhex("902b96a5a9ad24e0b6a1d7")
ALPHABET = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/"


# --- the vector files -----------------------------------------------------------------------

def unescape(text):
    out, i = [], 0
    while i < len(text):
        if text[i] == "\\" and i + 1 < len(text):
            i += 1
            out.append({"r": "\r", "n": "\n"}.get(text[i], text[i]))
        else:
            out.append(text[i])
        i += 1
    return "".join(out)


def read_blocks(name):
    blocks, block = [], {}
    with open(os.path.join(HERE, name), encoding="latin-1", newline="\n") as f:
        for line in f.read().split("\n"):
            if " = " in line and not line.startswith("#"):
                key, value = line.split(" = ", 1)
                block[key] = unescape(value)
            elif not line and block:
                blocks.append(block)
                block = {}
    if block:
        blocks.append(block)
    return blocks


# --- the generator and the cipher ------------------------------------------------------------

class Lcg:
    def __init__(self, state):
        self.state = state

    def below(self, n):
        """One step, scaled to 0 .. n-1 rounding to nearest; a result of n wraps to 0."""
        self.state = (self.state * MUL + ADD) & 0x7FFFFFFF
        r = (self.state * n + 1073741823) // 2147483647
        return 0 if r >= n else r


def pad_of(description):
    kind, seed, size = description.split()
    assert kind == "rnd", description
    g = Lcg(int(seed))
    return bytes(g.below(256) for _ in range(int(size)))


def message_of(description):
    if description.startswith("pattern "):
        return bytes((i * 7 + 3) % 256 for i in range(int(description[8:])))
    return bytes.fromhex(description[4:])


def permute_bits(direction, value, pairs):
    order = pairs if direction == 1 else list(reversed(pairs))
    for a, b in order:
        a &= 31
        b &= 31
        differ = ((value >> a) ^ (value >> b)) & 1
        value ^= (differ << a) | (differ << b)
    return value


class Cipher:
    """The substitution cipher, byte by byte, as the format describes it."""

    def __init__(self, password):
        d = hashlib.md5(password).digest()
        be = [int.from_bytes(d[i:i + 4], "big") for i in range(13)]
        le = [int.from_bytes(d[i:i + 4], "little") for i in range(13)]
        self.box = [be[0], be[4], be[8], be[12]]
        x = y = sum_b = sum_l = 0
        for i in range(13):
            x ^= be[i]
            y ^= le[i]
            sum_b = (sum_b + be[i]) & 0xFFFFFFFF
            sum_l = (sum_l + le[i]) & 0xFFFFFFFF
        sbox = list(range(256))
        g1, g2 = Lcg(sum_b ^ x), Lcg(sum_l ^ y)
        for i in range(16):
            for _ in range(d[i]):
                p, q = g1.below(256), g2.below(256)
                sbox[p], sbox[q] = sbox[q], sbox[p]
        self.sbox = sbox
        self.inverse = [0] * 256
        for j in range(256):
            self.inverse[sbox[j]] = j
        self.digest = d
        self.mask = list(d)
        self.swap_a, self.swap_b, self.mask_state = Lcg(x), Lcg(y), Lcg(x ^ y)
        self.header_a, self.header_b = self.box[3] ^ self.box[0], self.box[2] ^ self.box[1]
        self.count_index = d[0] & 63
        self.mask_index = 0
        self.box = [Lcg(s) for s in self.box]

    def header(self, offset):
        h = bytearray(offset.to_bytes(4, "big"))
        for i in range(16):
            h[i % 4] ^= self.digest[i]
        a, b = Lcg(self.header_a), Lcg(self.header_b)
        pairs = []
        for nibble in range(32):
            value = (self.digest[nibble // 2] >> (0 if nibble % 2 == 0 else 4)) & 15
            for _ in range(value + 1):
                pairs.append((a.below(32), b.below(32)))
        return permute_bits(1, int.from_bytes(h, "big"), pairs).to_bytes(4, "big")

    def offset_of(self, header):
        a, b = Lcg(self.header_a), Lcg(self.header_b)
        pairs = []
        for nibble in range(32):
            value = (self.digest[nibble // 2] >> (0 if nibble % 2 == 0 else 4)) & 15
            for _ in range(value + 1):
                pairs.append((a.below(32), b.below(32)))
        h = bytearray(permute_bits(0, int.from_bytes(header, "big"), pairs).to_bytes(4, "big"))
        for i in range(16):
            h[i % 4] ^= self.digest[i]
        return int.from_bytes(h, "big")

    def exchange(self, first, second):
        p, q = first.below(256), second.below(256)
        if p != q:
            x, y = self.sbox[p], self.sbox[q]
            self.sbox[p], self.sbox[q] = y, x
            self.inverse[x], self.inverse[y] = self.inverse[y], self.inverse[x]

    def run(self, encrypt, data, window):
        out = bytearray()
        for i, byte in enumerate(data):
            n = ((self.mask[self.count_index >> 2] >> (2 * (self.count_index & 3))) & 3) + 1
            mask = self.mask[self.mask_index]
            pairs = [(self.swap_a.below(8), self.swap_b.below(8)) for _ in range(n)]
            if encrypt:
                out.append(self.sbox[permute_bits(1, byte ^ mask ^ window[i], pairs)])
            else:
                out.append(permute_bits(0, self.inverse[byte], pairs) ^ window[i] ^ mask)
            r = self.mask_state.below(256)
            self.mask[r >> 4], self.mask[r & 15] = self.mask[r & 15], self.mask[r >> 4]
            b = self.box
            self.exchange(b[0], b[3])
            self.exchange(b[1], b[2])
            self.exchange(b[2], b[1])
            self.exchange(b[3], b[0])
            self.mask_index = (self.mask_index + 1) & 15
            self.count_index = (self.count_index + 1) & 63
        return bytes(out)


def poly1305(key, message):
    r = int.from_bytes(key[:16], "little") & 0x0FFFFFFC0FFFFFFC0FFFFFFC0FFFFFFF
    s = int.from_bytes(key[16:32], "little")
    p = (1 << 130) - 5
    acc = 0
    for i in range(0, len(message), 16):
        chunk = message[i:i + 16] + b"\x01"
        acc = (acc + int.from_bytes(chunk, "little")) * r % p
    return ((acc + s) % (1 << 128)).to_bytes(16, "little")


def poly1305_checked(key, message):
    tag = poly1305(key, message)
    try:
        from cryptography.hazmat.primitives.poly1305 import Poly1305
    except ImportError:
        return tag
    assert Poly1305.generate_tag(key, message) == tag, "Poly1305 differs from the cryptography package's"
    return tag


def ascii6_text(data):
    values = []
    for i in range(0, len(data), 3):
        chunk = data[i:i + 3]
        v = int.from_bytes(chunk, "little")
        values += [(v >> (6 * k)) & 63 for k in range(len(chunk) + 1)]
    chars = "".join(ALPHABET[v] for v in values)
    return "".join(chars[i:i + 40] + "\r\n" for i in range(0, len(chars), 40))


def ascii6_bytes(text):
    values = [ALPHABET.index(c) for c in text if c in ALPHABET]
    out = bytearray()
    for i in range(0, len(values), 4):
        group = values[i:i + 4]
        v = sum(value << (6 * k) for k, value in enumerate(group))
        count = {4: 3, 3: 2, 2: 1, 1: 1}[len(group)]
        out += (v & ((1 << (8 * count)) - 1)).to_bytes(count, "little")
    return bytes(out)


def file_consumed(offset, need, pad_size):
    """The file form reads whole windows from its start, one more than the data needs, never
    beyond the key's end."""
    return min(offset + (-(-need // BLOCK) + 1) * BLOCK, pad_size)


# --- the forms --------------------------------------------------------------------------------

def plain_answers(b):
    pad, password, message = pad_of(b["pad"]), bytes.fromhex(b["password"]), message_of(b["message"])
    offset = int(b["offset"])
    if offset + len(message) > len(pad):
        return {"refused": "pad-ended"}
    c = Cipher(password)
    cipher = c.header(offset) + c.run(True, message, pad[offset:])
    return {"cipher": cipher.hex(), "armored": ascii6_text(cipher), "consumed-buffer": str(offset + len(message)),
            "consumed-file": str(file_consumed(offset, len(message), len(pad)))}


def authenticated_cipher(pad, password, offset, message):
    c = Cipher(password)
    body = MARKER + b"\x01" + c.header(offset) + c.run(True, message, pad[offset:])
    return body + poly1305_checked(pad[offset + len(message):offset + len(message) + 32], body)


def authenticated_outcome(pad, password, data):
    """What decrypting data gives: "none" or why it is refused."""
    head = data[:11]
    if len(head) == 11:
        if sum(bin(a ^ m).count("1") for a, m in zip(head, MARKER)) > 4:
            return "not-authenticated"
    elif len(head) < 4 or head != MARKER[:len(head)]:
        return "not-authenticated"
    if len(data) < 11 or data[:11] != MARKER:
        return "tag-mismatch"
    if len(data) > 11 and data[11] != 1:
        return "unknown-version"
    if len(data) < 32:
        return "tag-mismatch"
    n = len(data) - 32
    c = Cipher(password)
    offset = c.offset_of(data[12:16])
    if offset >= 1 << 31 or offset + n + 32 > len(pad):
        return "tag-mismatch"
    key = pad[offset + n:offset + n + 32]
    if key == b"\xff" * 32 or poly1305_checked(key, data[:16 + n]) != data[16 + n:]:
        return "tag-mismatch"
    return "none"


def damaged(data, damage):
    kind, *args = damage.split()
    data = bytearray(data)
    if kind == "none":
        pass
    elif kind == "append":
        data += bytes.fromhex(args[0])
    elif kind == "cut":
        del data[len(data) - int(args[0]):]
    else:
        at, value = int(args[0]), int(args[1], 16)
        if kind == "xor":
            data[at] ^= value
        else:
            data[at] = value
    return bytes(data)


def authenticated_answers(b, ciphers):
    pad, password = pad_of(b["pad"]), bytes.fromhex(b["password"])
    if "base" in b:
        return {"refused": authenticated_outcome(pad, password, damaged(ciphers[b["base"]], b["damage"]))}
    message, offset = message_of(b["message"]), int(b["offset"])
    if offset + len(message) + 32 > len(pad):
        return {"refused": "pad-ended"}
    cipher = authenticated_cipher(pad, password, offset, message)
    assert authenticated_outcome(pad, password, cipher) == "none"
    ciphers[b["case"]] = cipher
    return {"cipher": cipher.hex(), "armored": ascii6_text(cipher),
            "consumed-buffer": str(offset + len(message) + 32),
            "consumed-file": str(file_consumed(offset, len(message), len(pad)))}


def ascii6_answers(b):
    if "bytes" in b:
        return {"text": ascii6_text(bytes.fromhex(b["bytes"]))}
    return {"decoded": ascii6_bytes(b["text"]).hex()}


# --- the record of key positions ---------------------------------------------------------------

HEADERS = {
    "# Quillmark key positions 3: device inode birth position half ranges path. Never lower a position.": 3,
    "# Quillmark key positions 2: device inode birth position half ranges path. Never lower a position.": 2,
    "# Quillmark key positions: device inode birth position path. Never lower a position.": 1,
}
HEADER = next(h for h, v in HEADERS.items() if v == 3)


def number(text, bits=64):
    if not text.isdigit() or int(text) >= 1 << bits:
        raise ValueError(text)
    return int(text)


def birth(text):
    if text == "-":
        return None
    seconds, nanoseconds = text.split(".", 1)  # ValueError without a dot
    if number(seconds.removeprefix("-"), 63) < 0 or number(nanoseconds, 32) >= 10 ** 9:
        raise ValueError(text)
    return int(seconds), int(nanoseconds)


def unescape_path(text):
    out, i = [], 0
    while i < len(text):
        if text[i] == "\\":
            i += 1
            out.append({"\\": "\\", "n": "\n"}[text[i]])  # KeyError or IndexError: refused
        else:
            out.append(text[i])
        i += 1
    return "".join(out)


def parse_ranges(text, version):
    ranges = []
    if text == "-":
        return ranges
    if not text or text.endswith(","):
        raise ValueError(text)
    for item in text.split(","):
        if len(item) < 4 or item[0] not in ("edc" if version >= 3 else "ed"):
            raise ValueError(item)
        span, colon, digits = item[1:].partition(":")
        digest = None
        if colon:
            if version < 3 or item[0] != "e" or len(digits) != 16 or digits.strip("0123456789abcdef"):
                raise ValueError(item)
            digest = digits
        start, end = span.split("-")
        if number(end) <= number(start):
            raise ValueError(item)
        ranges.append((item[0], int(start), int(end), digest))
    return ranges


def parse_entry(line, version):
    v2 = version >= 2
    count = 7 if v2 else 5
    fields = line.split(" ", count - 1)
    fields += [""] * (count - len(fields))  # a missing field reads as empty
    device, inode, born, position = number(fields[0]), number(fields[1]), birth(fields[2]), number(fields[3])
    half, middle, ranges = "whole", 0, []
    if v2:
        half, colon, middle_text = fields[4].partition(":")
        if half not in ("whole", "first", "second") or (half == "whole") != (colon == ""):
            raise ValueError(fields[4])
        middle = number(middle_text) if colon else 0
        ranges = parse_ranges(fields[5], version)
    path = unescape_path(fields[6] if v2 else fields[4])
    return device, inode, born, position, half, middle, ranges, path


def record_text(entries):
    lines = [HEADER]
    for device, inode, born, position, half, middle, ranges, path in entries:
        born_text = "-" if born is None else "%d.%09d" % born
        half_text = half if half == "whole" else "%s:%d" % (half, middle)
        ranges_text = ",".join("%s%d-%d" % r[:3] + (":" + r[3] if r[3] else "") for r in ranges) or "-"
        lines.append("%d %d %s %d %s %s %s" % (device, inode, born_text, position, half_text, ranges_text,
                                             path.replace("\\", "\\\\").replace("\n", "\\n")))
    lines.append("# end %d" % len(entries))
    return "\n".join(lines) + "\n"


def record_answers(b):
    text = b["text"]
    try:
        # The header names the version exactly; every further line is an entry or, from version 2,
        # the closing line; a last line without its line end was cut.
        header, newline, rest = text.partition("\n")
        version = HEADERS.get(header, 0)
        if not version or not newline or (rest and not rest.endswith("\n")):
            raise ValueError("no version, emptied or cut")
        entries, closed = [], False
        for line in rest[:-1].split("\n") if rest else []:
            if closed:
                raise ValueError("after the closing line")
            if version >= 2 and line.startswith("# end "):
                if number(line[6:]) != len(entries):
                    raise ValueError("count")
                closed = True
            else:
                entries.append(parse_entry(line, version))
        if version >= 2 and not closed:
            raise ValueError("not closed")
    except (ValueError, IndexError, KeyError):
        return {"read": "refused"}
    return {"read": "accepted", "written": record_text(entries)}


def main():
    failures = checked = 0
    ciphers = {}
    forms = [("plain.txt", plain_answers), ("authenticated.txt", lambda b: authenticated_answers(b, ciphers)),
             ("ascii6.txt", ascii6_answers), ("record.txt", record_answers)]
    for name, answers in forms:
        for b in read_blocks(name):
            for key, value in answers(b).items():
                checked += 1
                if b.get(key) != value:
                    failures += 1
                    print("%s: %s: %s differs" % (name, b["case"], key))
    print("%d answers checked, %d differ" % (checked, failures))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
