#pragma once
// The key (pad) file of a cipher context: opening it at the key's offset with the key-offset
// header, filling the pad window for each block, and closing the context.

#include "engine/Cipher.h"

namespace qm {

// Encrypting: computes context.header from key.consumed and refuses (context.fault) a position
// at kPadStartLimit or beyond, or beyond the opened pad's end. Decrypting: context.header must
// hold the four header bytes of the data; the pad position is decoded from them and reduced
// modulo key.size. Opens the key file for update when consume is set (falling back to
// read-only, which turns consumption off), measures it and seeks to the position. False when the
// key file cannot be opened or key.size is 0.
bool OpenPad(CipherContext& context, bool consume);

// Where decryption reads pad for a header's offset in a key of size bytes (size above 0): an
// offset with bit 31 set has always been read from the pad's start, any other is reduced modulo
// the size. Every record of what a decryption read must follow this rule.
std::uint64_t DecryptionPadStart(std::uint32_t offset, std::uint64_t size);

// As OpenPad, but overwrites nothing while reading: with consume set the key file is opened
// for update (context.eraseLater set, falling back to read-only like OpenPad) and the pad is
// overwritten only by ErasePad, for data whose pad may go only once it has been verified.
bool OpenPadEraseLater(CipherContext& context, bool consume);

// Reads count pad bytes at position without overwriting them, then returns to where the next
// window starts. For pad that the run needs ahead of its windows; false on a short read.
bool ReadPadAt(CipherContext& context, std::int64_t position, std::uint8_t* data, std::size_t count);

// Overwrites count pad bytes from position on with 0xFF when the pad was opened by
// OpenPadEraseLater for update; true then only when all were written and flushed. True without
// writing anything otherwise (consumption off or a read-only key file, as with OpenPad).
bool ErasePad(CipherContext& context, std::int64_t position, std::int64_t count);

// Fills the window with the next pad bytes; with consumption on, overwrites every byte read with
// 0xFF. Decrypting, continues at the pad's start at its end (also for a window that starts exactly
// there). Encrypting, stops at the pad's end instead (windowFilled says how far the window holds
// pad). False when the pad shrank below the size measured when it was opened (context.fault),
// nothing could be read even from the pad's start, or an overwrite fell short.
bool FillPadWindow(CipherContext& context);

// Encrypting: false (context.fault) when count more pad bytes from the current position would run
// past the pad's end. Lets a run refuse before it reads any pad. Decrypting: always true.
bool CheckPadRoom(CipherContext& context, std::int64_t count);

// Called before the first count bytes of the window encipher data. Encrypting: false
// (context.fault) when the window holds fewer pad bytes (the pad ended) or they, with the pad used
// before them in this run, hold spent pad. Decrypting: always true.
bool ClaimPadWindow(CipherContext& context, std::int32_t count);

// Always called last. Encrypting with an opened pad, records in key.consumed the starting offset
// plus the pad bytes read (saturating at 2^32 - 1). Then closes the key file and wipes the
// context (the fault too: read it before).
void CloseCipherContext(CipherContext& context);

} // namespace qm
